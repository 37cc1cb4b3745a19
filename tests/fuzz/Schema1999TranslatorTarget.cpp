// The 1999 schema translator: the bytes are a schema file of the private folder, rewritten
// into a new schema, which is then saved as text.

#include "FuzzSupport.h"

#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/translators/xsd99/XMLSchema1999Translator.h"

using namespace xsdmill;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartLibraryOnce();
    std::string file = fuzz::WriteInput("input.xsd", data, size);
    fuzz::RunExpectingMessage([&] {
        auto document = NewSchemaDocument(u"urn:fuzz", u"f", u"xs");
        TXMLSchema1999TranslatorClass.Create()->TranslateFile(WideFromUtf8(file), document->SchemaDefinition());
        WideString text;
        document->SaveText(text);
    });
    return 0;
}
