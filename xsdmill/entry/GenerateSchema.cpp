#include "xsdmill/entry/GenerateSchemaFrom.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/registry/TranslatorRegistry.h"
#include "xsdmill/xml/idom/DOMVendor.h"

namespace xsdmill {

static NarrowString TextOf(const char* argument)
{
    return argument ? NarrowString(argument) : NarrowString();
}

int GenerateSchema(const char* sourceFile, const char* targetFile, const char* targetNamespace, const char* targetPrefix)
{
    DOMDocumentClassID = MSXML40DocumentClassID;
    NarrowString source = TextOf(sourceFile);
    WideString target = WideFromNarrow(TextOf(targetFile));
    Ref<ISchemaTranslator> importer = FindImporter(source);
    if (!importer)
        return -1;
    // No translator registers before the schema model exists, so no importer is found yet.
    (void)target;
    (void)targetNamespace;
    (void)targetPrefix;
    XSDMILL_ASSERT(!"an importer without a schema model");
    return -1;
}

} // namespace xsdmill
