/*
 * Splits qualified names at their first colon, joins them again and matches nodes against a name
 * and namespace. The splitting functions return owned copies, while JoinedName hands out a view
 * into storage of its own, which must not outlive it.
 */
#include "xsdmill/xml/NodeNames.h"

#include "xsdmill/xml/idom/DOMInterfaces.h"

namespace xsdmill {

bool HasPrefix(WideStringView name)
{
    // A plain scan: names are short, and find goes through the character traits per unit.
    for (char16_t c : name) {
        if (c == u':')
            return true;
    }
    return false;
}

WideString PrefixOf(WideStringView name)
{
    auto colon = name.find(u':');
    return colon == WideStringView::npos ? WideString() : WideString(name.substr(0, colon));
}

WideString LocalPartOf(WideStringView name)
{
    auto colon = name.find(u':');
    return WideString(colon == WideStringView::npos ? name : name.substr(colon + 1));
}

WideString JoinQualifiedName(WideStringView prefix, WideStringView localName)
{
    if (prefix.empty())
        return WideString(localName);
    // Made at its length and filled in place: a name is joined for every new element.
    WideString result(prefix.size() + 1 + localName.size(), u':');
    // The fill already supplies the colon, so only the two parts are copied: "xs" and "element"
    // make 2 + 1 + 7 = 10 units, with the colon left at index 2.
    prefix.copy(result.data(), prefix.size());
    localName.copy(result.data() + prefix.size() + 1, localName.size());
    return result;
}

JoinedName::JoinedName(WideStringView prefix, WideStringView localName)
    : m_length(prefix.empty() ? localName.size() : prefix.size() + 1 + localName.size())
{
    char16_t* out = m_inline;
    // A name of exactly 48 units still fits m_inline; from 49 on, m_long holds it. m_data points
    // into this object's own storage, which is why copying is deleted.
    if (m_length > InlineCapacity) {
        m_long.resize(m_length);
        out = m_long.data();
    }
    m_data = out;
    if (!prefix.empty()) {
        out += prefix.copy(out, prefix.size());
        *out++ = u':';
    }
    localName.copy(out, localName.size());
}

bool SameNamespaceText(WideStringView a, WideStringView b)
{
    return EqualsIgnoringAsciiCase(a, b);
}

bool NodeMatchesName(IDOMNode* node, WideStringView name, WideStringView namespaceURI)
{
    if (!SameNamespaceText(node->NamespaceURI(), namespaceURI))
        return false;
    return node->NodeName() == name || node->LocalName() == name;
}

} // namespace xsdmill
