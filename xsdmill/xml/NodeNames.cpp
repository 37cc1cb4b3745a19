#include "xsdmill/xml/NodeNames.h"

#include "xsdmill/xml/idom/DOMInterfaces.h"

namespace xsdmill {

bool HasPrefix(WideStringView name)
{
    return name.find(u':') != WideStringView::npos;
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
    prefix.copy(result.data(), prefix.size());
    localName.copy(result.data() + prefix.size() + 1, localName.size());
    return result;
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
