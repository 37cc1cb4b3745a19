#include "xsdmill/entry/GenerateSchemaFrom.h"

#include "xsdmill/base/Stream.h"
#include "xsdmill/registry/TranslatorRegistry.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/xml/idom/DOMVendor.h"

namespace xsdmill {

namespace {

constexpr const char16_t* SchemaPrefix = u"xs";

NarrowString TextOf(const char* argument)
{
    return argument ? NarrowString(argument) : NarrowString();
}

// An exporter that accepts the target writes it; otherwise the document's text goes to a
// temporary file renamed over the target, so that a failed save leaves an existing target as
// it was and nothing beside it.
void SaveSchema(IXMLSchemaDocument* document, const WideString& target)
{
    if (FindExporter(NarrowFromWide(target))) {
        document->SaveFile(target);
        return;
    }
    ReplacingFileStream file(target);
    document->SaveStream(file);
    file.Commit();
}

} // namespace

int GenerateSchema(const char* sourceFile, const char* targetFile, const char* targetNamespace, const char* targetPrefix)
{
    DOMDocumentClassID = MSXML40DocumentClassID;
    NarrowString source = TextOf(sourceFile);
    WideString target = WideFromNarrow(TextOf(targetFile));
    Ref<ISchemaTranslator> importer = FindImporter(source);
    if (!importer)
        return -1;
    Ref<IXMLSchemaDocument> document = NewSchemaDocument(WideFromNarrow(TextOf(targetNamespace)), WideFromNarrow(TextOf(targetPrefix)), SchemaPrefix);
    Ref<IXMLSchemaDef> schema = document->SchemaDefinition();
    importer->TranslateFile(WideFromNarrow(source), schema.get());
    SaveSchema(document.get(), target);
    return 0;
}

} // namespace xsdmill
