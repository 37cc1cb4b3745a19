#include "xsdmill/base/HugePageChunk.h"

#include <cstdint>

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace xsdmill {

#ifdef _WIN32

// Large pages there need a privilege that processes do not have by default.
void* MapHugePageChunk(size_t)
{
    return nullptr;
}

void UnmapHugePageChunk(void*, size_t) { }

#else

void* MapHugePageChunk(size_t size)
{
    // Mapped with room to align, and the rest given back, so that no memory goes to alignment.
    size_t reserved = size + HugePageSize;
    void* mapping = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<uintptr_t>(mapping);
    uintptr_t aligned = (start + HugePageSize - 1) & ~(HugePageSize - 1);
    if (aligned > start)
        munmap(mapping, aligned - start);
    uintptr_t end = start + reserved;
    if (end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void UnmapHugePageChunk(void* chunk, size_t size)
{
    munmap(chunk, size);
}

#endif

} // namespace xsdmill
