#pragma once

// The name tables of the schema model, set up when the module starts.

#include "xsdmill/base/Text.h"

namespace xsdmill {

// One of the 44 built-in datatypes of XML Schema 2001 or "anySimpleType".
bool IsBuiltInDatatypeName(WideStringView localName);
// One of the older type names that 1999 schemas use.
bool Is1999DatatypeName(WideStringView localName);

} // namespace xsdmill
