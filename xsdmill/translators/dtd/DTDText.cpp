#include "xsdmill/translators/dtd/DTDText.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace xsdmill::dtd {

namespace {

// Calls `line` for each line of the text, without its line end.
template<typename Visitor>
void VisitLines(std::string_view bytes, Visitor&& line)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    size_t start = 0;
    if (bytes.find('\r') == std::string_view::npos) {
        // Most files end their lines with LF alone: the line ends are found by memchr.
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string_view::npos) {
                line(bytes.substr(start));
                return;
            }
            line(bytes.substr(start, end - start));
            start = end + 1;
        }
        return;
    }
    while (start < bytes.size()) {
        // A plain scan: find_first_of asks memchr about the two line ends for every byte.
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        if (end == bytes.size()) {
            line(bytes.substr(start));
            return;
        }
        line(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
}

// The size the file claims, or 0 when it has none.
size_t FileSize(FileStream& file)
{
    try {
        return static_cast<size_t>(std::max<int64_t>(file.Size(), 0));
    } catch (const Exception&) {
        return 0;
    }
}

} // namespace

TextList SplitLines(std::string_view bytes)
{
    TextList lines;
    VisitLines(bytes, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

NarrowString JoinLines(const TextList& lines)
{
    size_t size = 0;
    for (auto& line : lines)
        size += line.size() + 2;
    NarrowString text;
    text.reserve(size);
    for (auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

NarrowString ReadFileBytes(const NarrowString& path, size_t limit)
{
    FileStream file(WideFromNarrow(path), FileStream::Mode::Read);
    // Read straight into one block the size of the file, so that a large file is neither
    // copied through a buffer nor grown block after block. The size is trusted only once the
    // file gave data (a folder may claim any size); a file without one (a pipe, a device), or
    // one that grows while it is read, takes more room as it comes.
    constexpr size_t Step = 65536;
    // Reading stops with the first block that passes the limit.
    const size_t largest = limit > SIZE_MAX - Step ? SIZE_MAX : limit + Step;
    NarrowString bytes;
    size_t size = 0;
    bool sized = false;
    while (size <= limit) {
        if (size == bytes.size()) {
            size_t room = std::max(2 * size, size + Step);
            if (size != 0 && !std::exchange(sized, true)) {
                // One byte more than the rest, so that the read that finds the end needs no
                // further block.
                if (size_t expected = FileSize(file); expected >= size)
                    room = expected + 1;
            }
            bytes.resize(std::min(room, largest));
        }
        size_t count = file.Read(bytes.data() + size, bytes.size() - size);
        if (count == 0)
            break;
        size += count;
    }
    bytes.resize(size);
    return bytes;
}

NarrowString ReadTextFile(const NarrowString& path, size_t limit)
{
    NarrowString bytes = ReadFileBytes(path, limit);
    // Each line grows by one byte at most (a lone LF or CR becomes CR LF): with lines of more
    // than 32 bytes on average, the text is written into one block.
    NarrowString text;
    text.reserve(bytes.size() + bytes.size() / 32 + 2);
    VisitLines(bytes, [&](std::string_view line) {
        text += line;
        text += "\r\n";
    });
    return text;
}

TextList SplitText(std::string_view text, std::string_view separator)
{
    TextList fields;
    if (text.empty())
        return fields;
    if (separator.empty()) {
        fields.emplace_back(text);
        return fields;
    }
    size_t start = 0;
    for (size_t found; (found = text.find(separator, start)) != std::string_view::npos; start = found + separator.size())
        fields.emplace_back(text.substr(start, found - start));
    fields.emplace_back(text.substr(start));
    return fields;
}

NarrowString JoinText(const TextList& fields, std::string_view separator)
{
    if (fields.empty())
        return NarrowString(separator);
    NarrowString text = fields.front();
    for (size_t i = 1; i < fields.size(); ++i) {
        text += separator;
        text += fields[i];
    }
    return text;
}

HeadAndRest SplitAtFirst(std::string_view text, std::string_view separator)
{
    size_t found = text.find(separator);
    if (found == std::string_view::npos)
        return { text, {} };
    return { text.substr(0, found), text.substr(found + separator.size()) };
}

std::string_view TextAfter(std::string_view text, std::string_view separator)
{
    size_t found = text.find(separator);
    return found == std::string_view::npos ? std::string_view() : text.substr(found + separator.size());
}

NarrowString CleanText(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && IsDTDWhiteSpace(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && IsDTDWhiteSpace(text[last - 1]))
        --last;
    NarrowString cleaned(text.substr(first, last - first));
    for (char& c : cleaned) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return cleaned;
}

NarrowString ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText)
{
    if (oldText.empty())
        return NarrowString(text);
    NarrowString result;
    size_t start = 0;
    for (size_t found; (found = text.find(oldText, start)) != std::string_view::npos; start = found + oldText.size()) {
        result += text.substr(start, found - start);
        result += newText;
    }
    result += text.substr(start);
    return result;
}

std::string_view QuotedValue(std::string_view text)
{
    std::string_view value = TextAfter(text, "\"");
    return value.substr(0, value.find('"'));
}

std::string_view DeclaredName(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && IsDTDWhiteSpace(text[first]))
        ++first;
    size_t end = first;
    while (end < text.size() && !IsDTDWhiteSpace(text[end]) && text[end] != '#' && text[end] != '(')
        ++end;
    return text.substr(first, end - first);
}

NameAndRest SplitDeclaration(std::string_view text)
{
    // Cleaned once: the text is trimmed and its only white space is spaces, so the name (up to
    // the first space, "#" or "(") needs no cleaning, nor the rest but for the spaces after a
    // name that a space ends.
    NarrowString cleaned = CleanText(text);
    size_t position = FindFirstOf(cleaned, " #(");
    if (position == NarrowString::npos)
        return { std::move(cleaned), {} };
    size_t restStart = cleaned[position] == ' ' ? cleaned.find_first_not_of(' ', position) : position;
    NameAndRest result { cleaned.substr(0, position), cleaned.substr(restStart) };
    return result;
}

std::vector<std::string_view> TokenViews(std::string_view text)
{
    std::vector<std::string_view> tokens;
    size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && IsDTDWhiteSpace(text[position]))
            ++position;
        size_t start = position;
        while (position < text.size() && !IsDTDWhiteSpace(text[position]))
            ++position;
        if (position > start)
            tokens.push_back(text.substr(start, position - start));
    }
    return tokens;
}

TextList Tokenize(std::string_view text)
{
    std::vector<std::string_view> views = TokenViews(text);
    return TextList(views.begin(), views.end());
}

} // namespace xsdmill::dtd
