/*
 * Turns an interface type into a value: InterfaceIdOf wraps a cast to the type in a plain function
 * pointer, and IsSupportedBy later applies it to an object.
 */
#pragma once

#include "xsdmill/base/CachedCast.h"
#include "xsdmill/base/Interface.h"

#include <typeinfo>

namespace xsdmill {

// An interface passed as a value: it can tell whether an object implements that interface.
class InterfaceId {
public:
    using Test = bool (*)(const IInterface*);

    constexpr InterfaceId() = default;
    constexpr InterfaceId(Test test, const char* name)
        : m_test(test)
        , m_name(name)
    {
    }

    // A default-made id supports nothing, and a null object supports no interface.
    bool IsSupportedBy(const IInterface* object) const { return m_test && object && m_test(object); }
    const char* Name() const { return m_name; }
    explicit operator bool() const { return m_test != nullptr; }
    // The test function alone identifies the interface; the name is not compared.
    friend bool operator==(const InterfaceId& a, const InterfaceId& b) { return a.m_test == b.m_test; }

private:
    Test m_test { nullptr };
    const char* m_name { "" };
};

template<typename I>
InterfaceId InterfaceIdOf()
{
    return InterfaceId([](const IInterface* object) { return CachedDynamicCast<const I>(object) != nullptr; },
        typeid(I).name());
}

} // namespace xsdmill
