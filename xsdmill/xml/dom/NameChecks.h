#pragma once

// The checks a name passes before a node gets it, and the namespaces some prefixes imply.

#include "xsdmill/base/Text.h"

namespace xsdmill::dom {

inline constexpr const char16_t* XMLNamespace = u"http://www.w3.org/XML/1998/namespace";
inline constexpr const char16_t* XMLNSNamespace = u"http://www.w3.org/2000/xmlns/";

// Throws DOMException naming the name when it is not an XML name.
void CheckName(WideStringView name);
// Also checks the prefix against the namespace: a prefix needs a namespace, "xml" and "xmlns"
// only stand for their own.
void CheckQualifiedName(WideStringView namespaceURI, WideStringView qualifiedName, bool isAttribute);
// The namespace an attribute created without one still has: that of "xmlns" and "xml:".
WideStringView ImpliedAttributeNamespace(WideStringView qualifiedName);

} // namespace xsdmill::dom
