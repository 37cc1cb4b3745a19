#include "xsdmill/xml/dom/NodeArena.h"

#include "xsdmill/base/HugePageChunk.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace xsdmill::dom {

NodeArena::~NodeArena()
{
    while (LargeBlock* block = m_large) {
        m_large = block->next;
        std::free(block);
    }
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        if (m_chunkSizes[i] >= HugeChunk)
            UnmapHugePageChunk(m_chunks[i], m_chunkSizes[i]);
        else
            std::free(m_chunks[i]);
    }
}

void* NodeArena::AllocateSlow(size_t size)
{
    if (size > LargestPooled) {
        auto* block = static_cast<LargeBlock*>(std::malloc(sizeof(LargeBlock) + size));
        if (!block)
            throw std::bad_alloc();
        block->maker = this;
        block->previous = nullptr;
        block->next = m_large;
        if (m_large)
            m_large->previous = block;
        m_large = block;
        return block + 1;
    }
    // Chunks grow with the document. Large ones are aligned for huge pages, which spare a big
    // document tens of thousands of page faults; past the first few, chunks grow fourfold, so
    // that a document that outgrows them reaches huge pages soon, with few pages faulted one
    // by one before.
    if (m_chunkSize < HugeChunk && m_chunks.size() >= 4)
        m_chunkSize = std::min(m_chunkSize * 4, HugeChunk);
    char* chunk = m_chunkSize >= HugeChunk ? static_cast<char*>(MapHugePageChunk(m_chunkSize)) : static_cast<char*>(std::malloc(m_chunkSize));
    if (!chunk)
        throw std::bad_alloc();
    m_chunks.reserve(m_chunks.size() + 1);
    m_chunkSizes.reserve(m_chunks.size() + 1);
    m_chunks.push_back(chunk);
    m_chunkSizes.push_back(m_chunkSize);
    m_next = chunk + size;
    m_end = chunk + m_chunkSize;
    return chunk;
}

void NodeArena::DeallocateLarge(void* memory)
{
    LargeBlock* block = static_cast<LargeBlock*>(memory) - 1;
    if (block->previous)
        block->previous->next = block->next;
    else
        block->maker->m_large = block->next;
    if (block->next)
        block->next->previous = block->previous;
    std::free(block);
}

} // namespace xsdmill::dom
