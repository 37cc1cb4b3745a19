#pragma once

// The bytes of a save in UTF-8, written straight into a buffer that goes to the stream in one
// write each time it fills: the writer's markup and runs of ASCII are copied, other characters
// encoded as they come.

#include "xsdmill/base/Stream.h"
#include "xsdmill/xml/dom/PlainRuns.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace xsdmill::dom {

class Utf8Output {
public:
    explicit Utf8Output(Stream& stream);
    Utf8Output(const Utf8Output&) = delete;
    Utf8Output& operator=(const Utf8Output&) = delete;

    // Characters below 0x80, copied as they are.
    void Ascii(const char* text, size_t length)
    {
        if (length <= static_cast<size_t>(m_end - m_at)) [[likely]] {
            std::memcpy(m_at, text, length);
            m_at += length;
            return;
        }
        LongAscii(text, length);
    }
    void Ascii(const uint8_t* text, size_t length) { Ascii(reinterpret_cast<const char*>(text), length); }
    // ASCII after which at least sixteen more bytes may be read: a short text goes in one
    // block.
    void AsciiBeforePadding(const char* text, size_t length)
    {
        if (length <= 16 && m_end - m_at >= 16) [[likely]] {
            std::memcpy(m_at, text, 16);
            m_at += length;
            return;
        }
        Ascii(text, length);
    }
    void Ascii(char c)
    {
        if (m_at == m_end) [[unlikely]]
            MakeRoom(1);
        *m_at++ = c;
    }
    // Copies the leading characters of Latin-1 character data that stand for themselves;
    // answers how many. The text is read and copied a block at a time, and the copy ends at
    // the first character that is not plain.
    [[gnu::always_inline]] size_t PlainLatin1(const uint8_t* text, size_t length, bool inAttribute)
    {
#if defined(__SSE2__)
        size_t done = 0;
        for (;;) {
            size_t left = length - done;
            if (left == 0)
                return done;
            if (m_end - m_at < 16) [[unlikely]]
                MakeRoom(16);
            __m128i block = left >= 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + done)) : TailBlock(text + done, left);
            // The buffer always has room for a block beyond what is kept of it.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_at), block);
            unsigned stops = StopBytesAmong(block, inAttribute);
            if (left < 16)
                stops |= 1u << left;
            if (stops) {
                auto plain = static_cast<size_t>(__builtin_ctz(stops));
                m_at += plain;
                return done + plain;
            }
            m_at += 16;
            done += 16;
        }
#else
        size_t plain = LeadingPlainBytes(text, length, inAttribute);
        Ascii(text, plain);
        return plain;
#endif
    }
    // Latin-1 characters, two bytes each from 0x80 on.
    void Latin1(const uint8_t* text, size_t length);
    // UTF-16 text. A surrogate pair is one character even when its halves come in two calls
    // one after the other; a half without its partner is written as U+FFFD.
    void Units(const char16_t* text, size_t length);
    // Writes what is left; the output is whole only after this.
    void Finish();

private:
    static constexpr size_t Capacity = 1 << 17;

    void Spill();
    // Room for `count` bytes after a pending lead surrogate is written.
    void MakeRoom(size_t count);
    void LongAscii(const char* text, size_t length);
    void EndPendingLead();
    // Room for `count` bytes, count at most Capacity.
    char* Room(size_t count)
    {
        if (static_cast<size_t>(m_end - m_at) < count) [[unlikely]]
            Spill();
        return m_at;
    }
    void Encode(char32_t c);

    Stream& m_stream;
    std::unique_ptr<char[]> m_buffer;
    char* m_at;
    // Where the room ends for the writes that copy: at m_at while a lead surrogate is pending,
    // so that every write but that of units takes the way that writes it first.
    char* m_end;
    char* m_limit;
    // A lead surrogate at the end of the last units written, waiting for its trail.
    char16_t m_pendingLead { 0 };
};

} // namespace xsdmill::dom
