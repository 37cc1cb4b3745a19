#pragma once

#include "xsdmill/base/AlwaysInline.h"
#include "xsdmill/base/CachedCast.h"
#include "xsdmill/base/Interface.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace xsdmill {

// An intrusive, nullable, counted reference to an object with AddRef and Release.
// It converts to a plain pointer, so that operations take plain T* arguments and
// callers pass references without extra counting. It converts only upward, as the pointers
// do: a downcast is a Query, which answers an empty Ref when the object is of another kind.
template<typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(T* object)
        : m_ptr(object)
    {
        if (m_ptr)
            m_ptr->AddRef();
    }
    Ref(const Ref& other)
        : Ref(other.m_ptr)
    {
    }
    Ref(Ref&& other) noexcept
        : m_ptr(std::exchange(other.m_ptr, nullptr))
    {
    }
    template<typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.get()))
    {
    }
    template<typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U>&& other) noexcept
        : m_ptr(other.leak())
    {
    }
    // A moved-from or empty reference costs a test, not a call.
    XSDMILL_ALWAYS_INLINE ~Ref()
    {
        if (m_ptr)
            m_ptr->Release();
    }

    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    operator T*() const { return m_ptr; }

    // Hands the reference over to the caller, who must release it.
    T* leak() { return std::exchange(m_ptr, nullptr); }
    // Takes over a reference that leak() handed out.
    static Ref Adopt(T* object)
    {
        Ref ref;
        ref.m_ptr = object;
        return ref;
    }

private:
    T* m_ptr { nullptr };
};

template<typename T, typename... Args>
Ref<T> MakeRef(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

// The interface query: the same object seen through another interface, or an empty Ref when
// the object does not implement it.
template<typename I, typename T>
Ref<I> Query(T* object)
{
    return Ref<I>(CachedDynamicCast<I>(object));
}

template<typename I, typename T>
Ref<I> Query(const Ref<T>& object)
{
    return Query<I>(object.get());
}

} // namespace xsdmill
