// The XML data importer: the bytes are an instance document of the private folder, from which
// a schema is inferred and then saved as text.

#include "FuzzSupport.h"

#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/translators/xmldata/XMLDataToSchema.h"

using namespace xsdmill;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartLibraryOnce();
    std::string file = fuzz::WriteInput("input.xml", data, size);
    fuzz::RunExpectingMessage([&] {
        auto document = NewSchemaDocument(u"urn:fuzz", u"f", u"xs");
        TXMLDataImporterClass.Create()->TranslateFile(WideFromUtf8(file), document->SchemaDefinition());
        WideString text;
        document->SaveText(text);
    });
    return 0;
}
