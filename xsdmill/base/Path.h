#pragma once

#include "xsdmill/base/Text.h"

#include <string_view>

namespace xsdmill {

// Paths in the system code page. The folder delimiter is "/" natively and "\" on Windows.

// The characters after which a file name starts: "/" natively; "\" and a drive's ":" on Windows.
#ifdef _WIN32
inline constexpr const char16_t* PathDelimiters = u"\\:";
#else
inline constexpr const char16_t* PathDelimiters = u"/";
#endif

// The folder part of a path, up to and including its last folder delimiter; empty when the path
// holds none.
NarrowString FolderOfPath(std::string_view path);

// A path that names its file without a folder to start from: natively one that begins with "/";
// on Windows one that begins with "\" or with a drive ("C:").
bool IsAbsolutePath(std::string_view path);

} // namespace xsdmill
