#include "xsdmill/xml/dom/NameTable.h"

#include <cstring>

namespace xsdmill::dom {

static bool SameText(const WideString& a, WideStringView b)
{
    // An empty view may point nowhere, which memcmp must not be given.
    return a.size() == b.size() && (b.empty() || std::memcmp(a.data(), b.data(), b.size() * sizeof(char16_t)) == 0);
}

const QualifiedName* NameTable::FindRecent(WideStringView qualified, WideStringView namespaceURI) const
{
    for (auto* name : m_recent) {
        if (name && SameText(name->qualified, qualified) && SameText(name->namespaceURI, namespaceURI))
            return name;
    }
    return nullptr;
}

const QualifiedName* NameTable::Intern(WideStringView qualified, WideStringView namespaceURI)
{
    if (auto* recent = FindRecent(qualified, namespaceURI))
        return recent;
    const QualifiedName* found = Lookup(qualified, namespaceURI);
    m_recent[m_nextRecent] = found;
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    return found;
}

const QualifiedName* NameTable::Lookup(WideStringView qualified, WideStringView namespaceURI)
{
    m_key.assign(namespaceURI);
    m_key.push_back(u'\0');
    m_key.append(qualified);
    auto found = m_names.find(m_key);
    if (found != m_names.end())
        return found->second.get();
    auto name = std::make_unique<QualifiedName>();
    name->qualified.assign(qualified);
    name->namespaceURI.assign(namespaceURI);
    size_t colon = qualified.find(u':');
    if (colon == WideStringView::npos) {
        name->localName.assign(qualified);
    } else {
        name->prefix.assign(qualified.substr(0, colon));
        name->localName.assign(qualified.substr(colon + 1));
    }
    const QualifiedName* result = name.get();
    m_names.emplace(m_key, std::move(name));
    return result;
}

} // namespace xsdmill::dom
