/*
 * Converts a held value to text, boolean or integer by switching on its kind; Null gives empty
 * text, false or 0. Text that does not look like the wanted type gives false or 0 instead of an
 * error.
 */
#include "xsdmill/base/Variant.h"

#include <utility>

namespace xsdmill {

WideString Variant::AsText() const&
{
    switch (GetKind()) {
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return std::get<bool>(m_value) ? u"true" : u"false";
    case Kind::Integer:
        return ToWideDecimal(std::get<long long>(m_value));
    case Kind::Text:
        return std::get<WideString>(m_value);
    }
    return {};
}

bool Variant::AsBoolean() const
{
    switch (GetKind()) {
    case Kind::Null:
        return false;
    case Kind::Boolean:
        return std::get<bool>(m_value);
    case Kind::Integer:
        return std::get<long long>(m_value) != 0;
    case Kind::Text: {
        auto& text = std::get<WideString>(m_value);
        // "TRUE" and "1" are true, but "2" is false, although the integer 2 counts as true above.
        return EqualsIgnoringAsciiCase(text, u"true") || text == u"1";
    }
    }
    return false;
}

long long Variant::AsInteger() const
{
    switch (GetKind()) {
    case Kind::Null:
        return 0;
    case Kind::Boolean:
        return std::get<bool>(m_value) ? 1 : 0;
    case Kind::Integer:
        return std::get<long long>(m_value);
    case Kind::Text: {
        long long value = 0;
        bool negative = false;
        size_t i = 0;
        auto& text = std::get<WideString>(m_value);
        // One sign is accepted, then digits up to the first other character: "-42kg" gives -42,
        // and "kg" or a lone "-" gives 0.
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            negative = text[i++] == u'-';
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            value = value * 10 + (text[i] - u'0');
        return negative ? -value : value;
    }
    }
    return 0;
}

} // namespace xsdmill
