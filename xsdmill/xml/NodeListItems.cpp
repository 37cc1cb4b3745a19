#include "xsdmill/xml/NodeListItems.h"

#include "xsdmill/xml/NodeObjectArena.h"
#include "xsdmill/xml/XMLNode.h"
#include "xsdmill/xml/idom/DOMInterfaces.h"

#include <algorithm>

namespace xsdmill {

void NodeListEntry::ReleaseHeld()
{
    if (IDOMNode* text = TextAlone())
        text->Release();
    else
        Object()->Release();
}

NodeListItems::~NodeListItems()
{
    for (size_t i = 0; i < m_size; ++i)
        m_items[i].~NodeListEntry();
    if (!IsInline())
        NodeObjectArena::Free(m_items, m_capacity * sizeof(NodeListEntry));
}

void NodeListItems::Grow(size_t capacity)
{
    capacity = std::max<size_t>(capacity, 2 * size_t { m_capacity });
    auto* items = static_cast<NodeListEntry*>(NodeObjectArena::Allocate(capacity * sizeof(NodeListEntry)));
    for (size_t i = 0; i < m_size; ++i) {
        new (&items[i]) NodeListEntry(std::move(m_items[i]));
        m_items[i].~NodeListEntry();
    }
    if (!IsInline())
        NodeObjectArena::Free(m_items, m_capacity * sizeof(NodeListEntry));
    m_items = items;
    m_capacity = static_cast<uint32_t>(capacity);
}

void NodeListItems::Insert(size_t index, NodeListEntry item)
{
    if (m_size == m_capacity)
        Grow(m_size + 1);
    // The items from `index` on move up one place, the last into the room past the end.
    new (&m_items[m_size]) NodeListEntry();
    for (size_t i = m_size; i > index; --i)
        m_items[i] = std::move(m_items[i - 1]);
    m_items[index] = std::move(item);
    ++m_size;
}

void NodeListItems::EraseRange(size_t index, size_t count)
{
    if (count == 0)
        return;
    // Taken out first, so that an item released here sees the list as it is after the removal.
    NodeListEntry removedOne;
    if (count == 1)
        removedOne = std::move(m_items[index]);
    for (size_t i = index; i + count < m_size; ++i)
        m_items[i] = std::move(m_items[i + count]);
    for (size_t i = m_size - count; i < m_size; ++i)
        m_items[i].~NodeListEntry();
    m_size -= static_cast<uint32_t>(count);
}

} // namespace xsdmill
