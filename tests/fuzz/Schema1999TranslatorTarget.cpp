// The 1999 schema translator: the bytes are a schema file of the private folder, rewritten
// into a new schema, which is then saved as text.

#include "FuzzSupport.h"

#include "xsdmill/translators/xsd99/XMLSchema1999Translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xsdmill::fuzz::TranslateIntoNewSchema(xsdmill::TXMLSchema1999TranslatorClass, "input.xsd", data, size);
    return 0;
}
