/*
 * Connects the schema model with files. Opening a file asks the translator registry for an
 * importer, and saving asks for an exporter; without one the plain XML document code does the
 * work. An importer fills an empty schema prepared for it, while parsed text is checked afterwards
 * for a schema root.
 */
#include "xsdmill/schema/XMLSchemaDoc.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/registry/TranslatorRegistry.h"
#include "xsdmill/schema/SchemaMessages.h"
#include "xsdmill/schema/SchemaNames.h"
#include "xsdmill/schema/SchemaNodeClasses.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/xml/NodeNames.h"

namespace xsdmill {

TXMLSchemaDoc::TXMLSchemaDoc(const WideString& fileName, DocumentOwner* owner)
    : TXMLDocument(fileName, owner)
{
    // Roots named "schema" in any of these three namespaces become a TXMLSchemaDef, which
    // SchemaDefinition and VerifySchemaRoot rely on.
    for (auto* namespaceURI : { XMLSchemaNamespaceURI, XMLSchema2000NamespaceURI, XMLSchema1999NamespaceURI })
        TXMLDocument::RegisterRootClass(u"schema", &TXMLSchemaDefClass, namespaceURI);
}

void TXMLSchemaDoc::AfterConstruction()
{
    TXMLDocument::AfterConstruction();
    TXMLDocument::SetOptions(TXMLDocument::Options().With(doNodeAutoIndent));
}

Ref<IXMLSchemaDef> TXMLSchemaDoc::SchemaDefinition()
{
    auto schema = Query<IXMLSchemaDef>(TXMLDocument::RootElement());
    if (!schema)
        throw EInterfaceNotSupported();
    return schema;
}

void TXMLSchemaDoc::VerifySchemaRoot()
{
    if (!Query<IXMLSchemaDef>(TXMLDocument::RootElement()))
        FailParse(SchemaMessages::InvalidSchemaDocument);
}

void TXMLSchemaDoc::InitEmptySchema()
{
    TXMLDocument::SetPrologVersion(u"1.0");
    TXMLDocument::BindRootElement(JoinQualifiedName(u"xs", u"schema"), &TXMLSchemaDefClass, XMLSchemaNamespaceURI);
}

void TXMLSchemaDoc::LoadContent()
{
    // Cleared first, so that a reload does not keep the answer of the load before.
    m_importedOnLoad = false;
    WideString fileName = TXMLDocument::FileName();
    if (!fileName.empty() && m_translationEnabled) {
        if (auto importer = FindImporter(NarrowFromWide(fileName))) {
            // The importer needs a root to write into; without it SchemaDefinition would throw.
            InitEmptySchema();
            importer->TranslateFile(fileName, SchemaDefinition());
            m_importedOnLoad = true;
        }
    }
    if (!m_importedOnLoad)
        TXMLDocument::LoadContent();
}

// An empty document passes, since a new schema gets its root only after it is opened.
void TXMLSchemaDoc::FireAfterOpen()
{
    if (!TXMLDocument::IsEmpty())
        VerifySchemaRoot();
}

void TXMLSchemaDoc::SaveFile(const WideString& fileName)
{
    // The resolved name serves the exporter. The base method gets the argument as given, even when
    // it is empty.
    WideString target = fileName.empty() ? TXMLDocument::FileName() : fileName;
    Ref<ISchemaTranslator> exporter = m_translationEnabled ? FindExporter(NarrowFromWide(target)) : nullptr;
    if (exporter)
        exporter->TranslateFile(target, SchemaDefinition());
    else
        TXMLDocument::SaveFile(fileName);
}

Ref<IXMLSchemaDocument> NewSchemaDocument(const WideString& targetNamespace, const WideString& targetPrefix, const WideString& schemaPrefix)
{
    auto document = MakeDocument<TXMLSchemaDoc>();
    // The document is activated before its root is appended, and the root must exist before
    // SchemaDefinition is asked for.
    document->SetActive(true);
    document->AppendElementNS(JoinQualifiedName(schemaPrefix, u"schema"), XMLSchemaNamespaceURI);
    if (!targetNamespace.empty())
        document->SchemaDefinition()->AssignTargetNamespace(targetNamespace, targetPrefix);
    return document;
}

Ref<IXMLSchemaDocument> LoadSchemaDocument(const WideString& fileName)
{
    auto document = MakeDocument<TXMLSchemaDoc>();
    document->LoadFile(fileName);
    return document;
}

} // namespace xsdmill
