#pragma once

// Scanning and narrowing runs of UTF-16 units that fit in one byte, for the text store
// (Latin-1) and the writer (ASCII): most text of a document is such a run, and a word or a
// vector at a time is several times faster than a unit at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xsdmill::dom {

inline constexpr char16_t AboveLatin1 = 0xFF00;
inline constexpr char16_t AboveAscii = 0xFF80;

// How many of the leading units have none of the `above` bits, four at a time.
inline size_t LeadingUnitsBelow(char16_t above, const char16_t* units, size_t length)
{
    const uint64_t mask = uint64_t(above) * 0x0001000100010001u;
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        uint64_t word;
        std::memcpy(&word, units + i, sizeof word);
        if (word & mask)
            break;
    }
    while (i < length && !(units[i] & above))
        ++i;
    return i;
}

// Narrows units that are all Latin-1, sixteen a step where the processor has the vectors.
inline void NarrowUnits(const char16_t* units, size_t length, unsigned char* bytes)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= length; i += 16) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(units[i]);
}

} // namespace xsdmill::dom
