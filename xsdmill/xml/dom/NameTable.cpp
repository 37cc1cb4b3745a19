#include "xsdmill/xml/dom/NameTable.h"

namespace xsdmill::dom {

const QualifiedName* NameTable::Intern(WideStringView qualified, WideStringView namespaceURI)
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
