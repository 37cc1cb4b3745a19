#pragma once

// The translators and the process-wide registry of their factories. The schema document asks it
// for an importer or exporter when it loads or saves a file, and the entry point asks it for the
// importer of a source, so it sits below the schema model and knows the schema definition only
// by name.

#include "xsdmill/base/ClassRef.h"
#include "xsdmill/base/Ref.h"
#include "xsdmill/base/Text.h"

namespace xsdmill {

class IXMLSchemaDef;

class ISchemaTranslator : public virtual IInterface {
public:
    // An importer reads the file into the given schema definition; an exporter writes the
    // definition to the file. Failures are raised.
    virtual void TranslateFile(const WideString& fileName, IXMLSchemaDef* schemaDefinition) = 0;
};

using TranslatorClass = ClassRef<ISchemaTranslator>;

class ISchemaTranslatorFactory : public virtual IInterface {
public:
    virtual bool AcceptsExport(const WideString& fileName) = 0;
    virtual bool AcceptsImport(const WideString& fileName) = 0;
    virtual Ref<ISchemaTranslator> CreateExporter() = 0;
    virtual Ref<ISchemaTranslator> CreateImporter() = 0;
    virtual WideString DescriptionText() = 0;
};

// A factory that accepts files by their extension, compared without regard to case.
class TXMLSchemaTranslatorFactory : public RefCounted, public virtual ISchemaTranslatorFactory {
public:
    TXMLSchemaTranslatorFactory(const TranslatorClass* importerClass, const TranslatorClass* exporterClass, WideString fileExtension, WideString description);

    bool AcceptsExport(const WideString& fileName) override;
    bool AcceptsImport(const WideString& fileName) override;
    Ref<ISchemaTranslator> CreateExporter() final;
    Ref<ISchemaTranslator> CreateImporter() final;
    WideString DescriptionText() final { return m_descriptionText; }

    const WideString& FileExtension() const { return m_fileExtension; }
    const TranslatorClass* ImporterClass() const { return m_importerClass; }
    const TranslatorClass* ExporterClass() const { return m_exporterClass; }

protected:
    bool HasAcceptedExtension(const WideString& fileName) const;

private:
    WideString m_descriptionText;
    WideString m_fileExtension;
    const TranslatorClass* m_exporterClass;
    const TranslatorClass* m_importerClass;
};

// The part of a file name from the last "." after the last path delimiter ("/" natively, "\" or
// ":" on Windows), dot included; empty when there is no such dot.
WideString FileExtensionOf(WideStringView fileName);

void RegisterTranslatorFactory(ISchemaTranslatorFactory* factory);
void UnregisterTranslatorFactory(ISchemaTranslatorFactory* factory);
// A new importer from the earliest-registered factory that accepts the file; every factory is
// asked. The file name is in the system code page.
Ref<ISchemaTranslator> FindImporter(const NarrowString& fileName);
// A new exporter from the latest-registered factory that accepts the file.
Ref<ISchemaTranslator> FindExporter(const NarrowString& fileName);
// Drops the registry list; called when the schema model shuts down.
void ReleaseTranslatorRegistry();

} // namespace xsdmill
