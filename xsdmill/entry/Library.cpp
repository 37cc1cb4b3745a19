#include "xsdmill/entry/Library.h"

#include "xsdmill/base/Locale.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/xml/XMLDocument.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#ifdef _WIN32
#include "xsdmill/xml/msxml/MSXMLVendor.h"
#else
#include "xsdmill/xml/dom/NativeVendor.h"
#endif

namespace xsdmill {

namespace {

#ifdef _WIN32
constexpr const char* DefaultVendor = "MSXML";
void StartVendor() { StartMSXMLVendor(); }
void StopVendor() { StopMSXMLVendor(); }
#else
constexpr const char* DefaultVendor = "xsdmill";
void StartVendor() { StartNativeDOMVendor(); }
void StopVendor() { StopNativeDOMVendor(); }
#endif

int g_startCount;

} // namespace

void StartLibrary()
{
    if (g_startCount++ > 0)
        return;
    StartLocale();
    SetDefaultVendorName(DefaultVendor);
    StartVendor();
    StartXMLDocumentModule();
    StartSchemaModule();
    // The translator factories (1999 schema, XML data, DTD) register here, in that order, as
    // their modules arrive.
}

void StopLibrary()
{
    if (g_startCount == 0 || --g_startCount > 0)
        return;
    // The translator factories unregister here in reverse order; the schema model then
    // releases the registry.
    StopSchemaModule();
    StopXMLDocumentModule();
    StopVendor();
    ReleaseVendorRegistry();
}

} // namespace xsdmill
