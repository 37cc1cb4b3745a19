#pragma once

// Text stored as compactly as its characters allow: one byte per character when every
// character is in Latin-1, two otherwise. Node data and attribute values are held this way;
// the interfaces see UTF-16.
//
// A Latin-1 text short enough to fit in the pointer's place beside its length (seven
// characters on a 64-bit machine: attribute values, tokens, numbers) is kept there, with no
// block at all. Longer ones live on the general heap or in a document's arena. A text in an arena is
// given back by its owner, through Release or Assign with the arena of the document the owner
// belongs to then (a node that moved keeps its memory, and its new document the arena it came
// from); a text in an arena that is dropped otherwise goes with the arena.

#include "xsdmill/base/Text.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace xsdmill::dom {

// An inline text keeps its length in the word's lowest byte, which must come first.
static_assert(std::endian::native == std::endian::little);

class NodeArena;

class CompactText {
public:
    CompactText() = default;
    explicit CompactText(WideStringView text) { Assign(text); }
    CompactText(const CompactText& other) { AssignFrom(other); }
    CompactText(CompactText&& other) noexcept
        : m_word(other.m_word)
    {
        other.m_word = 0;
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

    // UTF-8 text as the parser delivers it, stored in the arena when one is given. A short
    // ASCII text, the most common, is put in place inline.
    static CompactText FromUtf8(std::string_view utf8, NodeArena* arena = nullptr)
    {
        CompactText result;
        if (utf8.size() > InlineCapacity || !result.StoreShortAscii(utf8))
            result.StoreUtf8(utf8, arena);
        return result;
    }
    static CompactText CopyOf(const CompactText& text, NodeArena& arena);

    void Assign(WideStringView text);
    void Assign(WideStringView text, NodeArena& arena);
    void Clear()
    {
        if (Block* block = BlockOrNull(); block && !block->inArena)
            FreeFromHeap();
        m_word = 0;
    }
    // Empties the text, giving its characters back to `arena` or the heap, wherever they are.
    void Release(NodeArena& arena);

    bool IsEmpty() const { return !m_word; }
    size_t Length() const
    {
        if (IsInline())
            return InlineLength();
        return m_word ? AsBlock()->length : 0;
    }
    bool Is8Bit() const { return IsInline() || !m_word || AsBlock()->is8Bit; }
    // The characters, valid while this text is neither changed nor moved.
    const uint8_t* Characters8() const
    {
        if (IsInline())
            return InlineBytes();
        return m_word ? AsBlock()->Bytes() : nullptr;
    }
    const char16_t* Characters16() const { return IsInline() || !m_word ? nullptr : AsBlock()->Units(); }
    char16_t At(size_t index) const
    {
        if (IsInline())
            return InlineBytes()[index];
        return AsBlock()->is8Bit ? AsBlock()->Bytes()[index] : AsBlock()->Units()[index];
    }

    WideString ToWide() const;
    void AppendTo(WideString& out) const;
    bool Equals(WideStringView text) const;
    // ASCII letters match whatever their case.
    bool EqualsIgnoringAsciiCase(WideStringView text) const;
    bool Equals(WideStringView text, bool ignoringAsciiCase) const { return ignoringAsciiCase ? EqualsIgnoringAsciiCase(text) : Equals(text); }
    // Only spaces, tabs, carriage returns and line feeds (or nothing).
    bool IsWhiteSpace() const;

    // The most Latin-1 characters kept without a block.
    static constexpr size_t InlineCapacity = sizeof(uintptr_t) - 1;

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
    void StoreUtf8(std::string_view utf8, NodeArena* arena);
    // Stores a text of at most InlineCapacity bytes into this empty text when it is ASCII.
    bool StoreShortAscii(std::string_view utf8)
    {
        if (utf8.empty())
            return true;
        uintptr_t word = (static_cast<uintptr_t>(utf8.size()) << 1) | InlineTag;
        unsigned char high = 0;
        for (size_t i = 0; i < utf8.size(); ++i) {
            auto byte = static_cast<unsigned char>(utf8[i]);
            high |= byte;
            word |= static_cast<uintptr_t>(byte) << (8 * (i + 1));
        }
        if (high >= 0x80)
            return false;
        m_word = word;
        return true;
    }

    // The word holds a block's address, which is aligned, or an inline text: its low byte
    // the length shifted left past a set tag bit, the characters in the bytes after it.
    static constexpr uintptr_t InlineTag = 1;
    bool IsInline() const { return m_word & InlineTag; }
    size_t InlineLength() const { return (m_word & 0xFF) >> 1; }
    const uint8_t* InlineBytes() const { return reinterpret_cast<const uint8_t*>(&m_word) + 1; }
    uint8_t* InlineBytes() { return reinterpret_cast<uint8_t*>(&m_word) + 1; }
    // Makes this text an inline one of `length` characters, at most InlineCapacity, to be
    // written through InlineBytes.
    void SetInline(size_t length) { m_word = (static_cast<uintptr_t>(length) << 1) | InlineTag; }
    Block* AsBlock() const { return reinterpret_cast<Block*>(m_word); }
    Block* BlockOrNull() const { return IsInline() ? nullptr : AsBlock(); }
    void SetBlock(Block* block) { m_word = reinterpret_cast<uintptr_t>(block); }

    uintptr_t m_word { 0 };
};

} // namespace xsdmill::dom
