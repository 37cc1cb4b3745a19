/*
 * Serves blocks from chunks that double in size and gives the chunks back together, once the arena
 * is closed and nothing made in it is live. A scope makes an arena current for its thread,
 * allocation carves from that arena, and the header before each object leads Free back to it.
 * Close and the last Free share the deletion, whichever comes second.
 */
#include "xsdmill/xml/NodeObjectArena.h"

#include "xsdmill/base/HugePageChunk.h"

#include <algorithm>
#include <new>

namespace xsdmill {

constinit thread_local NodeObjectArena* t_currentNodeArena = nullptr;

namespace {

constexpr size_t LargestChunk = HugePageSize;

} // namespace

NodeAllocationScope::NodeAllocationScope(NodeObjectArena* arena)
    : m_previous(t_currentNodeArena)
{
    t_currentNodeArena = arena;
}

NodeAllocationScope::~NodeAllocationScope()
{
    // Scopes nest, so they must end in the reverse order of their making for the outer arena to
    // become current again.
    t_currentNodeArena = m_previous;
}

NodeObjectArena::~NodeObjectArena()
{
    for (const Chunk& chunk : m_chunks) {
        if (chunk.mapped)
            UnmapHugePageChunk(chunk.memory, chunk.size);
        else
            ::operator delete(chunk.memory);
    }
}

void NodeObjectArena::Close(NodeObjectArena* arena)
{
    if (!arena)
        return;
    arena->m_closed = true;
    // With objects still live the arena stays, and the Free that brings m_live to 0 finds m_closed
    // set and destroys it.
    if (arena->m_live == 0)
        delete arena;
}

void NodeObjectArena::BeginDocumentRelease(NodeObjectArena* arena)
{
    if (arena)
        arena->m_releasingDocument = true;
}

void NodeObjectArena::EndDocumentRelease(NodeObjectArena* arena)
{
    if (arena)
        arena->m_releasingDocument = false;
}

NodeObjectArena::FreeBlock*& NodeObjectArena::LargeFreeListOf(size_t size)
{
    auto sizeClass = std::find_if(m_sizes.begin(), m_sizes.end(), [size](const SizeClass& c) { return c.size == size; });
    if (sizeClass == m_sizes.end()) {
        m_sizes.push_back({ size, nullptr });
        sizeClass = m_sizes.end() - 1;
    }
    // The reference points into m_sizes, so it must be used before another new size makes the
    // vector grow.
    return sizeClass->free;
}

void* NodeObjectArena::CarveFromNewChunk(size_t size)
{
    // Chunks grow with the document, so that a small one stays small.
    size_t chunkSize = std::max(m_chunkSize, size);
    // With m_chunkSize starting at 64 KiB, the next chunk is 128 KiB, and so on up to
    // LargestChunk. A block larger than the current step gets a chunk of exactly its own size.
    m_chunkSize = std::min(m_chunkSize * 2, LargestChunk);
    // Once chunks are as large as a huge page, they are mapped as one: the objects of a large
    // document then cost a fault per chunk, not one per page.
    m_chunks.reserve(m_chunks.size() + 1);
    // A null mapping falls back on the heap, and the chunk records which it was, because the
    // destructor must return it the same way.
    void* mapped = chunkSize == LargestChunk ? MapHugePageChunk(chunkSize) : nullptr;
    m_chunks.push_back({ mapped ? mapped : ::operator new(chunkSize), chunkSize, mapped != nullptr });
    m_next = static_cast<char*>(m_chunks.back().memory);
    m_end = m_next + chunkSize;
    void* block = m_next;
    m_next += size;
    return block;
}

void* NodeObjectArena::AllocateOnHeap(size_t total)
{
    void* object = static_cast<char*>(::operator new(total)) + HeaderSize;
    // The null header is what tells Free to return this object to the heap.
    HeaderOf(object) = nullptr;
    return object;
}

void NodeObjectArena::FreeOnHeap(void* object)
{
    ::operator delete(static_cast<char*>(object) - HeaderSize);
}

void NodeObjectArena::Destroy(NodeObjectArena* arena)
{
    delete arena;
}

} // namespace xsdmill
