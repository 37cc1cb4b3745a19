#pragma once

// Our XML writer: the text of any node, and a document's bytes in the encoding its
// declaration names (UTF-8 when it names none). It walks the tree without recursion.

#include "xsdmill/base/Stream.h"
#include "xsdmill/base/Text.h"

namespace xsdmill::dom {

class Document;
class Node;

WideString SerializeToText(Node& node);
void SerializeToStream(Node& node, Stream& stream, WideStringView encoding);
// The value of the encoding pseudo-attribute of the document's XML declaration, or empty.
WideString DeclaredEncoding(Document& document);
// The value of one pseudo-attribute in the data of an XML declaration, or empty.
WideString PseudoAttribute(WideStringView declaration, WideStringView name);

} // namespace xsdmill::dom
