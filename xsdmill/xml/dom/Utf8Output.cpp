#include "xsdmill/xml/dom/Utf8Output.h"

#include "xsdmill/xml/dom/UnitRuns.h"

#include <algorithm>

namespace xsdmill::dom {

namespace {

bool IsLead(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsTrail(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

} // namespace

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
    if (static_cast<size_t>(m_end - m_at) < count)
        Spill();
}

void Utf8Output::LongAscii(const char* text, size_t length)
{
    if (m_pendingLead)
        EndPendingLead();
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
    char* out = Room(4);
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    m_at = out;
}

void Utf8Output::EndPendingLead()
{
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
    if (m_pendingLead && length > 0) {
        if (IsTrail(text[0])) {
            char32_t c = 0x10000 + ((static_cast<char32_t>(m_pendingLead) - 0xD800) << 10) + (text[0] - 0xDC00);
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
            if (IsLead(static_cast<char16_t>(c))) {
                if (i == length) {
                    m_pendingLead = static_cast<char16_t>(c);
                    m_end = m_at;
                    return;
                }
                if (IsTrail(text[i])) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
                } else {
                    c = 0xFFFD;
                }
            } else if (IsTrail(static_cast<char16_t>(c))) {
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
