#pragma once

// Reading the attributes written in a start tag, for what an MSXML build does not answer through
// its node objects.

#include "xsdmill/base/Text.h"

#include <optional>

namespace xsdmill {

// The value of the attribute `name` in the start tag that `markup` begins with ("<a b='1' …"),
// its character and entity references replaced; nothing when the tag has no such attribute or
// `markup` does not begin with a start tag.
std::optional<WideString> StartTagAttributeValue(WideStringView markup, WideStringView name);

} // namespace xsdmill
