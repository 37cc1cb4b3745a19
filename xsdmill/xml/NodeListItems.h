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

class IDOMNode;
class TXMLNode;

// One item of a node list, in one word: its node object, or a DOM text alone whose node object
// nobody has asked for yet (the indentation a list writes between its items). Either is
// counted.
class NodeListEntry {
public:
    NodeListEntry() = default;
    NodeListEntry(std::nullptr_t) { }
    NodeListEntry(Ref<TXMLNode> node)
        : m_bits(reinterpret_cast<uintptr_t>(node.leak()))
    {
    }
    static NodeListEntry TextAlone(Ref<IDOMNode> text)
    {
        NodeListEntry entry;
        entry.m_bits = reinterpret_cast<uintptr_t>(text.leak()) | TextAloneBit;
        return entry;
    }
    NodeListEntry(const NodeListEntry&) = delete;
    NodeListEntry& operator=(const NodeListEntry&) = delete;
    NodeListEntry(NodeListEntry&& other) noexcept
        : m_bits(std::exchange(other.m_bits, 0))
    {
    }
    NodeListEntry& operator=(NodeListEntry&& other) noexcept
    {
        std::swap(m_bits, other.m_bits);
        return *this;
    }
    ~NodeListEntry()
    {
        if (m_bits)
            ReleaseHeld();
    }

    // The node object, or null while the entry holds its DOM text alone.
    TXMLNode* Object() const { return m_bits & TextAloneBit ? nullptr : reinterpret_cast<TXMLNode*>(m_bits); }
    // The DOM text of an entry without a node object, or null.
    IDOMNode* TextAlone() const { return m_bits & TextAloneBit ? reinterpret_cast<IDOMNode*>(m_bits & ~TextAloneBit) : nullptr; }

private:
    void ReleaseHeld();

    static constexpr uintptr_t TextAloneBit = 1;
    uintptr_t m_bits { 0 };
};

class NodeListItems {
public:
    static constexpr uint32_t InlineCapacity = 3;

    NodeListItems() = default;
    NodeListItems(const NodeListItems&) = delete;
    NodeListItems& operator=(const NodeListItems&) = delete;
    ~NodeListItems();

    size_t Size() const { return m_size; }
    NodeListEntry& operator[](size_t index) { return m_items[index]; }
    const NodeListEntry& operator[](size_t index) const { return m_items[index]; }

    void Reserve(size_t capacity)
    {
        if (capacity > m_capacity)
            Grow(capacity);
    }
    void PushBack(NodeListEntry item)
    {
        if (m_size == m_capacity)
            Grow(m_size + 1);
        new (&m_items[m_size]) NodeListEntry(std::move(item));
        ++m_size;
    }
    void Insert(size_t index, NodeListEntry item);
    void Erase(size_t index) { EraseRange(index, 1); }
    // Removes `count` items from `index` on.
    void EraseRange(size_t index, size_t count);
    void Clear() { EraseRange(0, m_size); }

private:
    // Room for at least `capacity` items, twice the current room at the least.
    void Grow(size_t capacity);
    bool IsInline() const { return m_items == InlineItems(); }
    NodeListEntry* InlineItems() const { return const_cast<NodeListEntry*>(reinterpret_cast<const NodeListEntry*>(m_inline)); }

    NodeListEntry* m_items { InlineItems() };
    uint32_t m_size { 0 };
    uint32_t m_capacity { InlineCapacity };
    alignas(NodeListEntry) unsigned char m_inline[InlineCapacity * sizeof(NodeListEntry)];
};

} // namespace xsdmill
