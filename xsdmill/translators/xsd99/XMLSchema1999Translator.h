#pragma once

#include "xsdmill/registry/TranslatorRegistry.h"

namespace xsdmill {

// The importer of schemas written against the 1999 draft namespace: it reads the file as a
// schema of its own and rewrites its content into the target schema in the 2001 namespace.
extern const TranslatorClass TXMLSchema1999TranslatorClass;

} // namespace xsdmill
