#pragma once

// The namespaces that XML itself reserves, which every layer above the DOM needs by name.

namespace xsdmill {

// The namespace the "xml" prefix stands for.
inline constexpr const char16_t* XMLNamespaceURI = u"http://www.w3.org/XML/1998/namespace";
// The namespace of namespace declarations, the one "xmlns" stands for.
inline constexpr const char16_t* XmlnsNamespaceURI = u"http://www.w3.org/2000/xmlns/";

} // namespace xsdmill
