/*
 * Converts text between UTF-8 or UTF-16 and a single word that is zero for empty text, holds a few
 * Latin-1 characters itself, or points to a block on the heap or in an arena. Assigning drops the
 * old content first, then tests whether one byte per character is enough, and only then picks
 * inline storage or a block. The block's header says where its memory came from, and giving it
 * back depends on that.
 */
#include "xsdmill/xml/dom/CompactText.h"

#include "xsdmill/xml/dom/NodeArena.h"
#include "xsdmill/xml/dom/UnitRuns.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xsdmill::dom {

namespace {

// How many of the leading bytes are ASCII, eight at a time: most parsed text is. The last
// word overlaps the one before it rather than going byte by byte.
size_t AsciiPrefixLength(const char* bytes, size_t size)
{
    size_t i = 0;
    uint64_t word;
    for (; i + 8 <= size; i += 8) {
        std::memcpy(&word, bytes + i, sizeof word);
        // This is the start of the word that holds the first non-ASCII byte, so it may fall up to
        // seven short of it. StoreUtf8 goes on byte by byte from there, which keeps its count
        // right.
        if (word & 0x8080808080808080u)
            return i;
    }
    if (i == size)
        return i;
    if (size >= 8) {
        // For 13 bytes the loop has covered 0 to 7 and this word covers 5 to 12. If it has a high
        // bit, the byte loop below starts at 8.
        std::memcpy(&word, bytes + size - 8, sizeof word);
        if (!(word & 0x8080808080808080u))
            return size;
    }
    while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

// Widens Latin-1 to UTF-16, sixteen characters a step where the processor has the vectors.
void Widen(const uint8_t* bytes, size_t length, char16_t* units)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        // The load must be an unaligned one, as inline characters start one byte into their word.
        // Interleaving with zero makes each byte the low half of a unit: 0x41 becomes 0x0041.
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#endif
    for (; i < length; ++i)
        units[i] = bytes[i];
}

} // namespace

inline CompactText::Block* CompactText::Block::Allocate(size_t length, bool is8Bit, NodeArena* arena)
{
    size_t size = Size(length, is8Bit);
    auto* block = static_cast<Block*>(arena ? arena->Allocate(size) : std::malloc(size));
    if (!block)
        throw std::bad_alloc();
    block->length = static_cast<uint32_t>(length);
    block->is8Bit = is8Bit;
    // Clear frees only blocks without this mark, and Release gives marked ones back with a size
    // worked out again from length and is8Bit, so the header must stay true to the allocation.
    block->inArena = arena != nullptr;
    return block;
}

CompactText& CompactText::operator=(CompactText&& other) noexcept
{
    if (this != &other) {
        Clear();
        m_word = other.m_word;
        other.m_word = 0;
    }
    return *this;
}

void CompactText::FreeFromHeap()
{
    std::free(AsBlock());
}

void CompactText::Release(NodeArena& arena)
{
    if (Block* block = BlockOrNull(); block && block->inArena) {
        arena.Deallocate(block, block->Size());
        // Zeroed so that Clear finds no block; a heap block skips this branch and is freed by
        // Clear instead.
        m_word = 0;
    }
    Clear();
}

// Copies go to the heap even from an arena text, so they may outlive that arena.
void CompactText::AssignFrom(const CompactText& other)
{
    Clear();
    Block* source = other.BlockOrNull();
    if (!source) {
        m_word = other.m_word;
        return;
    }
    size_t size = source->Size();
    auto* block = static_cast<Block*>(std::malloc(size));
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, source, size);
    // The copied header still carries the source's mark; left set, Clear would take this heap
    // block for an arena's and leak it.
    block->inArena = false;
    SetBlock(block);
}

CompactText CompactText::CopyOf(const CompactText& text, NodeArena& arena)
{
    CompactText copy;
    Block* source = text.BlockOrNull();
    if (!source) {
        copy.m_word = text.m_word;
        return copy;
    }
    Block* block = Block::Allocate(source->length, source->is8Bit, &arena);
    // Characters only: Allocate has written this block's own header, and the source may be on the
    // heap.
    std::memcpy(block + 1, source + 1, block->Size() - sizeof(Block));
    copy.SetBlock(block);
    return copy;
}

void CompactText::Assign(WideStringView text)
{
    // The old characters go before the new ones are read, so the text must not be a view of this
    // object's own.
    Clear();
    Store(text, nullptr);
}

void CompactText::Assign(WideStringView text, NodeArena& arena)
{
    Release(arena);
    Store(text, &arena);
}

