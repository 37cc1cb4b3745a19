#pragma once

#include <cstring>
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

// The halves of a UTF-16 surrogate pair, and the character the two make.
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c < 0xE000; }
constexpr bool IsLeadSurrogate(char32_t c) { return c >= 0xD800 && c < 0xDC00; }
constexpr bool IsTrailSurrogate(char32_t c) { return c >= 0xDC00 && c < 0xE000; }
constexpr char32_t CombinedSurrogates(char32_t lead, char32_t trail) { return 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00); }

// Writes the UTF-8 bytes of `c` (one to four) at `out` and answers where they end.
inline char* EncodeUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Latin-only helpers for names and keywords.
WideString WideFromAscii(std::string_view text);
bool EqualsIgnoringAsciiCase(WideStringView a, WideStringView b);
// Whether two texts are the same, compared by memcmp a vector at a time where the character
// traits of UTF-16 go unit by unit: names and namespace names are compared on every lookup.
inline bool SameText(WideStringView a, WideStringView b)
{
    // An empty view may point nowhere, which memcmp must not be given.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}
WideString AsciiLowercase(WideStringView text);
WideString ToWideDecimal(long long value);

// Case-insensitive comparison in the system locale, both sides in their code-page form.
bool EqualsIgnoringCaseInLocale(WideStringView a, WideStringView b);

} // namespace xsdmill
