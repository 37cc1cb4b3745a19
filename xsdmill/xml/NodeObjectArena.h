#pragma once

// Where the node objects and node lists of a document live. A large document has millions of
// them, made in one walk and freed in one release: carving them from large chunks, and taking
// freed ones back for the next objects of the same size, costs a fraction of the general heap
// and keeps its free lists short. The chunks go back all at once when the document has gone
// and the last object made in them is freed, so node objects held beyond their document stay
// valid. Each object carries, just before it, the arena it came from (none for objects made
// outside a document's scope, which come from the general heap).
//
// Objects of one arena are made and freed on one thread at a time, as the document layer is
// used.

#include <cstddef>
#include <vector>

namespace xsdmill {

class NodeObjectArena {
public:
    NodeObjectArena() = default;
    NodeObjectArena(const NodeObjectArena&) = delete;
    NodeObjectArena& operator=(const NodeObjectArena&) = delete;

    // The document lets go of its arena: it goes now, or with the last object made in it.
    static void Close(NodeObjectArena* arena);

    // Said by the document while it lets go of its nodes as it goes: the blocks freed then are
    // not kept for reuse (the arena goes with the last of them, or carves the few objects made
    // afterwards afresh), and the nodes do not drop the caches that a walk going on would want
    // dropped (IsReleasingDocument).
    static void BeginDocumentRelease(NodeObjectArena* arena);
    static void EndDocumentRelease(NodeObjectArena* arena);
    // Whether the object comes from an arena whose document is letting go of its nodes.
    static bool IsReleasingDocument(const void* object)
    {
        NodeObjectArena* arena = HeaderOf(const_cast<void*>(object));
        return arena && arena->m_releasingDocument;
    }

    // Memory for an object of `size` bytes from the arena of the current scope (or the heap).
    // Inline, as they run for every node object and list.
    static void* Allocate(size_t size);
    static void Free(void* object, size_t size);

private:
    // Every object is preceded by the arena it came from. The node classes need no more than
    // pointer alignment, which blocks of whole pointers keep.
    static constexpr size_t HeaderSize = sizeof(void*);
    static constexpr size_t Granule = sizeof(void*);
    static size_t BlockSize(size_t size) { return HeaderSize + (size + Granule - 1) / Granule * Granule; }
    static NodeObjectArena*& HeaderOf(void* object) { return *reinterpret_cast<NodeObjectArena**>(static_cast<char*>(object) - HeaderSize); }
    static NodeObjectArena* Current();

    ~NodeObjectArena();
    void* Carve(size_t size);
    void Give(void* block, size_t size);
    // The rare paths of Allocate and Free, kept out of line so that the common ones stay short.
    [[gnu::noinline]] void* CarveFromNewChunk(size_t size);
    [[gnu::noinline]] static void* AllocateOnHeap(size_t total);
    [[gnu::noinline]] static void FreeOnHeap(void* object);
    [[gnu::noinline]] static void Destroy(NodeObjectArena* arena);

    struct FreeBlock {
        FreeBlock* next;
    };
    struct SizeClass {
        size_t size;
        FreeBlock* free;
    };
    // The blocks freed for reuse: small sizes by their number of words, others by search.
    FreeBlock*& FreeListOf(size_t size)
    {
        return size / sizeof(void*) < SmallSizes ? m_smallFree[size / sizeof(void*)] : LargeFreeListOf(size);
    }
    FreeBlock*& LargeFreeListOf(size_t size);
    static constexpr size_t SmallSizes = 64;
    FreeBlock* m_smallFree[SmallSizes] {};

    struct Chunk {
        void* memory;
        size_t size;
        // Mapped in huge pages rather than taken from the heap.
        bool mapped;
    };
    std::vector<Chunk> m_chunks;
    char* m_next { nullptr };
    char* m_end { nullptr };
    size_t m_chunkSize { 64 * 1024 };
    std::vector<SizeClass> m_sizes;
    size_t m_live { 0 };
    bool m_closed { false };
    bool m_releasingDocument { false };

    friend class NodeAllocationScope;
};

// The arena of the current scope. Read and written for every object made: the static model
// keeps that to one instruction where the toolchain has it.
#if defined(__GNUC__) && !defined(_WIN32)
__attribute__((tls_model("initial-exec")))
#endif
extern constinit thread_local NodeObjectArena* t_currentNodeArena;

inline NodeObjectArena* NodeObjectArena::Current()
{
    return t_currentNodeArena;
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

inline void NodeObjectArena::Give(void* block, size_t size)
{
    FreeBlock*& free = FreeListOf(size);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free;
    free = freed;
}

inline void* NodeObjectArena::Allocate(size_t size)
{
    size_t total = BlockSize(size);
    NodeObjectArena* arena = Current();
    if (!arena)
        return AllocateOnHeap(total);
    char* block = static_cast<char*>(arena->Carve(total));
    ++arena->m_live;
    void* object = block + HeaderSize;
    HeaderOf(object) = arena;
    return object;
}

inline void NodeObjectArena::Free(void* object, size_t size)
{
    if (!object)
        return;
    NodeObjectArena* arena = HeaderOf(object);
    if (!arena) {
        FreeOnHeap(object);
        return;
    }
    if (!arena->m_releasingDocument)
        arena->Give(static_cast<char*>(object) - HeaderSize, BlockSize(size));
    if (--arena->m_live == 0 && arena->m_closed)
        Destroy(arena);
}

// Makes `arena` the one new node objects and lists come from, for the scope's lifetime.
class NodeAllocationScope {
public:
    explicit NodeAllocationScope(NodeObjectArena* arena);
    ~NodeAllocationScope();
    NodeAllocationScope(const NodeAllocationScope&) = delete;
    NodeAllocationScope& operator=(const NodeAllocationScope&) = delete;

private:
    NodeObjectArena* m_previous;
};

} // namespace xsdmill
