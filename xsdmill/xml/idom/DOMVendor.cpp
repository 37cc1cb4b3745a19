/*
 * Keeps one process-wide list of DOM vendors with a default name, and finds vendors by their
 * description. Lookups go through VendorByName, and ImplementationByVendorName asks the vendor
 * found for a new implementation. The list holds plain pointers, so a vendor has to be removed
 * before its module destroys it. The two functions at the end turn a missing DOM feature into a
 * DOMException.
 */
#include "xsdmill/xml/idom/DOMVendor.h"

#include "xsdmill/xml/idom/DOMMessages.h"

#include <vector>

namespace xsdmill {

Guid DOMDocumentClassID {};

namespace {

// The registry's whole state. It is made on first use, whenever that is (a start-up guard in
// another file's static initialisation included: the pointer is set before any code runs),
// and freed by ReleaseVendorRegistry.
struct VendorRegistry {
    std::vector<TDOMVendor*> vendors;
    NarrowString defaultName;
};

VendorRegistry* g_registry;

VendorRegistry& Registry()
{
    if (!g_registry)
        g_registry = new VendorRegistry;
    return *g_registry;
}

} // namespace

void AddVendor(TDOMVendor* vendor)
{
    auto& vendors = Registry().vendors;
    NarrowString description = vendor->VendorDescription();
    // The check comes before the insertion, so a refused vendor leaves the list as it was.
    for (auto* registered : vendors) {
        if (registered->VendorDescription() == description)
            throw Exception(Format(DOMMessages::VendorAlreadyRegistered, WideFromNarrow(description)));
    }
    vendors.push_back(vendor);
}

void RemoveVendor(TDOMVendor* vendor)
{
    // Tests the pointer instead of calling Registry(), so that a removal after
    // ReleaseVendorRegistry does not create the registry again.
    if (!g_registry)
        return;
    std::erase(g_registry->vendors, vendor);
}

TDOMVendor* VendorByName(const NarrowString& name)
{
    auto& registry = Registry();
    const NarrowString& wanted = name.empty() ? registry.defaultName : name;
    // Reached with an empty name only when no default is set. A default that matches no registered
    // vendor ends in the exception below, not in the first vendor.
    if (wanted.empty() && !registry.vendors.empty())
        return registry.vendors.front();
    for (auto* vendor : registry.vendors) {
        if (vendor->VendorDescription() == wanted)
            return vendor;
    }
    throw Exception(WideString(DOMMessages::NoMatchingVendor));
}

Ref<IDOMImplementation> ImplementationByVendorName(const NarrowString& name)
{
    return VendorByName(name)->CreateImplementation();
}

const NarrowString& DefaultVendorName()
{
    return Registry().defaultName;
}

void SetDefaultVendorName(const NarrowString& name)
{
    // The name is not compared with the registered vendors, so a default may be set before its
    // vendor is added.
    Registry().defaultName = name;
}

void ReleaseVendorRegistry()
{
    // The vendors themselves are not deleted. References handed out by DefaultVendorName end here.
    delete g_registry;
    g_registry = nullptr;
}

void RaiseNotSupported(const WideString& member, const WideString& vendor)
{
    throw DOMException(Format(DOMMessages::NotSupported, member, vendor));
}

Ref<IDOMNodeExtension> NodeExtensionOf(IDOMNode* node)
{
    auto extension = Query<IDOMNodeExtension>(node);
    if (!extension)
        throw DOMException(WideString(DOMMessages::NoExtension));
    return extension;
}

} // namespace xsdmill
