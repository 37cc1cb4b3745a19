#pragma once

// The checks a name passes before a node gets it, and the namespaces some prefixes imply.

#include "xsdmill/base/Text.h"
#include "xsdmill/xml/idom/Namespaces.h"

namespace xsdmill::dom {

// Throws DOMException naming the name when it is not an XML name.
void CheckName(WideStringView name);
// Also checks the prefix against the namespace: a prefix needs a namespace, "xml" and "xmlns"
// only stand for their own.
void CheckQualifiedName(WideStringView namespaceURI, WideStringView qualifiedName, bool isAttribute);
// The namespace an attribute created without one still has: that of "xmlns" and "xml:".
WideStringView ImpliedAttributeNamespace(WideStringView qualifiedName);

} // namespace xsdmill::dom
