#pragma once

// The text operations of the DTD reader. A DTD is read as 8-bit text in the system code page and
// taken apart by searches for fixed strings, splits and replacements on whole texts, all exact
// and case-sensitive; nothing here knows the DTD grammar.

#include "xsdmill/base/Text.h"

#include <string_view>
#include <vector>

namespace xsdmill::dtd {

using TextList = std::vector<NarrowString>;

// Space, TAB, CR and LF.
constexpr bool IsDTDWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first position of any of the few characters of `set`, as find_first_of answers it, by a
// plain scan: find_first_of asks memchr about the set for every character of the text.
constexpr size_t FindFirstOf(std::string_view text, std::string_view set, size_t from = 0)
{
    for (size_t i = from; i < text.size(); ++i) {
        for (char c : set) {
            if (text[i] == c)
                return i;
        }
    }
    return std::string_view::npos;
}

// The first "(", ")", "|" or ",": FindFirstOf with that set, one test a character. Content
// models are scanned for them, and they are long where entities expand into them.
inline size_t FindGroupDelimiter(std::string_view text)
{
    static constexpr auto isDelimiter = [] {
        struct Table {
            bool entries[256] {};
        } table;
        for (unsigned char c : { '(', ')', '|', ',' })
            table.entries[c] = true;
        return table;
    }();
    for (size_t i = 0; i < text.size(); ++i) {
        if (isDelimiter.entries[static_cast<unsigned char>(text[i])])
            return i;
    }
    return std::string_view::npos;
}

// The lines of a text: a line ends at CR LF, a lone CR or a lone LF; a NUL ends the text. A last
// line without a line end is still a line.
TextList SplitLines(std::string_view bytes);
// The lines joined back, each followed by CR LF.
NarrowString JoinLines(const TextList& lines);

// The file's text with every line ending in CR LF. Throws the file error naming the path when the
// file cannot be read. Reading stops once more than `limit` bytes were read, so that a file
// without end (a device) cannot exhaust memory; the caller sees the text longer than the limit.
NarrowString ReadTextFile(const NarrowString& path, size_t limit = NarrowString::npos);
// The bytes of a file, unchanged, read as far as ReadTextFile reads them.
NarrowString ReadFileBytes(const NarrowString& path, size_t limit = NarrowString::npos);

// Every occurrence of the separator, from the left and without overlap, ends a field; fields may
// be empty. An empty text gives no fields.
TextList SplitText(std::string_view text, std::string_view separator);
// An empty list gives the separator itself.
NarrowString JoinText(const TextList& fields, std::string_view separator);

struct HeadAndRest {
    std::string_view head;
    std::string_view rest;
};
// Around the first occurrence of the separator; without one the head is the whole text.
HeadAndRest SplitAtFirst(std::string_view text, std::string_view separator);
// The text after the first occurrence of the separator; empty without one.
std::string_view TextAfter(std::string_view text, std::string_view separator);

// TAB, CR and LF become spaces, then leading and trailing spaces go; inner runs stay.
NarrowString CleanText(std::string_view text);
// Left to right without overlap; inserted text is not searched again. An empty old text changes
// nothing.
NarrowString ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText);
// Between the first double quote and the next (or the end); empty without a double quote.
std::string_view QuotedValue(std::string_view text);

struct NameAndRest {
    NarrowString name;
    NarrowString rest;
};
// The name of a declaration body and what follows it, both cleaned. The name ends at the first
// space, "#" or "("; a "#" or "(" stays in front of the rest.
NameAndRest SplitDeclaration(std::string_view text);
// The name SplitDeclaration answers, read in place.
std::string_view DeclaredName(std::string_view text);

// The maximal runs of characters other than white space.
TextList Tokenize(std::string_view text);
// The same tokens, read in place.
std::vector<std::string_view> TokenViews(std::string_view text);

} // namespace xsdmill::dtd
