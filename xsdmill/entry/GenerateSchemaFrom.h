#pragma once

// The library's one export, as its callers see it, and the work behind it.
#include <xsdmill/GenerateSchemaFrom.h>

namespace xsdmill {

// The same work as the export, with failures as C++ exceptions on both targets.
int GenerateSchema(const char* sourceFile, const char* targetFile, const char* targetNamespace, const char* targetPrefix);

} // namespace xsdmill
