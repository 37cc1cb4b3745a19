#pragma once

// The memory of a document's nodes: carved from large chunks, recycled through a free list
// per size, and released all at once when the last document that may hold such memory goes.
// Nodes that move to another document keep their memory; that document then holds the arena.

#include "xsdmill/base/Interface.h"

#include <cstddef>
#include <vector>

namespace xsdmill::dom {

class NodeArena final : public RefCounted {
public:
    NodeArena() = default;
    ~NodeArena() override;

    // The common cases inline: a block from the free list of its size, or carved from the
    // current chunk.
    void* Allocate(size_t size)
    {
        size = Rounded(size);
        if (size <= LargestPooled) {
            if (FreeBlock* block = m_free[size / Granule]) {
                m_free[size / Granule] = block->next;
                return block;
            }
            if (static_cast<size_t>(m_end - m_next) >= size) {
                void* memory = m_next;
                m_next += size;
                return memory;
            }
        }
        return AllocateSlow(size);
    }
    void Deallocate(void* memory, size_t size)
    {
        size = Rounded(size);
        if (size > LargestPooled) {
            DeallocateLarge(memory);
            return;
        }
        auto* block = static_cast<FreeBlock*>(memory);
        block->next = m_free[size / Granule];
        m_free[size / Granule] = block;
    }

private:
    void* AllocateSlow(size_t size);
    static void DeallocateLarge(void* memory);

    static constexpr size_t Granule = 8;
    static constexpr size_t LargestPooled = 512;
    static constexpr size_t HugePage = 2 * 1024 * 1024;
    static constexpr size_t HugeChunk = 4 * 1024 * 1024;
    static size_t Rounded(size_t size) { return (size + Granule - 1) & ~(Granule - 1); }

    struct FreeBlock {
        FreeBlock* next;
    };
    // A block too large for the pools, linked into the arena that made it so that the arena
    // frees what its holders do not give back (a text dropped rather than released goes with
    // the arena). A node that moved to another document gives its block back through that
    // document's arena, hence the link to the maker.
    struct alignas(16) LargeBlock {
        NodeArena* maker;
        LargeBlock* previous;
        LargeBlock* next;
    };

    std::vector<char*> m_chunks;
    std::vector<size_t> m_chunkSizes;
    char* m_next { nullptr };
    char* m_end { nullptr };
    size_t m_chunkSize { 16 * 1024 };
    LargeBlock* m_large { nullptr };
    FreeBlock* m_free[LargestPooled / Granule + 1] {};
};

} // namespace xsdmill::dom
