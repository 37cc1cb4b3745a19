#pragma once

// The items of a node list, in order: the first few in the list object itself, since most lists
// hold no more (an element's text, a few attributes), and more in one block from the arena of
// the allocation scope they grow in (NodeObjectArena.h). A list built at its size then costs
// one allocation, not two.

#include "xsdmill/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace xsdmill {

class TXMLNode;

class NodeListItems {
public:
    static constexpr uint32_t InlineCapacity = 3;

    NodeListItems() = default;
    NodeListItems(const NodeListItems&) = delete;
    NodeListItems& operator=(const NodeListItems&) = delete;
    ~NodeListItems();

    size_t Size() const { return m_size; }
    Ref<TXMLNode>& operator[](size_t index) { return m_items[index]; }
    const Ref<TXMLNode>& operator[](size_t index) const { return m_items[index]; }

    void Reserve(size_t capacity)
    {
        if (capacity > m_capacity)
            Grow(capacity);
    }
    void PushBack(Ref<TXMLNode> item)
    {
        if (m_size == m_capacity)
            Grow(m_size + 1);
        new (&m_items[m_size]) Ref<TXMLNode>(std::move(item));
        ++m_size;
    }
    void Insert(size_t index, Ref<TXMLNode> item);
    void Erase(size_t index) { EraseRange(index, 1); }
    // Removes `count` items from `index` on.
    void EraseRange(size_t index, size_t count);
    void Clear() { EraseRange(0, m_size); }

private:
    // Room for at least `capacity` items, twice the current room at the least.
    void Grow(size_t capacity);
    bool IsInline() const { return m_items == InlineItems(); }
    Ref<TXMLNode>* InlineItems() const { return const_cast<Ref<TXMLNode>*>(reinterpret_cast<const Ref<TXMLNode>*>(m_inline)); }

    Ref<TXMLNode>* m_items { InlineItems() };
    uint32_t m_size { 0 };
    uint32_t m_capacity { InlineCapacity };
    alignas(Ref<TXMLNode>) unsigned char m_inline[InlineCapacity * sizeof(Ref<TXMLNode>)];
};

} // namespace xsdmill
