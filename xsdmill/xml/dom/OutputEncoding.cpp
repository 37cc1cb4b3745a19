/*
 * Picks an encoder for an encoding name and turns UTF-16 text into that encoding's bytes on a
 * stream. UTF-8, UTF-16, Latin-1 and ASCII are handled by code here, and other names go to iconv.
 * A save calls Begin, then Encode for each piece of text, then End. The encoders keep scratch
 * buffers or conversion state between calls, so one instance serves one output at a time.
 */
#include "xsdmill/xml/dom/OutputEncoding.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/dom/EngineMessages.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

namespace xsdmill::dom {

namespace {

class Utf8Encoder final : public OutputEncoder {
public:
    bool CanEncode(char32_t) override { return true; }
    bool EncodesEverything() const override { return true; }
    bool IsUtf8() const override { return true; }
    // The writer produces UTF-8 itself (IsUtf8); this serves any other caller of the
    // interface.
    void Encode(const char16_t* text, size_t length, Stream& out) override
    {
        std::string bytes = Utf8FromWide(WideStringView(text, length));
        out.Write(bytes.data(), bytes.size());
    }
};

// Splits each UTF-16 unit into two bytes in the chosen order, whatever the byte order of the host.
// Surrogates pass through as ordinary units, so a pair may be split between two calls.
class Utf16Encoder final : public OutputEncoder {
public:
    Utf16Encoder(bool bigEndian, bool byteOrderMark)
        : m_bigEndian(bigEndian)
        , m_byteOrderMark(byteOrderMark)
    {
    }
    bool CanEncode(char32_t) override { return true; }
    bool EncodesEverything() const override { return true; }
    void Begin(Stream& out) override
    {
        if (m_byteOrderMark) {
            char16_t mark = 0xFEFF;
            // The mark goes through Encode to get the same byte order as the text: FF FE for
            // little-endian, FE FF for big-endian.
            Encode(&mark, 1, out);
        }
    }
    void Encode(const char16_t* text, size_t length, Stream& out) override
    {
        m_bytes.resize(length * 2);
        for (size_t i = 0; i < length; ++i) {
            auto high = static_cast<unsigned char>(text[i] >> 8);
            auto low = static_cast<unsigned char>(text[i] & 0xFF);
            // For "A" (0x0041) this stores 41 00 in little-endian order and 00 41 in big-endian.
            m_bytes[2 * i] = m_bigEndian ? high : low;
            m_bytes[2 * i + 1] = m_bigEndian ? low : high;
        }
        out.Write(m_bytes.data(), m_bytes.size());
    }

private:
    bool m_bigEndian;
    bool m_byteOrderMark;
    std::vector<unsigned char> m_bytes;
};

// Latin-1 and ASCII: one byte per character below the limit.
class SingleByteEncoder final : public OutputEncoder {
public:
    explicit SingleByteEncoder(char32_t limit)
        : m_limit(limit)
    {
    }
    bool CanEncode(char32_t character) override { return character < m_limit; }
    // Nothing is checked here: a unit above 0xFF would keep only its low byte, U+20AC becoming AC,
    // so callers must ask CanEncode first.
    void Encode(const char16_t* text, size_t length, Stream& out) override
    {
        m_bytes.resize(length);
        for (size_t i = 0; i < length; ++i)
            m_bytes[i] = static_cast<unsigned char>(text[i]);
        out.Write(m_bytes.data(), m_bytes.size());
    }

private:
    char32_t m_limit;
    std::vector<unsigned char> m_bytes;
};

// Any other encoding the C library's converter knows. The text of a save goes through one
// converter, whose shift state carries from one piece to the next; single characters are
// tried on another, so that asking about one never disturbs that state.
class IconvEncoder final : public OutputEncoder {
public:
    // Takes ownership of both descriptors, which must be open; the destructor closes them.
    IconvEncoder(iconv_t converter, iconv_t probe, WideString name)
        : m_converter(converter)
        , m_probe(probe)
        , m_name(std::move(name))
        , m_known(0x10000 * 2, false)
    {
    }
    ~IconvEncoder() override
    {
        iconv_close(m_converter);
        iconv_close(m_probe);
    }
    bool IsBuiltIn() const override { return false; }

