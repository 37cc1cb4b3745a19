// An owning reference to a COM interface: released when it goes out of scope.
#pragma once

#include <unknwn.h>

#include <utility>

namespace navhook {

template <typename T> class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) { }
    ComRef& operator=(ComRef&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_pointer, nullptr));
        return *this;
    }
    ~ComRef() { reset(); }

    // Takes over a reference that the caller already owns.
    static ComRef adopt(T* pointer)
    {
        ComRef ref;
        ref.m_pointer = pointer;
        return ref;
    }
    // Adds a reference of its own.
    static ComRef retain(T* pointer)
    {
        if (pointer)
            pointer->AddRef();
        return adopt(pointer);
    }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

    // For out parameters: releases the current reference first.
    T** put()
    {
        reset();
        return &m_pointer;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    T* detach() { return std::exchange(m_pointer, nullptr); }

    void reset(T* pointer = nullptr)
    {
        if (T* old = std::exchange(m_pointer, pointer))
            old->Release();
    }

    template <typename U> HRESULT queryInto(ComRef<U>& target) const
    {
        return queryInto(__uuidof(U), target);
    }
    template <typename U> HRESULT queryInto(REFIID id, ComRef<U>& target) const
    {
        return m_pointer->QueryInterface(id, target.putVoid());
    }

private:
    T* m_pointer = nullptr;
};

} // namespace navhook
