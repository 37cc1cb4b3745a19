// A stand-in core behind the library's real export: every source that names a file fails as the
// library fails on a file it cannot read, so the command's handling of a failure that crosses
// the library boundary can be seen before any translator exists.

#include "xsdmill/base/Exception.h"
#include "xsdmill/entry/GenerateSchemaFrom.h"
#include "xsdmill/entry/Library.h"

namespace xsdmill {

void StartLibrary() { }
void StopLibrary() { }

int GenerateSchema(const char* sourceFile, const char*, const char*, const char*)
{
    if (!sourceFile || !*sourceFile)
        return -1;
    throw EFileError(WideFromNarrow(sourceFile), u"the stand-in library reads no file");
}

} // namespace xsdmill
