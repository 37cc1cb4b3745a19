/*
 * Joins and splits a document's text lines; since the hook runs before the lines change, a hook
 * that throws leaves them as they were.
 */
#include "xsdmill/xml/XMLLines.h"

namespace xsdmill {

NarrowString XMLLines::Text() const
{
    size_t size = 0;
    for (auto& line : m_lines)
        size += line.size() + 2;
    NarrowString text;
    text.reserve(size);
    for (auto& line : m_lines)
        text.append(line).append("\r\n");
    return text;
}

void XMLLines::Add(NarrowString line)
{
    BeforeChange();
    m_lines.push_back(std::move(line));
}

void XMLLines::Clear()
{
    BeforeChange();
    m_lines.clear();
}

void XMLLines::Assign(std::vector<NarrowString> lines)
{
    BeforeChange();
    m_lines = std::move(lines);
}

void XMLLines::SetText(std::string_view text)
{
    Assign(SplitLines(text));
}

std::vector<NarrowString> XMLLines::SplitLines(std::string_view text)
{
    std::vector<NarrowString> lines;
    size_t start = 0;
    // A final line feed opens no further line: "a\r\nb\n" gives a and b, and empty text gives no
    // lines.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        size_t stop = end;
        // The bound keeps an empty line from reading before its start; a carriage return that ends
        // the text is dropped too.
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines.emplace_back(text.substr(start, stop - start));
        start = next;
    }
    return lines;
}

} // namespace xsdmill
