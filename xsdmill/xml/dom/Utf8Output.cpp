/*
 * Encodes text to UTF-8 in a fixed buffer and hands it to the stream when room runs out. A lead
 * surrogate that ends one call is held back, and m_end is pulled down to m_at so that the inline
 * writes find no room and come here, where the lead is settled first. Finish must come last, as it
 * writes both a held lead and the buffered rest.
 */
#include "xsdmill/xml/dom/Utf8Output.h"

#include "xsdmill/base/Text.h"
#include "xsdmill/xml/dom/UnitRuns.h"

#include <algorithm>

namespace xsdmill::dom {

Utf8Output::Utf8Output(Stream& stream)
    : m_stream(stream)
    , m_buffer(new char[Capacity])
    , m_at(m_buffer.get())
    , m_end(m_buffer.get() + Capacity)
    , m_limit(m_end)
{
}

void Utf8Output::Spill()
{
    if (m_at == m_buffer.get())
        return;
    m_stream.Write(m_buffer.get(), static_cast<size_t>(m_at - m_buffer.get()));
    m_at = m_buffer.get();
}

void Utf8Output::MakeRoom(size_t count)
{
    if (m_pendingLead)
        EndPendingLead();
    // Measured only now, because ending the lead restores m_end and may itself use up room.
    if (static_cast<size_t>(m_end - m_at) < count)
        Spill();
}

void Utf8Output::LongAscii(const char* text, size_t length)
{
    if (m_pendingLead)
        EndPendingLead();
    // Fills the buffer to its end before each spill, so text longer than the buffer goes out in
    // several writes; an exact fit stays buffered.
    while (length > 0) {
        size_t count = std::min(length, static_cast<size_t>(m_end - m_at));
        std::memcpy(m_at, text, count);
        m_at += count;
        text += count;
        length -= count;
        if (length > 0)
            Spill();
    }
}

void Utf8Output::Encode(char32_t c)
{
    // Four bytes is the longest UTF-8 sequence.
    m_at = EncodeUtf8(c, Room(4));
}

void Utf8Output::EndPendingLead()
{
    // The lead is cleared and m_end restored before encoding, or Room would see a full buffer and
    // spill needlessly.
    m_pendingLead = 0;
    m_end = m_limit;
    Encode(0xFFFD);
}

void Utf8Output::Latin1(const uint8_t* text, size_t length)
{
    if (m_pendingLead)
        EndPendingLead();
    for (size_t i = 0; i < length; ++i)
        Encode(text[i]);
}

void Utf8Output::Units(const char16_t* text, size_t length)
{
    size_t i = 0;
    // An empty call leaves the lead waiting.
    if (m_pendingLead && length > 0) {
        if (IsTrailSurrogate(text[0])) {
            // D83D held from the last call and DE00 here give U+1F600, written as F0 9F 98 80.
            char32_t c = CombinedSurrogates(m_pendingLead, text[0]);
            m_pendingLead = 0;
            m_end = m_limit;
            Encode(c);
            i = 1;
        } else {
            EndPendingLead();
        }
    }
    while (i < length) {
        size_t ascii = LeadingUnitsBelow(AboveAscii, text + i, length - i);
        while (ascii > 0) {
            size_t count = std::min(ascii, static_cast<size_t>(m_end - m_at));
            if (count == 0) {
                Spill();
                continue;
            }
            NarrowUnits(text + i, count, reinterpret_cast<unsigned char*>(m_at));
            m_at += count;
            i += count;
            ascii -= count;
        }
        // Up to the next ASCII unit, one character at a time.
        while (i < length && text[i] >= 0x80) {
            char32_t c = text[i++];
            if (IsLeadSurrogate(c)) {
                if (i == length) {
                    m_pendingLead = static_cast<char16_t>(c);
                    m_end = m_at;
                    return;
                }
                if (IsTrailSurrogate(text[i])) {
                    c = CombinedSurrogates(c, text[i++]);
                } else {
                    // The unit after the lone lead is not consumed; the loops take it next.
                    c = 0xFFFD;
                }
            } else if (IsTrailSurrogate(c)) {
                c = 0xFFFD;
            }
            Encode(c);
        }
    }
}

void Utf8Output::Finish()
{
    if (m_pendingLead)
        EndPendingLead();
    Spill();
}

} // namespace xsdmill::dom
