// The vendor "MSXML" and the making of MSXML documents.

#include "xsdmill/xml/msxml/MSXMLVendor.h"

#include "xsdmill/xml/idom/DOMMessages.h"
#include "xsdmill/xml/idom/DOMVendor.h"
#include "xsdmill/xml/msxml/MSDOMWrappers.h"
#include "xsdmill/xml/msxml/MSXMLMessages.h"

#include <cstring>

namespace xsdmill {

namespace {

class TMSDOMImplementationFactory final : public TDOMVendor {
public:
    NarrowString VendorDescription() override { return "MSXML"; }
    Ref<IDOMImplementation> CreateImplementation() override
    {
        // No MSXML object is made here, so choosing this vendor does not by itself need COM.
        return Ref<IDOMImplementation>(MakeRef<TMSDOMImplementation>(nullptr));
    }
};

// Owned here; null means the vendor is not started.
TMSDOMImplementationFactory* g_vendor;

CLSID AsCLSID(const Guid& id)
{
    static_assert(sizeof(CLSID) == sizeof(Guid));
    CLSID clsid;
    std::memcpy(&clsid, &id, sizeof clsid);
    return clsid;
}

} // namespace

TMSXMLDocumentFactory DocumentFactory = CreateMSXMLDocument;

ComRef<IXMLDOMDocument> CreateMSXMLDocument()
{
    CLSID clsid = AsCLSID(DOMDocumentClassID);
    ComRef<IXMLDOMDocument> document;
    // The code is printed as a signed decimal: an unregistered class, 0x80040154, reads "HR:
    // -2147221164".
    HRESULT result = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IXMLDOMDocument,
        reinterpret_cast<void**>(document.Out()));
    if (FAILED(result) || !document)
        throw DOMException(WideString(DOMMessages::MSXMLNotInstalled) + Format(MSXMLMessages::NotInstalledCode, static_cast<long>(result)));
    return document;
}

void StartMSXMLVendor()
{
    if (g_vendor)
        return;
    auto* vendor = new TMSDOMImplementationFactory;
    try {
        AddVendor(vendor);
    } catch (...) {
        delete vendor;
        throw;
    }
    // Set only once AddVendor has succeeded, so a failed start leaves it null and can be tried
    // again.
    g_vendor = vendor;
}

void StopMSXMLVendor()
{
    if (!g_vendor)
        return;
    // Removed before it is deleted, so the vendor list never holds a dangling pointer. Resetting
    // g_vendor makes a second stop harmless and a new start possible.
    RemoveVendor(g_vendor);
    delete std::exchange(g_vendor, nullptr);
}

} // namespace xsdmill
