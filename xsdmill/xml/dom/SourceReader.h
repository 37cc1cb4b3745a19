#pragma once

// The bytes a load reads, and the XML declaration found at their start.

#include "xsdmill/base/Stream.h"
#include "xsdmill/base/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace xsdmill::dom {

// Where the bytes come from. The first bytes are kept to find the XML declaration.
class InputReader {
public:
    virtual ~InputReader() = default;
    int Read(char* buffer, int length)
    {
        size_t count = ReadSome(buffer, static_cast<size_t>(length));
        if (m_head.size() < HeadSize)
            m_head.append(buffer, std::min(count, HeadSize - m_head.size()));
        m_bytesRead += count;
        return static_cast<int>(count);
    }
    const std::string& Head() const { return m_head; }
    uint64_t BytesRead() const { return m_bytesRead; }

protected:
    virtual size_t ReadSome(char* buffer, size_t length) = 0;

private:
    static constexpr size_t HeadSize = 1024;
    std::string m_head;
    uint64_t m_bytesRead { 0 };
};

class StreamReader final : public InputReader {
public:
    explicit StreamReader(Stream& stream)
        : m_stream(stream)
    {
    }

private:
    size_t ReadSome(char* buffer, size_t length) override { return m_stream.Read(buffer, length); }
    Stream& m_stream;
};

class MemoryReader final : public InputReader {
public:
    explicit MemoryReader(std::string bytes)
        : m_bytes(std::move(bytes))
    {
    }

private:
    size_t ReadSome(char* buffer, size_t length) override
    {
        size_t count = std::min(length, m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.data() + m_position, count);
        m_position += count;
        return count;
    }
    std::string m_bytes;
    size_t m_position { 0 };
};

// The XML declaration's pseudo-attributes as the source's first bytes write them, or false
// when they hold none. ASCII-compatible sources and UTF-16 in either byte order are read.
bool FindDeclaration(const std::string& head, WideString& data);
// The same from the start of the text libxml2 decoded, for a source in an encoding
// FindDeclaration does not read (UCS-4, EBCDIC): libxml2 switches those before it parses the
// declaration, so its buffer holds the whole declaration in UTF-8.
bool DecodedDeclaration(std::string_view decoded, WideString& data);

} // namespace xsdmill::dom
