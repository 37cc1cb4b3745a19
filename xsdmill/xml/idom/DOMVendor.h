#pragma once

#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Guid.h"
#include "xsdmill/xml/idom/DOMInterfaces.h"

namespace xsdmill {

// A supplier of DOM implementations, known by its description. The registry does not own
// vendors: each is created and destroyed by the module that registers it.
class TDOMVendor {
public:
    virtual ~TDOMVendor() = default;
    virtual NarrowString VendorDescription() = 0;
    virtual Ref<IDOMImplementation> CreateImplementation() = 0;
};

// Throws Exception "\"%s\" DOMImplementation already registered" for a second vendor of the
// same description.
void AddVendor(TDOMVendor* vendor);
void RemoveVendor(TDOMVendor* vendor);
// An empty name means the default vendor; with no default, the first registered.
// Throws Exception "No matching DOM Vendor".
TDOMVendor* VendorByName(const NarrowString& name);
Ref<IDOMImplementation> ImplementationByVendorName(const NarrowString& name);

const NarrowString& DefaultVendorName();
void SetDefaultVendorName(const NarrowString& name);

// Frees the registry; called when the library shuts down.
void ReleaseVendorRegistry();

[[noreturn]] void RaiseNotSupported(const WideString& member, const WideString& vendor);
Ref<IDOMNodeExtension> NodeExtensionOf(IDOMNode* node);

// The class of the DOM document that the Windows vendor creates through COM. All zeros until
// the entry point sets it.
extern Guid DOMDocumentClassID;
// MSXML 4.0's DOMDocument40, {88D969C0-F192-11D4-A65F-0040963251E5}.
inline constexpr Guid MSXML40DocumentClassID { 0x88D969C0, 0xF192, 0x11D4, { 0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5 } };

// A load the DOM reported as failed; carries the document's parse error.
class EDOMParseError : public Exception {
public:
    EDOMParseError(WideString message, Ref<IDOMParseError> error)
        : Exception(std::move(message))
        , m_error(std::move(error))
    {
    }
    IDOMParseError* ParseError() const { return m_error.get(); }

private:
    Ref<IDOMParseError> m_error;
};

} // namespace xsdmill
