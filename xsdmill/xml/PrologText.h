#pragma once

// The text of an XML declaration: its pseudo-attributes read and written.

#include "xsdmill/base/Text.h"

namespace xsdmill {

// The value of the pseudo-attribute `name`: from the first occurrence of the name, the next
// quoted string, in which a doubled quote stands for one. Empty when absent.
WideString PseudoAttributeValue(WideStringView text, WideStringView name);

// version, encoding and standalone, each non-empty one as name="value", one space apart.
WideString JoinPseudoAttributes(WideStringView version, WideStringView encoding, WideStringView standalone);

// Cuts the encoding pseudo-attribute, with the blanks before it, out of the declaration that
// opens wide text, unless it names a 16-bit encoding; the text then loads as what it is, UTF-16.
void CutDeclaredEncoding(WideString& text);

} // namespace xsdmill
