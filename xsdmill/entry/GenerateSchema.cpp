#include "xsdmill/entry/GenerateSchemaFrom.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Stream.h"
#include "xsdmill/registry/TranslatorRegistry.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/xml/idom/DOMVendor.h"

namespace xsdmill {

namespace {

constexpr const char16_t* SchemaPrefix = u"xs";
constexpr const char16_t* TargetIsSource = u"it is the source file";

NarrowString TextOf(const char* argument)
{
    return argument ? NarrowString(argument) : NarrowString();
}

// An exporter that accepts the target writes it; otherwise the document's text goes to a
// temporary file renamed over the target, so that a failed save leaves an existing target as
// it was and nothing beside it.
void SaveSchema(IXMLSchemaDocument* document, const NarrowString& targetName, const WideString& target)
{
    if (FindExporter(targetName)) {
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
    // Written only when it differs, which the library's start makes never: calls on several
    // threads at once then only read it.
    if (DOMDocumentClassID != MSXML40DocumentClassID)
        DOMDocumentClassID = MSXML40DocumentClassID;
    NarrowString source = TextOf(sourceFile);
    NarrowString targetName = TextOf(targetFile);
    WideString target = WideFromNarrow(targetName);
    Ref<ISchemaTranslator> importer = FindImporter(source);
    if (!importer)
        return -1;
    // Saving over the source would replace the file being translated with its schema.
    if (IsSameFile(WideFromNarrow(source), target))
        throw EFileError(target, TargetIsSource);
    Ref<IXMLSchemaDocument> document = NewSchemaDocument(WideFromNarrow(TextOf(targetNamespace)), WideFromNarrow(TextOf(targetPrefix)), SchemaPrefix);
    Ref<IXMLSchemaDef> schema = document->SchemaDefinition();
    importer->TranslateFile(WideFromNarrow(source), schema.get());
    SaveSchema(document.get(), targetName, target);
    return 0;
}

} // namespace xsdmill
