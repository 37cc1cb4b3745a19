/*
 * Keeps a set of enumerators in one unsigned word, a bit for each value. With and Without return a
 * changed copy and leave the set they are called on as it was.
 */
#pragma once

#include <initializer_list>

namespace xsdmill {

// A set of the values of a small enumeration, as the document options are.
template<typename E>
class OptionSet {
public:
    constexpr OptionSet() = default;
    constexpr OptionSet(std::initializer_list<E> options)
    {
        for (E option : options)
            m_bits |= Bit(option);
    }

    constexpr bool Has(E option) const { return (m_bits & Bit(option)) != 0; }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    constexpr OptionSet With(E option) const { return FromBits(m_bits | Bit(option)); }
    constexpr OptionSet Without(E option) const { return FromBits(m_bits & ~Bit(option)); }
    friend constexpr bool operator==(OptionSet, OptionSet) = default;

private:
    // The enumerator with value 3 becomes 8. Values must be non-negative and smaller than the
    // number of bits in unsigned, or the shift is undefined.
    static constexpr unsigned Bit(E option) { return 1u << static_cast<unsigned>(option); }
    static constexpr OptionSet FromBits(unsigned bits)
    {
        OptionSet set;
        set.m_bits = bits;
        return set;
    }

    unsigned m_bits { 0 };
};

} // namespace xsdmill
