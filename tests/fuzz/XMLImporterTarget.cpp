// The XML data importer: the bytes are an instance document of the private folder, from which
// a schema is inferred and then saved as text.

#include "FuzzSupport.h"

#include "xsdmill/translators/xmldata/XMLDataToSchema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xsdmill::fuzz::TranslateIntoNewSchema(xsdmill::TXMLDataImporterClass, "input.xml", data, size);
    return 0;
}