void CompactText::Store(WideStringView text, NodeArena* arena)
{
    if (text.empty())
        return;
    // The count of leading units within Latin-1 equals the size only when every unit fits. On a
    // 64-bit machine seven such characters go inline and eight need a block.
    bool fits8 = LeadingUnitsBelow(AboveLatin1, text.data(), text.size()) == text.size();
    if (fits8 && text.size() <= InlineCapacity) {
        // Must come before the characters are written, as it overwrites the whole word.
        SetInline(text.size());
        NarrowUnits(text.data(), text.size(), InlineBytes());
        return;
    }
    Block* block = Block::Allocate(text.size(), fits8, arena);
    if (fits8)
        NarrowUnits(text.data(), text.size(), block->Bytes());
    else
        std::memcpy(block->Units(), text.data(), text.size() * 2);
    SetBlock(block);
}

void CompactText::StoreUtf8(std::string_view utf8, NodeArena* arena)
{
    if (utf8.empty())
        return;
    // Latin-1 holds the text when it is ASCII apart from two-byte sequences led by C2 or C3.
    bool fits8 = true;
    size_t characters = AsciiPrefixLength(utf8.data(), utf8.size());
    for (size_t i = characters; i < utf8.size(); ++i) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            ++characters;
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
            // Both bytes make one character. A lead byte that ends the text has nothing after it
            // and takes the UTF-16 path below.
            ++characters;
            ++i;
        } else {
            fits8 = false;
            break;
        }
    }
    if (fits8) {
        uint8_t* out;
        if (characters <= InlineCapacity) {
            SetInline(characters);
            out = InlineBytes();
        } else {
            Block* block = Block::Allocate(characters, true, arena);
            SetBlock(block);
            out = block->Bytes();
        }
        if (characters == utf8.size()) {
            std::memcpy(out, utf8.data(), characters);
            return;
        }
        // The bytes 63 61 66 C3 A9 give four characters: C3 leaves 3, shifted to C0, and A9 leaves
        // 29, together E9. Reading one byte ahead stays in bounds because the counting loop let no
        // lead byte through at the end.
        for (size_t i = 0; i < utf8.size(); ++i) {
            auto byte = static_cast<unsigned char>(utf8[i]);
            if (byte < 0x80) {
                *out++ = byte;
            } else {
                *out++ = static_cast<uint8_t>(((byte & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
                ++i;
            }
        }
        return;
    }
    WideString wide;
    // UTF-8 takes at least as many bytes as UTF-16 takes units, so this is room enough.
    wide.reserve(utf8.size());
    AppendWideFromUtf8(utf8, wide);
    Store(wide, arena);
}

WideString CompactText::ToWide() const
{
    if (!m_word)
        return {};
    if (!Is8Bit())
        return WideString(AsBlock()->Units(), AsBlock()->length);
    // Made at its size at once, without clearing it first: a short text, as most are, is
    // widened on the stack and copied in; a longer one cleared and widened in place.
    constexpr size_t StackUnits = 256;
    const uint8_t* bytes = Characters8();
    size_t length = Length();
    if (length <= StackUnits) {
        char16_t units[StackUnits];
        Widen(bytes, length, units);
        return WideString(units, length);
    }
    WideString out(length, u'\0');
    Widen(bytes, length, out.data());
    return out;
}

void CompactText::AppendTo(WideString& out) const
{
    if (!m_word)
        return;
    if (Is8Bit()) {
        const uint8_t* bytes = Characters8();
        size_t length = Length();
        size_t start = out.size();
        out.resize(start + length);
        Widen(bytes, length, out.data() + start);
    } else {
        out.append(AsBlock()->Units(), AsBlock()->length);
    }
}

bool CompactText::Equals(WideStringView text) const
{
    if (Length() != text.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (At(i) != text[i])
            return false;
    }
    return true;
}

bool CompactText::EqualsIgnoringAsciiCase(WideStringView text) const
{
    size_t length = Length();
    if (length != text.size())
        return false;
    if (!Is8Bit())
        return xsdmill::EqualsIgnoringAsciiCase(WideStringView(Characters16(), length), text);
    // Namespace names, mostly, and equal as they are: one pass without a branch per
    // character says so.
    const uint8_t* bytes = Characters8();
    char16_t difference = 0;
    for (size_t i = 0; i < length; ++i)
        difference |= static_cast<char16_t>(bytes[i] ^ text[i]);
    if (!difference)
        return true;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; };
    for (size_t i = 0; i < length; ++i) {
        // Only A to Z fold, so accented Latin-1 letters must match exactly.
        if (bytes[i] != text[i] && lower(bytes[i]) != lower(text[i]))
            return false;
    }
    return true;
}

bool CompactText::IsWhiteSpace() const
{
    for (size_t i = 0, n = Length(); i < n; ++i) {
        char16_t c = At(i);
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

} // namespace xsdmill::dom
