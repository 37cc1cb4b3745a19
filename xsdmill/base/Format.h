#pragma once

#include "xsdmill/base/Text.h"

#include <concepts>
#include <initializer_list>
#include <variant>

namespace xsdmill {

// One argument of Format: a text for %s or an integer for %d.
class FormatArgument {
public:
    FormatArgument(WideStringView text)
        : m_value(text)
    {
    }
    FormatArgument(const WideString& text)
        : m_value(WideStringView(text))
    {
    }
    FormatArgument(const char16_t* text)
        : m_value(WideStringView(text ? text : u""))
    {
    }
    template<std::integral T>
    FormatArgument(T number)
        : m_value(static_cast<long long>(number))
    {
    }

    WideString AsText() const;

private:
    std::variant<WideStringView, long long> m_value;
};

WideString FormatList(WideStringView pattern, std::initializer_list<FormatArgument> arguments);

// Fills the placeholders of a message text in order: %s takes a text, %d a number (a text
// argument is written as it is either way), %% is a percent sign. Missing arguments leave the
// placeholder empty; extra arguments are ignored.
template<typename... Args>
WideString Format(WideStringView pattern, const Args&... arguments)
{
    return FormatList(pattern, { FormatArgument(arguments)... });
}

} // namespace xsdmill
