#pragma once

// The namespaces and names the schema model writes and recognises.

namespace xsdmill {

// The namespace of every schema this system creates.
inline constexpr const char16_t* XMLSchemaNamespaceURI = u"http://www.w3.org/2001/XMLSchema";
// Accepted when loading.
inline constexpr const char16_t* XMLSchema2000NamespaceURI = u"http://www.w3.org/2000/10/XMLSchema";
// Accepted when loading; the schema is then read in the 1999 format.
inline constexpr const char16_t* XMLSchema1999NamespaceURI = u"http://www.w3.org/1999/XMLSchema";

} // namespace xsdmill
