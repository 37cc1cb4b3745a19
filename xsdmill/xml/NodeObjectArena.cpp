#include "xsdmill/xml/NodeObjectArena.h"

#include <algorithm>
#include <new>

namespace xsdmill {

namespace {

// Read and written for every object made: the static model keeps that to one instruction where
// the toolchain has it.
#if defined(__GNUC__) && !defined(_WIN32)
__attribute__((tls_model("initial-exec")))
#endif
thread_local NodeObjectArena* t_currentArena = nullptr;

// Every object is preceded by the arena it came from. The node classes need no more than
// pointer alignment, which blocks of whole pointers keep.
constexpr size_t HeaderSize = sizeof(void*);
constexpr size_t Granule = sizeof(void*);
constexpr size_t LargestChunk = 2 * 1024 * 1024;

size_t RoundUp(size_t size)
{
    return (size + Granule - 1) / Granule * Granule;
}

NodeObjectArena*& HeaderOf(void* object)
{
    return *reinterpret_cast<NodeObjectArena**>(static_cast<char*>(object) - sizeof(NodeObjectArena*));
}

} // namespace

NodeAllocationScope::NodeAllocationScope(NodeObjectArena* arena)
    : m_previous(t_currentArena)
{
    t_currentArena = arena;
}

NodeAllocationScope::~NodeAllocationScope()
{
    t_currentArena = m_previous;
}

NodeObjectArena::~NodeObjectArena()
{
    for (void* chunk : m_chunks)
        ::operator delete(chunk);
}

void NodeObjectArena::Close(NodeObjectArena* arena)
{
    if (!arena)
        return;
    arena->m_closed = true;
    if (arena->m_live == 0)
        delete arena;
}

NodeObjectArena::FreeBlock*& NodeObjectArena::LargeFreeListOf(size_t size)
{
    auto sizeClass = std::find_if(m_sizes.begin(), m_sizes.end(), [size](const SizeClass& c) { return c.size == size; });
    if (sizeClass == m_sizes.end()) {
        m_sizes.push_back({ size, nullptr });
        sizeClass = m_sizes.end() - 1;
    }
    return sizeClass->free;
}

inline void* NodeObjectArena::Carve(size_t size)
{
    // Most blocks come from a free list or the current chunk: that path stays short, and
    // the rest out of line.
    FreeBlock*& free = FreeListOf(size);
    if (FreeBlock* block = free) {
        free = block->next;
        return block;
    }
    if (static_cast<size_t>(m_end - m_next) < size)
        return CarveFromNewChunk(size);
    void* block = m_next;
    m_next += size;
    return block;
}

void* NodeObjectArena::CarveFromNewChunk(size_t size)
{
    // Chunks grow with the document, so that a small one stays small.
    size_t chunkSize = std::max(m_chunkSize, size);
    m_chunkSize = std::min(m_chunkSize * 2, LargestChunk);
    m_chunks.push_back(::operator new(chunkSize));
    m_next = static_cast<char*>(m_chunks.back());
    m_end = m_next + chunkSize;
    void* block = m_next;
    m_next += size;
    return block;
}

inline void NodeObjectArena::Give(void* block, size_t size)
{
    FreeBlock*& free = FreeListOf(size);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free;
    free = freed;
}

void* NodeObjectArena::Allocate(size_t size)
{
    size_t total = HeaderSize + RoundUp(size);
    NodeObjectArena* arena = t_currentArena;
    if (!arena)
        return AllocateOnHeap(total);
    char* block = static_cast<char*>(arena->Carve(total));
    ++arena->m_live;
    void* object = block + HeaderSize;
    HeaderOf(object) = arena;
    return object;
}

void* NodeObjectArena::AllocateOnHeap(size_t total)
{
    void* object = static_cast<char*>(::operator new(total)) + HeaderSize;
    HeaderOf(object) = nullptr;
    return object;
}

void NodeObjectArena::Free(void* object, size_t size)
{
    if (!object)
        return;
    NodeObjectArena* arena = HeaderOf(object);
    char* block = static_cast<char*>(object) - HeaderSize;
    if (!arena) {
        ::operator delete(block);
        return;
    }
    arena->Give(block, HeaderSize + RoundUp(size));
    if (--arena->m_live == 0 && arena->m_closed)
        Destroy(arena);
}

void NodeObjectArena::Destroy(NodeObjectArena* arena)
{
    delete arena;
}

} // namespace xsdmill
