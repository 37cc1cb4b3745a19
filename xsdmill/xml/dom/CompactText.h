#pragma once

// Text stored as compactly as its characters allow: one byte per character when every
// character is in Latin-1, two otherwise. Node data and attribute values are held this way;
// the interfaces see UTF-16.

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

    // UTF-8 text as the parser delivers it. With an arena the characters are stored there and
    // live as long as the arena, whatever happens to this text later.
    static CompactText FromUtf8(std::string_view utf8, NodeArena* arena = nullptr);

    void Assign(WideStringView text);
    void Clear();

    bool IsEmpty() const { return !m_block; }
    size_t Length() const;
    bool Is8Bit() const;
    const uint8_t* Characters8() const;
    const char16_t* Characters16() const;
    char16_t At(size_t index) const;

    WideString ToWide() const;
    void AppendTo(WideString& out) const;
    bool Equals(WideStringView text) const;
    // Only spaces, tabs, carriage returns and line feeds (or nothing).
    bool IsWhiteSpace() const;

private:
    struct Block;
    void AssignFrom(const CompactText& other);

    Block* m_block { nullptr };
};

} // namespace xsdmill::dom
