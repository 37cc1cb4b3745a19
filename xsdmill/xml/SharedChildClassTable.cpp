/*
 * Derives one child class table from another for each registration and remembers the result, so
 * that repeating a registration on the same table yields the same object. The remembered steps own
 * their results, so a table keeps those derived from it alive.
 */
#include "xsdmill/xml/SharedChildClassTable.h"

#include <algorithm>

namespace xsdmill {

std::shared_ptr<SharedChildClassTable> SharedChildClassTable::Registering(const WideString& tag, const WideString& namespaceURI, const NodeClass* nodeClass)
{
    for (auto& step : m_steps) {
        if (step.registration.nodeClass == nodeClass && step.registration.tag == tag && step.registration.namespaceURI == namespaceURI)
            return step.result;
    }
    auto result = std::make_shared<SharedChildClassTable>();
    // Room for one more entry is set aside before the copy, so the push_back below need not
    // reallocate.
    result->m_entries.reserve(m_entries.size() + 1);
    result->m_entries = m_entries;
    auto entry = std::find_if(result->m_entries.begin(), result->m_entries.end(), [&](const ChildClassEntry& e) {
        return e.tag == tag && e.namespaceURI == namespaceURI;
    });
    if (entry != result->m_entries.end()) {
        if (nodeClass)
            entry->nodeClass = nodeClass;
        else
            result->m_entries.erase(entry);
    } else if (nodeClass) {
        result->m_entries.push_back({ tag, namespaceURI, nodeClass });
    }
    m_steps.push_back({ { tag, namespaceURI, nodeClass }, result });
    return result;
}

} // namespace xsdmill
