#pragma once

#include "xsdmill/base/Interface.h"
#include "xsdmill/registry/TranslatorRegistry.h"
#include "xsdmill/schema/XMLSchemaInterfaces.h"

namespace xsdmill {

// The base of every translator. TranslateFile only remembers its two arguments; a subclass
// calls it first and then does its own work with FilePath and SchemaDefinition.
class TXMLSchemaTranslator : public RefCounted, public virtual ISchemaTranslator {
public:
    TXMLSchemaTranslator() = default;

    void TranslateFile(const WideString& fileName, IXMLSchemaDef* schemaDefinition) override;

    const WideString& FilePath() const { return m_filePath; }
    IXMLSchemaDef* SchemaDefinition() const { return m_schemaDefinition.get(); }

protected:
    ~TXMLSchemaTranslator() override = default;

private:
    WideString m_filePath;
    Ref<IXMLSchemaDef> m_schemaDefinition;
};

} // namespace xsdmill
