/*
 * Reads, writes and trims the pseudo-attributes of an XML declaration held as wide text. Reading
 * is lenient and searches for a name followed by a quoted string, while cutting the encoding walks
 * the declaration strictly and leaves the text untouched at the first thing that does not fit.
 */
#include "xsdmill/xml/PrologText.h"

namespace xsdmill {

namespace {

WideString ReadPseudoAttribute(WideStringView text, WideStringView name)
{
    WideString result;
    size_t at = text.find(name);
    if (at == WideStringView::npos)
        return result;
    size_t open = text.find_first_of(u"\"'", at + name.size());
    if (open == WideStringView::npos)
        return result;
    char16_t quote = text[open];
    size_t i = open + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            // Two quotes in a row add one and reading goes on, so 'it''s' gives it's. A value
            // without a closing quote runs to the end of the text.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                result += quote;
                i += 2;
                continue;
            }
            break;
        }
        result += text[i++];
    }
    return result;
}

bool IsXmlBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

WideString PseudoAttributeValue(WideStringView text, WideStringView name)
{
    return ReadPseudoAttribute(text, name);
}

WideString JoinPseudoAttributes(WideStringView version, WideStringView encoding, WideStringView standalone)
{
    WideString text;
    auto add = [&](const char16_t* name, WideStringView value) {
        if (value.empty())
            return;
        if (!text.empty())
            text += u' ';
        text.append(name).append(u"=\"").append(value).append(u"\"");
    };
    add(u"version", version);
    add(u"encoding", encoding);
    add(u"standalone", standalone);
    return text;
}

void CutDeclaredEncoding(WideString& text)
{
    // The declaration opens the text, after a byte-order mark at most.
    size_t open = text.compare(0, 5, u"<?xml") == 0 ? 0 : text.compare(0, 6, u"\uFEFF<?xml") == 0 ? 1 : WideString::npos;
    // The unit after "<?xml" must be a blank, so that a processing instruction such as
    // "<?xml-stylesheet" is left alone.
    if (open == WideString::npos || open + 5 >= text.size() || !IsXmlBlank(text[open + 5]))
        return;
    size_t end = text.find(u"?>", open + 5);
    if (end == WideString::npos)
        return;
    // The pseudo-attributes as the grammar writes them: blanks, a name, blanks, "=", blanks,
    // and a value in either quote.
    size_t i = open + 5;
    while (i < end) {
        size_t blanks = i;
        while (i < end && IsXmlBlank(text[i]))
            ++i;
        // Each pseudo-attribute needs a blank before it; blanks that reach the end mean no
        // encoding was found.
        if (i == blanks || i == end)
            return;
        size_t name = i;
        while (i < end && !IsXmlBlank(text[i]) && text[i] != u'=')
            ++i;
        WideStringView attribute(text.data() + name, i - name);
        while (i < end && IsXmlBlank(text[i]))
            ++i;
        if (i == end || text[i] != u'=')
            return;
        ++i;
        while (i < end && IsXmlBlank(text[i]))
            ++i;
        if (i == end || (text[i] != u'"' && text[i] != u'\''))
            return;
        // The search runs over the whole text, so a quote found beyond `end` means the value is
        // not closed within the declaration.
        size_t close = text.find(text[i], i + 1);
        if (close == WideString::npos || close >= end)
            return;
        if (attribute == u"encoding") {
            WideStringView value(text.data() + i + 1, close - i - 1);
            for (const char16_t* wide : { u"UTF-16", u"UCS-2", u"UNICODE" }) {
                if (EqualsIgnoringAsciiCase(value, wide))
                    return;
            }
            // In <?xml version="1.0" encoding="UTF-8"?> `blanks` is 19 and `close` is 35, so 17
            // units go and <?xml version="1.0"?> remains. The views into the text are stale after
            // this, hence the immediate return.
            text.erase(blanks, close + 1 - blanks);
            return;
        }
        i = close + 1;
    }
}

} // namespace xsdmill
