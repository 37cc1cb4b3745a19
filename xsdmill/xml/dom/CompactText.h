#pragma once

// Text stored as compactly as its characters allow: one byte per character when every
// character is in Latin-1, two otherwise. Node data and attribute values are held this way;
// the interfaces see UTF-16.
//
// The characters live on the general heap or in a document's arena. A text in an arena is
// given back by its owner, through Release or Assign with the arena of the document the owner
// belongs to then (a node that moved keeps its memory, and its new document the arena it came
// from); a text in an arena that is dropped otherwise goes with the arena.

#include "xsdmill/base/Text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace xsdmill::dom {

class NodeArena;

class CompactText {
public:
    CompactText() = default;
    explicit CompactText(WideStringView text) { Assign(text); }
    CompactText(const CompactText& other) { AssignFrom(other); }
    CompactText(CompactText&& other) noexcept
        : m_block(other.m_block)
    {
        other.m_block = nullptr;
    }
    CompactText& operator=(const CompactText& other)
    {
        if (this != &other)
            AssignFrom(other);
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept;
    ~CompactText() { Clear(); }

    CompactText(WideStringView text, NodeArena& arena) { Assign(text, arena); }

    // UTF-8 text as the parser delivers it, stored in the arena when one is given.
    static CompactText FromUtf8(std::string_view utf8, NodeArena* arena = nullptr);
    static CompactText CopyOf(const CompactText& text, NodeArena& arena);

    void Assign(WideStringView text);
    void Assign(WideStringView text, NodeArena& arena);
    void Clear()
    {
        if (m_block && !m_block->inArena)
            FreeFromHeap();
        m_block = nullptr;
    }
    // Empties the text, giving its characters back to `arena` or the heap, wherever they are.
    void Release(NodeArena& arena);

    bool IsEmpty() const { return !m_block; }
    size_t Length() const { return m_block ? m_block->length : 0; }
    bool Is8Bit() const { return !m_block || m_block->is8Bit; }
    const uint8_t* Characters8() const { return m_block ? m_block->Bytes() : nullptr; }
    const char16_t* Characters16() const { return m_block ? m_block->Units() : nullptr; }
    char16_t At(size_t index) const { return m_block->is8Bit ? m_block->Bytes()[index] : m_block->Units()[index]; }

    WideString ToWide() const;
    void AppendTo(WideString& out) const;
    bool Equals(WideStringView text) const;
    // Only spaces, tabs, carriage returns and line feeds (or nothing).
    bool IsWhiteSpace() const;

private:
    struct Block {
        uint32_t length;
        bool is8Bit;
        bool inArena;
        // The characters follow the header.
        uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
        char16_t* Units() { return reinterpret_cast<char16_t*>(this + 1); }

        static size_t Size(size_t length, bool is8Bit) { return sizeof(Block) + length * (is8Bit ? 1 : 2); }
        size_t Size() const { return Size(length, is8Bit); }
        static Block* Allocate(size_t length, bool is8Bit, NodeArena* arena = nullptr);
    };
    void AssignFrom(const CompactText& other);
    void FreeFromHeap();
    // Stores `text` into this empty text, in the arena when one is given.
    void Store(WideStringView text, NodeArena* arena);

    Block* m_block { nullptr };
};

} // namespace xsdmill::dom
