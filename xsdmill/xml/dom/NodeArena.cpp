#include "xsdmill/xml/dom/NodeArena.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace xsdmill::dom {

namespace {

// A chunk aligned to a huge page, mapped directly so that no memory is spent on alignment.
char* MapHugeChunk(size_t size, size_t alignment)
{
    size_t reserved = size + alignment;
    void* mapping = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<uintptr_t>(mapping);
    uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
    if (aligned > start)
        munmap(mapping, aligned - start);
    uintptr_t end = start + reserved;
    if (end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<char*>(aligned);
}

} // namespace

NodeArena::~NodeArena()
{
    while (LargeBlock* block = m_large) {
        m_large = block->next;
        std::free(block);
    }
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        if (m_chunkSizes[i] >= HugeChunk)
            munmap(m_chunks[i], m_chunkSizes[i]);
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
    // document tens of thousands of page faults.
    if (m_chunkSize < HugeChunk && m_chunks.size() >= 4)
        m_chunkSize *= 2;
    char* chunk = m_chunkSize >= HugeChunk ? MapHugeChunk(m_chunkSize, HugePage) : static_cast<char*>(std::malloc(m_chunkSize));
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
