#include "xsdmill/base/Text.h"

#include <cstring>

namespace xsdmill {

WideString WideFromUtf8(std::string_view text)
{
    WideString out;
    out.reserve(text.size());
    AppendWideFromUtf8(text, out);
    return out;
}

void AppendWideFromUtf8(std::string_view text, WideString& out)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        unsigned c = byte(i);
        unsigned length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        bool valid = true;
        for (unsigned k = 1; k < length; ++k) {
            unsigned next = byte(i + k);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        static constexpr char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (!valid || code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
}

std::string Utf8FromWide(WideStringView text)
{
    // Written in place into room for one byte a unit, the common case, which grows once to the
    // most the rest can take at the first unit outside ASCII.
    std::string out(text.size(), '\0');
    char* bytes = out.data();
    size_t at = 0;
    constexpr size_t Block = 16;
    for (size_t i = 0; i < text.size(); ++i) {
        // A block of ASCII is tested and copied as a whole, which the compiler does in a few
        // vector instructions.
        while (text.size() - i >= Block) {
            char16_t any = 0;
            for (size_t k = 0; k < Block; ++k)
                any |= text[i + k];
            if (any >= 0x80)
                break;
            // Narrowed on the stack, where the compiler knows that the text does not overlap it.
            char narrowed[Block];
            for (size_t k = 0; k < Block; ++k)
                narrowed[k] = static_cast<char>(text[i + k]);
            std::memcpy(bytes + at, narrowed, Block);
            i += Block;
            at += Block;
        }
        if (i == text.size())
            break;
        char32_t c = text[i];
        if (c < 0x80) {
            bytes[at++] = static_cast<char>(c);
            continue;
        }
        size_t mostLeft = 3 * (text.size() - i);
        if (out.size() - at < mostLeft) {
            out.resize(at + mostLeft);
            bytes = out.data();
        }
        if (IsLeadSurrogate(c) && i + 1 < text.size() && IsTrailSurrogate(text[i + 1])) {
            c = CombinedSurrogates(c, text[i + 1]);
            ++i;
        } else if (IsSurrogate(c)) {
            c = 0xFFFD;
        }
        at = static_cast<size_t>(EncodeUtf8(c, bytes + at) - bytes);
    }
    out.resize(at);
    return out;
}

bool WidensByteForByte(std::string_view text)
{
    // Shift out, shift in and escape.
    constexpr unsigned shiftBytes = 1u << 0x0E | 1u << 0x0F | 1u << 0x1B;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (byte < 0x20 && (shiftBytes >> byte & 1)))
            return false;
    }
    return true;
}

WideString WideFromAscii(std::string_view text)
{
    return WideString(text.begin(), text.end());
}

static char16_t AsciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

bool EqualsIgnoringAsciiCase(WideStringView a, WideStringView b)
{
    if (a.size() != b.size())
        return false;
    // Namespace names are long and mostly equal: compared as bytes first, which the library
    // does many characters at a time where a comparison of char16_t goes one by one.
    if (a.size() >= 16 && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0)
        return true;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

WideString AsciiLowercase(WideStringView text)
{
    WideString out(text);
    for (auto& c : out)
        c = AsciiLower(c);
    return out;
}

WideString ToWideDecimal(long long value)
{
    return WideFromAscii(std::to_string(value));
}

} // namespace xsdmill
