/*
 * Registers the native DOM engine as a vendor and withdraws it again; both calls share g_vendor,
 * which makes a repeated start or stop do nothing.
 */
#include "xsdmill/xml/dom/NativeVendor.h"

#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/Parser.h"
#include "xsdmill/xml/idom/DOMVendor.h"

namespace xsdmill {

namespace {

class TNativeDOMVendor final : public TDOMVendor {
public:
    NarrowString VendorDescription() override { return "xsdmill"; }
    Ref<IDOMImplementation> CreateImplementation() override { return MakeRef<dom::NativeImplementation>(); }
};

TNativeDOMVendor* g_vendor;

} // namespace

void StartNativeDOMVendor()
{
    if (g_vendor)
        return;
    dom::InstallExternalEntityGuard();
    g_vendor = new TNativeDOMVendor;
    AddVendor(g_vendor);
}

void StopNativeDOMVendor()
{
    if (!g_vendor)
        return;
    // RemoveVendor comes before the delete, and the guard goes last, the reverse of the start.
    RemoveVendor(g_vendor);
    delete g_vendor;
    g_vendor = nullptr;
    dom::RemoveExternalEntityGuard();
}

} // namespace xsdmill
