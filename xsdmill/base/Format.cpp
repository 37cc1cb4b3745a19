/*
 * Expands message patterns in one pass from left to right, taking the next argument at each %s or
 * %d whatever its type.
 */
#include "xsdmill/base/Format.h"

namespace xsdmill {

WideString FormatArgument::AsText() const
{
    if (auto* text = std::get_if<WideStringView>(&m_value))
        return WideString(*text);
    return ToWideDecimal(std::get<long long>(m_value));
}

WideString FormatList(WideStringView pattern, std::initializer_list<FormatArgument> arguments)
{
    WideString out;
    out.reserve(pattern.size() + 32);
    auto next = arguments.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        // A percent sign that ends the pattern has no kind after it and is copied.
        if (c != u'%' || i + 1 == pattern.size()) {
            out.push_back(c);
            continue;
        }
        char16_t kind = pattern[i + 1];
        if (kind == u's' || kind == u'd') {
            if (next != arguments.end())
                out += (next++)->AsText();
            ++i;
        } else if (kind == u'%') {
            out.push_back(u'%');
            ++i;
        } else {
            // For an unknown kind such as %x only the percent sign is written here; the x follows
            // in the next round.
            out.push_back(c);
        }
    }
    return out;
}

} // namespace xsdmill
