#include "xsdmill/xml/NodeListItems.h"

#include "xsdmill/xml/NodeObjectArena.h"
#include "xsdmill/xml/XMLNode.h"

#include <algorithm>

namespace xsdmill {

NodeListItems::~NodeListItems()
{
    for (size_t i = 0; i < m_size; ++i)
        m_items[i].~Ref();
    if (!IsInline())
        NodeObjectArena::Free(m_items, m_capacity * sizeof(Ref<TXMLNode>));
}

void NodeListItems::Grow(size_t capacity)
{
    capacity = std::max<size_t>(capacity, 2 * size_t { m_capacity });
    auto* items = static_cast<Ref<TXMLNode>*>(NodeObjectArena::Allocate(capacity * sizeof(Ref<TXMLNode>)));
    for (size_t i = 0; i < m_size; ++i) {
        new (&items[i]) Ref<TXMLNode>(std::move(m_items[i]));
        m_items[i].~Ref();
    }
    if (!IsInline())
        NodeObjectArena::Free(m_items, m_capacity * sizeof(Ref<TXMLNode>));
    m_items = items;
    m_capacity = static_cast<uint32_t>(capacity);
}

void NodeListItems::Insert(size_t index, Ref<TXMLNode> item)
{
    if (m_size == m_capacity)
        Grow(m_size + 1);
    // The items from `index` on move up one place, the last into the room past the end.
    new (&m_items[m_size]) Ref<TXMLNode>();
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
    Ref<TXMLNode> removedOne;
    if (count == 1)
        removedOne = std::move(m_items[index]);
    for (size_t i = index; i + count < m_size; ++i)
        m_items[i] = std::move(m_items[i + count]);
    for (size_t i = m_size - count; i < m_size; ++i)
        m_items[i].~Ref();
    m_size -= static_cast<uint32_t>(count);
}

} // namespace xsdmill
