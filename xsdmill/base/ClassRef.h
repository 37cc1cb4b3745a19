#pragma once

#include "xsdmill/base/Ref.h"

#include <concepts>

namespace xsdmill {

// A class passed as a value (a node class, a translator class): a name, the class it derives
// from, and a factory. The factory constructs the object and then runs its AfterCreate hook,
// where derived classes do their set-up instead of in their constructors.
template<typename Product, typename... Args>
class ClassRef {
public:
    using Factory = Ref<Product> (*)(Args...);

    constexpr ClassRef(const char* name, const ClassRef* parent, Factory factory)
        : m_name(name)
        , m_parent(parent)
        , m_factory(factory)
    {
    }
    ClassRef(const ClassRef&) = delete;
    ClassRef& operator=(const ClassRef&) = delete;

    const char* Name() const { return m_name; }
    const ClassRef* Parent() const { return m_parent; }

    // True when this is `other` or derives from it.
    bool InheritsFrom(const ClassRef* other) const
    {
        for (auto* c = this; c; c = c->m_parent) {
            if (c == other)
                return true;
        }
        return false;
    }

    Ref<Product> Create(Args... args) const { return m_factory(args...); }

    // The factory of a concrete class T.
    template<typename T>
    static Ref<Product> Construct(Args... args)
    {
        Ref<T> object = MakeRef<T>(args...);
        if constexpr (requires(T& t) { t.AfterCreate(); })
            object->AfterCreate();
        return object;
    }

private:
    const char* m_name;
    const ClassRef* m_parent;
    Factory m_factory;
};

} // namespace xsdmill
