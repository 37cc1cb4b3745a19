#pragma once

// Wine's MSXML keeps the namespace declarations of an element apart from its attributes. Its
// attribute map counts them after the attributes and answers a declaration of a prefix from
// item(), but answers E_OUTOFMEMORY for a default namespace declaration, and neither kind is
// found by name (getNamedItem, getAttribute). Microsoft's MSXML hands every declaration out as
// an ordinary attribute node; these are what the adapter answers in Wine's place.

#include "xsdmill/xml/msxml/ComSupport.h"
#include "xsdmill/xml/msxml/MSXMLDOM.h"

namespace xsdmill {

// "xmlns", or a name with the prefix "xmlns".
bool IsNamespaceDeclarationName(WideStringView qualifiedName);

// A free attribute node "xmlns" of the element's owner document whose value is the default
// namespace the element declares; empty when the element declares none. The element's own
// namespace is the declared one when the element is unprefixed; the start tag of a prefixed
// element is read from the xml text of a shallow copy.
ComRef<IXMLDOMNode> DefaultDeclarationStandIn(IXMLDOMNode* element);

} // namespace xsdmill
