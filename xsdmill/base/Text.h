#pragma once

#include <string>
#include <string_view>

namespace xsdmill {

// Text of the library: UTF-16 everywhere inside, 8-bit text in the system code page only where
// outside callers or 8-bit files meet it.
using WideString = std::u16string;
using WideStringView = std::u16string_view;
using NarrowString = std::string;

// The system code page: the ANSI code page on Windows, the character set of LC_CTYPE natively
// (the plain C/POSIX locale read as UTF-8). Characters the code page cannot hold become '?'.
WideString WideFromNarrow(std::string_view text);
NarrowString NarrowFromWide(WideStringView text);

// Whether every code page gives `text` its characters byte for byte: plain ASCII without the
// control bytes a stateful code page shifts on. Such text is widened without a conversion.
bool WidensByteForByte(std::string_view text);

// UTF-8, independent of the locale. Invalid sequences become U+FFFD.
WideString WideFromUtf8(std::string_view text);
void AppendWideFromUtf8(std::string_view text, WideString& out);
std::string Utf8FromWide(WideStringView text);

// Latin-only helpers for names and keywords.
WideString WideFromAscii(std::string_view text);
bool EqualsIgnoringAsciiCase(WideStringView a, WideStringView b);
WideString AsciiLowercase(WideStringView text);
WideString ToWideDecimal(long long value);

// Case-insensitive comparison in the system locale, both sides in their code-page form.
bool EqualsIgnoringCaseInLocale(WideStringView a, WideStringView b);

} // namespace xsdmill
