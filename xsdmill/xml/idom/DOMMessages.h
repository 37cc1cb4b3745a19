/*
 * Holds the UTF-16 texts of the errors that the vendor registry and the DOM helpers raise, as
 * compile-time constants.
 */
#pragma once

// The messages of the DOM interfaces and the vendor registry.

namespace xsdmill::DOMMessages {

// Filled in by RaiseNotSupported: the first %s is the member, the second the vendor.
inline constexpr const char16_t* NotSupported = u"Property or Method \"%s\" is not supported by DOM Vendor \"%s\"";
inline constexpr const char16_t* NodeCannotBeNull = u"Node cannot be null";
inline constexpr const char16_t* NoExtension = u"Selected DOM Vendor does not support this property or method";
inline constexpr const char16_t* NoMatchingVendor = u"No matching DOM Vendor";
inline constexpr const char16_t* VendorAlreadyRegistered = u"\"%s\" DOMImplementation already registered";
inline constexpr const char16_t* MSXMLNotInstalled = u"Microsoft MSXML is not installed";

} // namespace xsdmill::DOMMessages
