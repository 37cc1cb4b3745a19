#pragma once

#include "xsdmill/xml/XMLInterfaces.h"

#include <memory>
#include <vector>

namespace xsdmill {

// A table of child classes shared by every node whose registrations were the same. Node objects
// of one class register the same children in their AfterCreate, so a table remembers the table
// that each registration made from it gave, and alike nodes end on one table where each would
// otherwise keep a copy. A table never changes once made; a registration moves the node on.
class SharedChildClassTable {
public:
    const NodeClassTable& Entries() const { return m_entries; }

    // This table with `tag` in `namespaceURI` mapped to `nodeClass`, or unmapped when it is
    // null: made the first time it is asked for, then shared.
    std::shared_ptr<SharedChildClassTable> Registering(const WideString& tag, const WideString& namespaceURI, const NodeClass* nodeClass);

private:
    struct Step {
        ChildClassEntry registration;
        std::shared_ptr<SharedChildClassTable> result;
    };

    NodeClassTable m_entries;
    std::vector<Step> m_steps;
};

} // namespace xsdmill
