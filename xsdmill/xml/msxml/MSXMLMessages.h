#pragma once

// Messages of the MSXML adapter beyond those of the DOM interfaces (DOMMessages.h).

namespace xsdmill::MSXMLMessages {

inline constexpr const char16_t* VendorName = u"MSXML";
inline constexpr const char16_t* NotInstalledCode = u"HR: %d";
// A failure that MSXML reported without a description of its own: the system's text for the
// code, the member and the code.
inline constexpr const char16_t* FailureWithSystemText = u"%s (MSXML %s, HR: %d)";
inline constexpr const char16_t* FailureWithoutText = u"MSXML %s failed (HR: %d)";

} // namespace xsdmill::MSXMLMessages
