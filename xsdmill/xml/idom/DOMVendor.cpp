#include "xsdmill/xml/idom/DOMVendor.h"

#include "xsdmill/xml/idom/DOMMessages.h"

#include <algorithm>
#include <vector>

namespace xsdmill {

Guid DOMDocumentClassID {};

namespace {

std::vector<TDOMVendor*>* g_vendors;

// A function-local static, so that a start-up guard in another file's static initialisation
// finds it constructed.
NarrowString& DefaultName()
{
    static NarrowString name;
    return name;
}

std::vector<TDOMVendor*>& Vendors()
{
    if (!g_vendors)
        g_vendors = new std::vector<TDOMVendor*>;
    return *g_vendors;
}

} // namespace

void AddVendor(TDOMVendor* vendor)
{
    NarrowString description = vendor->VendorDescription();
    for (auto* registered : Vendors()) {
        if (registered->VendorDescription() == description)
            throw Exception(Format(DOMMessages::VendorAlreadyRegistered, WideFromNarrow(description)));
    }
    Vendors().push_back(vendor);
}

void RemoveVendor(TDOMVendor* vendor)
{
    if (!g_vendors)
        return;
    auto found = std::find(g_vendors->begin(), g_vendors->end(), vendor);
    if (found != g_vendors->end())
        g_vendors->erase(found);
}

TDOMVendor* VendorByName(const NarrowString& name)
{
    NarrowString wanted = name.empty() ? DefaultName() : name;
    auto& vendors = Vendors();
    if (wanted.empty() && !vendors.empty())
        return vendors.front();
    for (auto* vendor : vendors) {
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
    return DefaultName();
}

void SetDefaultVendorName(const NarrowString& name)
{
    DefaultName() = name;
}

void ReleaseVendorRegistry()
{
    delete g_vendors;
    g_vendors = nullptr;
    DefaultName().clear();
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
