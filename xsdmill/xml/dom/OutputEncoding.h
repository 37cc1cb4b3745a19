#pragma once

// Turns UTF-16 text into the bytes of an output encoding.

#include "xsdmill/base/Stream.h"
#include "xsdmill/base/Text.h"

#include <memory>

namespace xsdmill::dom {

class OutputEncoder {
public:
    virtual ~OutputEncoder() = default;
    // Whether the encoding holds the character (a lone surrogate half counts as held when
    // the encoding is a Unicode one).
    virtual bool CanEncode(char32_t character) = 0;
    // Writes the text; every character in it must be encodable.
    virtual void Encode(const char16_t* text, size_t length, Stream& out) = 0;
    // The byte-order mark or other prefix the encoding starts with.
    virtual void Begin(Stream&) { }
    // What ends the bytes: the return to the initial shift state of a stateful encoding. The
    // text of one save is encoded in as many pieces as the writer likes between the two.
    virtual void End(Stream&) { }
    // Whether the encoding is one of those the engine always reads back; others must be tried.
    virtual bool IsBuiltIn() const { return true; }
    // Whether CanEncode holds for every character, so that a writer need not ask.
    virtual bool EncodesEverything() const { return false; }
    // Whether the bytes are UTF-8, which a writer may produce itself.
    virtual bool IsUtf8() const { return false; }

    // Throws DOMException naming the encoding when it cannot be written.
    static std::unique_ptr<OutputEncoder> ForName(WideStringView encoding);
};

} // namespace xsdmill::dom
