// The DTD translator: the bytes are a DTD file of the private folder, translated into a new
// schema, which is then saved as text.

#include "FuzzSupport.h"

#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/translators/DTDSchema.h"

using namespace xsdmill;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartLibraryOnce();
    std::string file = fuzz::WriteInput("input.dtd", data, size);
    fuzz::RunExpectingMessage([&] {
        auto document = NewSchemaDocument(u"urn:fuzz", u"f", u"xs");
        DTDImportTranslatorClass.Create()->TranslateFile(WideFromUtf8(file), document->SchemaDefinition());
        WideString text;
        document->SaveText(text);
    });
    return 0;
}
