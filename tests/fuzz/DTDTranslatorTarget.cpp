// The DTD translator: the bytes are a DTD file of the private folder, translated into a new
// schema, which is then saved as text.

#include "FuzzSupport.h"

#include "xsdmill/translators/DTDSchema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xsdmill::fuzz::TranslateIntoNewSchema(xsdmill::DTDImportTranslatorClass, "input.dtd", data, size);
    return 0;
}
