/*
 * Finds one attribute's value in the text of a start tag without parsing the whole markup.
 * StartTagAttributeValue moves a StartTagReader over the tag, attribute by attribute, and gives up
 * with nothing at the first thing that does not fit. The values met on the way are only views into
 * the markup; the matching one alone is copied, with its references replaced.
 */
#include "xsdmill/xml/msxml/StartTagText.h"

namespace xsdmill {

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

class StartTagReader {
public:
    explicit StartTagReader(WideStringView markup)
        : m_text(markup)
    {
    }

    bool AtEnd() const { return m_position >= m_text.size(); }
    // Answers a null character at the end, which is neither a blank nor a delimiter, so callers
    // can test it without asking AtEnd first.
    char16_t Current() const { return AtEnd() ? u'\0' : m_text[m_position]; }
    void Advance() { ++m_position; }

    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Current()))
            Advance();
    }

    // A name, up to a blank, "=", or the end of the tag.
    WideStringView ReadName()
    {
        size_t start = m_position;
        while (!AtEnd() && !IsBlank(Current()) && Current() != u'=' && Current() != u'>' && Current() != u'/')
            Advance();
        return m_text.substr(start, m_position - start);
    }

    // A quoted value as written, the quotes left out; nothing when it is not closed.
    std::optional<WideStringView> ReadQuoted()
    {
        // The opening quote decides which one closes, so the other kind may occur inside the
        // value.
        char16_t quote = Current();
        if (quote != u'"' && quote != u'\'')
            return std::nullopt;
        Advance();
        size_t start = m_position;
        while (!AtEnd() && Current() != quote)
            Advance();
        if (AtEnd())
            return std::nullopt;
        WideStringView value = m_text.substr(start, m_position - start);
        Advance();
        return value;
    }

private:
    WideStringView m_text;
    size_t m_position { 0 };
};

void AppendCodePoint(WideString& out, unsigned long codePoint)
{
    if (codePoint >= 0x10000) {
        // Above 0xFFFF a surrogate pair is needed: U+1F600 leaves 0xF600, giving 0xD83D and
        // 0xDE00.
        codePoint -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(codePoint));
    }
}

// The reference at the start of `text` ("&amp;", "&#38;", "&#x26;") appended to `out`; the
// length it takes, or 0 when it is none of them.
size_t AppendReference(WideStringView text, WideString& out)
{
    size_t end = text.find(u';');
    if (end == WideStringView::npos)
        return 0;
    // Assumes that `text` starts with "&". For "&amp;" the semicolon is at 4, the name is the 3
    // characters from 1, and the length returned is 5.
    WideStringView name = text.substr(1, end - 1);
    static constexpr struct {
        const char16_t* name;
        char16_t character;
    } Predefined[] = { { u"lt", u'<' }, { u"gt", u'>' }, { u"amp", u'&' }, { u"quot", u'"' }, { u"apos", u'\'' } };
    for (const auto& entity : Predefined) {
        if (name == entity.name) {
            out.push_back(entity.character);
            return end + 1;
        }
    }
    if (name.size() < 2 || name[0] != u'#')
        return 0;
    bool hex = name[1] == u'x';
    WideStringView digits = name.substr(hex ? 2 : 1);
    // Eight digits at most keep the sum within 32 bits: hexadecimal FFFFFFFF just fits.
    if (digits.empty() || digits.size() > 8)
        return 0;
    unsigned long codePoint = 0;
    for (char16_t c : digits) {
        int digit = c >= u'0' && c <= u'9' ? c - u'0'
            : hex && c >= u'a' && c <= u'f'  ? c - u'a' + 10
            : hex && c >= u'A' && c <= u'F'  ? c - u'A' + 10
                                             : -1;
        if (digit < 0)
            return 0;
        codePoint = codePoint * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    if (codePoint == 0 || codePoint > 0x10FFFF)
        return 0;
    AppendCodePoint(out, codePoint);
    return end + 1;
}

// Works in a single pass, so replaced text is not read again: "&amp;lt;" becomes "&lt;", not "<".
// An unknown reference stays as written, its "&" copied like any other character.
WideString ReplaceReferences(WideStringView value)
{
    WideString out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size();) {
        if (value[i] == u'&') {
            if (size_t length = AppendReference(value.substr(i), out)) {
                i += length;
                continue;
            }
        }
        out.push_back(value[i++]);
    }
    return out;
}

} // namespace

std::optional<WideString> StartTagAttributeValue(WideStringView markup, WideStringView name)
{
    StartTagReader reader(markup);
    if (reader.Current() != u'<')
        return std::nullopt;
    reader.Advance();
    if (reader.ReadName().empty())
        return std::nullopt;
    for (;;) {
        size_t blanks = 0;
        for (; IsBlank(reader.Current()); ++blanks)
            reader.Advance();
        // An attribute must be set off by a blank. In "<a b='1'>" the ">" follows the value
        // directly, so the search ends here; in "<a b='1' />" it ends at the empty name below.
        if (blanks == 0)
            return std::nullopt;
        WideStringView attribute = reader.ReadName();
        if (attribute.empty())
            return std::nullopt;
        reader.SkipBlanks();
        if (reader.Current() != u'=')
            return std::nullopt;
        reader.Advance();
        reader.SkipBlanks();
        auto value = reader.ReadQuoted();
        if (!value)
            return std::nullopt;
        // Compares the full name as written, prefix included, and the first match wins.
        if (attribute == name)
            return ReplaceReferences(*value);
    }
}

} // namespace xsdmill
