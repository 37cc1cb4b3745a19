#pragma once

#include "xsdmill/base/Text.h"

#include <utility>
#include <variant>

namespace xsdmill {

// A value of an attribute or a node: Null, a boolean, an integer or a text.
class Variant {
public:
    enum class Kind { Null, Boolean, Integer, Text };

    Variant() = default;
    Variant(std::nullptr_t) { }
    Variant(bool value)
        : m_value(value)
    {
    }
    Variant(int value)
        : m_value(static_cast<long long>(value))
    {
    }
    Variant(long long value)
        : m_value(value)
    {
    }
    // A text handed over is moved in once.
    Variant(WideString&& text)
        : m_value(std::move(text))
    {
    }
    Variant(const WideString& text)
        : m_value(text)
    {
    }
    Variant(WideStringView text)
        : m_value(WideString(text))
    {
    }
    Variant(const char16_t* text)
        : m_value(WideString(text))
    {
    }

    static Variant Null() { return Variant(); }

    Kind GetKind() const { return static_cast<Kind>(m_value.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }

    // Null reads as empty text, an integer as its decimal text, a boolean as true or false.
    // A variant about to go hands its text over instead of copying it.
    WideString AsText() const&;
    WideString AsText() &&
    {
        if (auto* text = std::get_if<WideString>(&m_value))
            return std::move(*text);
        return std::as_const(*this).AsText();
    }
    // The text the variant holds, read where it is; null unless it holds a text.
    const WideString* HeldText() const { return std::get_if<WideString>(&m_value); }
    bool AsBoolean() const;
    long long AsInteger() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, bool, long long, WideString> m_value;
};

} // namespace xsdmill
