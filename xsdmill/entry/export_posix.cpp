// The shared library's export and its start-up and shut-down.
//
// The library starts on the first call rather than in an ELF constructor: the constructors of a
// shared library run in link order, so one of this file would run before the C++ globals of the
// layers linked in behind it are initialised, and their initialisation would then undo the
// start-up. A function-local guard starts it once, after them, and is destroyed when the library
// is unloaded or the process exits, before those globals are.

#include "xsdmill/entry/GenerateSchemaFrom.h"
#include "xsdmill/entry/Library.h"

extern "C" int GenerateSchemaFrom(const char* SourceFile, const char* TargetFile, const char* TargetNamespace, const char* TargetPrefix)
{
    static xsdmill::LibraryGuard library;
    return xsdmill::GenerateSchema(SourceFile, TargetFile, TargetNamespace, TargetPrefix);
}
