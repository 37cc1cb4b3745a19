#pragma once

// Splitting, joining and comparing qualified names, as the whole document layer does it.

#include "xsdmill/base/Text.h"

namespace xsdmill {

class IDOMNode;

bool HasPrefix(WideStringView name);
// The text before the first colon, or empty text.
WideString PrefixOf(WideStringView name);
// The text after the first colon, or the whole name.
WideString LocalPartOf(WideStringView name);
WideString JoinQualifiedName(WideStringView prefix, WideStringView localName);
// A qualified name joined in place, for a name that is passed on and not kept: one that fits
// the buffer costs no allocation.
class JoinedName {
public:
    JoinedName(WideStringView prefix, WideStringView localName);
    JoinedName(const JoinedName&) = delete;
    JoinedName& operator=(const JoinedName&) = delete;
    WideStringView View() const { return { m_data, m_length }; }

private:
    static constexpr size_t InlineCapacity = 48;
    char16_t m_inline[InlineCapacity];
    WideString m_long;
    const char16_t* m_data;
    size_t m_length;
};
// Namespace URIs compare equal when their ASCII letters match regardless of case.
bool SameNamespaceText(WideStringView a, WideStringView b);
// The node is in `namespaceURI` and its qualified name, or else its local name, is `name`.
bool NodeMatchesName(IDOMNode* node, WideStringView name, WideStringView namespaceURI);

} // namespace xsdmill