    bool CanEncode(char32_t character) override
    {
        if (character < 0x80)
            return true;
        // Builds the surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives D83D and DE00.
        // These answers are not cached, as the table covers only characters below 0x10000.
        if (character >= 0x10000)
            return Tried(std::u16string(1, static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10))) + static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF)));
        // Two bits per character: whether it was tried, and whether it converts.
        size_t index = static_cast<size_t>(character) * 2;
        // U+20AC, for example, uses bits 0x4158 and 0x4159. A refusal is remembered too, so each
        // such character is tried at most once.
        if (!m_known[index]) {
            m_known[index] = true;
            m_known[index + 1] = Tried(std::u16string(1, static_cast<char16_t>(character)));
        }
        return m_known[index + 1];
    }

    // With no buffers given, iconv only returns to its initial shift state, dropping what an
    // earlier use left behind.
    void Begin(Stream&) override { iconv(m_converter, nullptr, nullptr, nullptr, nullptr); }

    // A piece must not end between the two halves of a surrogate pair: iconv reports the
    // incomplete input as an error, and this throws.
    void Encode(const char16_t* text, size_t length, Stream& out) override
    {
        if (!Convert(m_converter, text, length, &out))
            throw DOMException(Format(Messages::UnsupportedEncoding, m_name));
    }

    void End(Stream& out) override
    {
        char buffer[64];
        char* output = buffer;
        size_t outputLeft = sizeof buffer;
        // A null input with an output buffer makes iconv write the bytes that return to the
        // initial state, if the encoding needs them.
        if (iconv(m_converter, nullptr, nullptr, &output, &outputLeft) == static_cast<size_t>(-1))
            throw DOMException(Format(Messages::UnsupportedEncoding, m_name));
        if (output != buffer)
            out.Write(buffer, static_cast<size_t>(output - buffer));
    }

private:
    bool Tried(const std::u16string& text)
    {
        // Resetting first keeps the state left by the previous trial, possibly a failed one, out
        // of this answer.
        iconv(m_probe, nullptr, nullptr, nullptr, nullptr);
        return Convert(m_probe, text.data(), text.size(), nullptr);
    }

    // Converts the whole text, or returns false at the first input iconv refuses. Without a stream
    // the bytes are discarded and only the answer counts. With one, whatever converted before the
    // failure has already been written.
    static bool Convert(iconv_t converter, const char16_t* text, size_t length, Stream* out)
    {
        auto* input = const_cast<char*>(reinterpret_cast<const char*>(text));
        size_t inputLeft = length * 2;
        char buffer[4096];
        // iconv advances input and inputLeft itself, so when the buffer fills up the next round
        // goes on where this one stopped.
        while (inputLeft > 0) {
            char* output = buffer;
            size_t outputLeft = sizeof buffer;
            size_t result = iconv(converter, &input, &inputLeft, &output, &outputLeft);
            if (out && output != buffer)
                out->Write(buffer, static_cast<size_t>(output - buffer));
            if (result == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

    iconv_t m_converter;
    iconv_t m_probe;
    WideString m_name;
    std::vector<bool> m_known;
};

} // namespace

// Compares names without regard to ASCII case; an empty name means UTF-8. Plain UTF-16 is written
// little-endian with a mark, while the names that state a byte order get none.
std::unique_ptr<OutputEncoder> OutputEncoder::ForName(WideStringView encoding)
{
    auto is = [&](const char16_t* name) { return EqualsIgnoringAsciiCase(encoding, name); };
    if (encoding.empty() || is(u"UTF-8") || is(u"UTF8"))
        return std::make_unique<Utf8Encoder>();
    if (is(u"UTF-16") || is(u"UTF16") || is(u"UCS-2") || is(u"UNICODE"))
        return std::make_unique<Utf16Encoder>(false, true);
    if (is(u"UTF-16LE"))
        return std::make_unique<Utf16Encoder>(false, false);
    if (is(u"UTF-16BE"))
        return std::make_unique<Utf16Encoder>(true, false);
    if (is(u"ISO-8859-1") || is(u"ISO_8859-1") || is(u"LATIN1") || is(u"ISO-LATIN-1"))
        return std::make_unique<SingleByteEncoder>(0x100);
    if (is(u"US-ASCII") || is(u"ASCII"))
        return std::make_unique<SingleByteEncoder>(0x80);
    std::string name = Utf8FromWide(encoding);
    // Naming the byte order of the source keeps iconv from treating a leading U+FEFF as a mark to
    // consume.
    iconv_t converter = iconv_open(name.c_str(), "UTF-16LE");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw DOMException(Format(Messages::UnsupportedEncoding, encoding));
    iconv_t probe = iconv_open(name.c_str(), "UTF-16LE");
    if (probe == reinterpret_cast<iconv_t>(-1)) {
        // No encoder owns the first descriptor yet, so it must be closed here before throwing.
        iconv_close(converter);
        throw DOMException(Format(Messages::UnsupportedEncoding, encoding));
    }
    return std::make_unique<IconvEncoder>(converter, probe, WideString(encoding));
}

} // namespace xsdmill::dom
