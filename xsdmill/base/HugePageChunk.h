#pragma once

// Memory for the chunks of a large arena, aligned to a huge page and marked for huge pages where
// the system backs memory with them on request. A document of tens of megabytes then costs the
// kernel one fault per two megabytes instead of one per four kilobytes.

#include <cstddef>

namespace xsdmill {

inline constexpr size_t HugePageSize = 2 * 1024 * 1024;

// `size` bytes aligned to HugePageSize, or null where such memory cannot be had (the caller
// then takes it from the heap).
void* MapHugePageChunk(size_t size);
void UnmapHugePageChunk(void* chunk, size_t size);

} // namespace xsdmill
