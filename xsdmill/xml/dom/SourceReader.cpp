/*
 * Cuts the text between "<?xml" and "?>" out of a source's start, with outer blanks trimmed. The
 * raw-byte form widens everything to UTF-16 units before matching; the decoded form matches in
 * UTF-8 and widens only the result. Both leave `data` untouched when they answer false.
 */
#include "xsdmill/xml/dom/SourceReader.h"

namespace xsdmill::dom {

bool FindDeclaration(const std::string& head, WideString& data)
{
    WideString text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    size_t size = head.size();
    // Without a byte order mark, the zero byte beside "<" tells the byte order; an odd last byte
    // is dropped.
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0x3C && bytes[1] == 0x00))) {
        for (size_t i = (bytes[0] == 0xFF ? 2 : 0); i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    } else if (size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0x00 && bytes[1] == 0x3C))) {
        for (size_t i = (bytes[0] == 0xFE ? 2 : 0); i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]));
    } else {
        size_t start = (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
        for (size_t i = start; i < size; ++i)
            text.push_back(bytes[i]);
    }
    if (text.size() < 6 || text.compare(0, 5, u"<?xml") != 0)
        return false;
    char16_t after = text[5];
    if (after != u' ' && after != u'\t' && after != u'\r' && after != u'\n')
        return false;
    // A declaration cut off before its "?>" counts as none.
    size_t end = text.find(u"?>", 5);
    if (end == WideString::npos)
        return false;
    size_t first = text.find_first_not_of(u" \t\r\n", 5);
    size_t last = text.find_last_not_of(u" \t\r\n", end - 1);
    // For <?xml version="1.0"?>, first is 6, end 19 and last 18, giving 13 units; for <?xml ?>
    // first equals end, giving empty data.
    data = first < end ? text.substr(first, last - first + 1) : WideString();
    return true;
}

bool DecodedDeclaration(std::string_view text, WideString& data)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (text.size() < 8 || text.compare(0, 5, "<?xml") != 0 || !isBlank(text[5]))
        return false;
    size_t end = text.find("?>", 5);
    if (end == std::string_view::npos)
        return false;
    size_t first = text.find_first_not_of(" \t\r\n", 5);
    size_t last = text.find_last_not_of(" \t\r\n", end - 1);
    // Cleared first because the conversion below appends.
    data.clear();
    if (first < end)
        AppendWideFromUtf8(text.substr(first, last - first + 1), data);
    return true;
}

} // namespace xsdmill::dom
