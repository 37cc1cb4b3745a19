#pragma once

// How far a text runs before the first character the writer cannot copy as it is: a markup
// character ('&', '<', '>'), in an attribute value also the quote and the white space a reader
// would turn into spaces, and any character outside ASCII, which the output encoding decides
// about. Most of a document's text is such a run, so it is scanned sixteen bytes or eight units
// a step where the processor has the vectors.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xsdmill::dom {

namespace plain_runs {

constexpr bool IsStop(unsigned c, bool inAttribute)
{
    return c >= 0x80 || c == '&' || c == '<' || c == '>' || (inAttribute && (c == '"' || c == '\t' || c == '\n' || c == '\r'));
}

template<typename Unit>
inline size_t LeadingPlainScalar(const Unit* text, size_t length, bool inAttribute)
{
    size_t i = 0;
    while (i < length && !IsStop(text[i], inAttribute))
        ++i;
    return i;
}

#if defined(__SSE2__)
// The stop characters among sixteen bytes (or eight units, two bits each), as a bit mask.
// '<' and '>' differ only in the bit of value 2: one comparison finds both.
[[gnu::always_inline]] inline unsigned StopsAmong(__m128i block, __m128i high, bool inAttribute, bool wide)
{
    auto equal = [wide](__m128i a, int c) {
        return wide ? _mm_cmpeq_epi16(a, _mm_set1_epi16(static_cast<short>(c))) : _mm_cmpeq_epi8(a, _mm_set1_epi8(static_cast<char>(c)));
    };
    __m128i stops = _mm_or_si128(high, _mm_or_si128(equal(block, '&'), equal(_mm_or_si128(block, wide ? _mm_set1_epi16(2) : _mm_set1_epi8(2)), '>')));
    if (inAttribute) {
        stops = _mm_or_si128(stops, _mm_or_si128(equal(block, '"'), equal(block, '\t')));
        stops = _mm_or_si128(stops, _mm_or_si128(equal(block, '\n'), equal(block, '\r')));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(stops));
}
#endif

} // namespace plain_runs

#if defined(__SSE2__)
// The stop characters among sixteen bytes, one bit each.
[[gnu::always_inline]] inline unsigned StopBytesAmong(__m128i block, bool inAttribute)
{
    // A byte from 0x80 on has its sign bit set, which the mask takes as it is.
    return plain_runs::StopsAmong(block, _mm_cmplt_epi8(block, _mm_setzero_si128()), inAttribute, false);
}

// The last bytes of a text, fewer than sixteen, as a block read from a copy: the text may end
// where nothing may be read. The bytes after it are zero, which is no stop.
[[gnu::always_inline]] inline __m128i TailBlock(const uint8_t* text, size_t length)
{
    alignas(16) uint8_t tail[16] = {};
    // In two pieces that may overlap, each of a fixed size, which the compiler copies in a
    // move or two where a call would cost more than the scan.
    if (length >= 8) {
        std::memcpy(tail, text, 8);
        std::memcpy(tail + length - 8, text + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(tail, text, 4);
        std::memcpy(tail + length - 4, text + length - 4, 4);
    } else if (length > 0) {
        tail[0] = text[0];
        tail[length / 2] = text[length / 2];
        tail[length - 1] = text[length - 1];
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
}
#endif

// The number of leading bytes that stand for themselves.
[[gnu::always_inline]] inline size_t LeadingPlainBytes(const uint8_t* text, size_t length, bool inAttribute)
{
#if defined(__SSE2__)
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        if (unsigned stops = StopBytesAmong(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), inAttribute))
            return i + static_cast<size_t>(__builtin_ctz(stops));
    }
    if (i == length)
        return i;
    unsigned stops = StopBytesAmong(TailBlock(text + i, length - i), inAttribute) | 1u << (length - i);
    return i + static_cast<size_t>(__builtin_ctz(stops));
#else
    return plain_runs::LeadingPlainScalar(text, length, inAttribute);
#endif
}

// The number of leading UTF-16 units that stand for themselves.
[[gnu::always_inline]] inline size_t LeadingPlainUnits(const char16_t* text, size_t length, bool inAttribute)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= length; i += 8) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(block, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
        __m128i high = _mm_xor_si128(ascii, _mm_set1_epi16(-1));
        if (unsigned stops = plain_runs::StopsAmong(block, high, inAttribute, true))
            return i + static_cast<size_t>(__builtin_ctz(stops)) / 2;
    }
#endif
    return i + plain_runs::LeadingPlainScalar(text + i, length - i, inAttribute);
}

} // namespace xsdmill::dom
