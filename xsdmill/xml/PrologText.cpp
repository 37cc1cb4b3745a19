#include "xsdmill/xml/PrologText.h"

namespace xsdmill {

namespace {

struct QuotedValue {
    WideString value;
    size_t rawLength { 0 };
    bool found { false };
};

QuotedValue ReadPseudoAttribute(WideStringView text, WideStringView name)
{
    QuotedValue result;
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
            if (i + 1 < text.size() && text[i + 1] == quote) {
                result.value += quote;
                i += 2;
                continue;
            }
            break;
        }
        result.value += text[i++];
    }
    result.rawLength = i - open - 1;
    result.found = true;
    return result;
}

} // namespace

WideString PseudoAttributeValue(WideStringView text, WideStringView name)
{
    return ReadPseudoAttribute(text, name).value;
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
    WideStringView head = WideStringView(text).substr(0, 50);
    size_t declaration = head.find(u"<?xml");
    if (declaration == WideStringView::npos || declaration > 1)
        return;
    size_t end = head.find(u"?>");
    WideStringView inside = head.substr(0, end);
    size_t at = inside.find(u"encoding");
    if (at == WideStringView::npos || at == 0)
        return;
    auto encoding = ReadPseudoAttribute(inside.substr(at), u"encoding");
    if (!encoding.found)
        return;
    for (const char16_t* wide : { u"UTF-16", u"UCS-2", u"UNICODE" }) {
        if (EqualsIgnoringAsciiCase(encoding.value, wide))
            return;
    }
    // A space, the word, an equals sign and two quotes besides the value.
    text.erase(at - 1, encoding.rawLength + 12);
}

} // namespace xsdmill
