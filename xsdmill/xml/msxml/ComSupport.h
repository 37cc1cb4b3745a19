#pragma once

// The small pieces of COM the adapter needs: counted interface pointers, BSTR and VARIANT
// values, and the turning of a failure result into an exception.

#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Text.h"
#include "xsdmill/base/Variant.h"

#include <windows.h>
#include <oleauto.h>

#include <utility>

namespace xsdmill {

// A counted COM interface pointer.
template<typename T>
class ComRef {
public:
    ComRef() = default;
    ComRef(T* object)
        : m_ptr(object)
    {
        if (m_ptr)
            m_ptr->AddRef();
    }
    ComRef(const ComRef& other)
        : ComRef(other.m_ptr)
    {
    }
    ComRef(ComRef&& other) noexcept
        : m_ptr(std::exchange(other.m_ptr, nullptr))
    {
    }
    ~ComRef() { Reset(); }
    ComRef& operator=(ComRef other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    // Takes over a reference the caller already owns.
    static ComRef Adopt(T* object)
    {
        ComRef ref;
        ref.m_ptr = object;
        return ref;
    }

    void Reset()
    {
        if (m_ptr)
            std::exchange(m_ptr, nullptr)->Release();
    }
    // The address of the pointer, for an out-parameter; drops what was held.
    T** Out()
    {
        Reset();
        return &m_ptr;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr { nullptr };
};

// The same object through another COM interface, or empty.
template<typename T>
ComRef<T> ComQuery(IUnknown* object, REFIID iid)
{
    ComRef<T> result;
    if (object)
        object->QueryInterface(iid, reinterpret_cast<void**>(result.Out()));
    return result;
}

// True when both pointers lead to the same COM object.
bool SameComObject(IUnknown* a, IUnknown* b);

inline const wchar_t* AsWideChars(const WideString& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// A BSTR owned for the length of one call.
class Bstr {
public:
    explicit Bstr(WideStringView text);
    ~Bstr() { SysFreeString(m_bstr); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr;
};

// A BSTR out-parameter; a null BSTR reads as empty text.
class BstrResult {
public:
    BstrResult() = default;
    ~BstrResult() { SysFreeString(m_bstr); }
    BstrResult(const BstrResult&) = delete;
    BstrResult& operator=(const BstrResult&) = delete;
    BSTR* Out() { return &m_bstr; }
    WideString Text() const;

private:
    BSTR m_bstr { nullptr };
};

WideString WideFromBstr(BSTR text);

// A VARIANT that clears itself.
class ComVariant {
public:
    ComVariant() { VariantInit(&m_value); }
    ~ComVariant() { VariantClear(&m_value); }
    ComVariant(ComVariant&& other) noexcept
        : m_value(other.m_value)
    {
        VariantInit(&other.m_value);
    }
    ComVariant(const ComVariant&) = delete;
    ComVariant& operator=(const ComVariant&) = delete;

    static ComVariant Null();
    static ComVariant FromText(WideStringView text);
    static ComVariant FromInteger(long value);
    // Holds a counted reference to the object, as an automation object. A null object gives
    // Null, or an empty automation object when `keepEmpty` is set.
    static ComVariant FromDispatch(IDispatch* object, bool keepEmpty = false);
    static ComVariant FromUnknown(IUnknown* object);
    // Null as VT_NULL, a boolean as VT_BOOL, an integer as VT_I4 (or as its decimal text when
    // it does not fit), a text as VT_BSTR.
    static ComVariant FromValue(const Variant& value);

    // Passed by value to a COM member: the callee does not own it.
    const VARIANT& get() const { return m_value; }
    VARIANT* Out()
    {
        VariantClear(&m_value);
        return &m_value;
    }

    // Null and empty read as empty text; anything else through the platform's conversion to text.
    WideString Text(const char* member) const;

private:
    VARIANT m_value;
};

inline VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// A failure result of a COM call, with the result code and the message of its error information.
class EOleError : public DOMException {
public:
    EOleError(WideString message, HRESULT code)
        : DOMException(std::move(message))
        , m_code(code)
    {
    }
    HRESULT Code() const { return m_code; }

private:
    HRESULT m_code;
};

// The EOleError of a failure result. The message is the description in the thread's error
// information (MSXML's own words), which is taken from the thread; without one, the system's
// text for the code with the member that failed.
EOleError OleErrorOf(HRESULT result, const char* member);

[[noreturn]] inline void ThrowOleError(HRESULT result, const char* member)
{
    throw OleErrorOf(result, member);
}

// Clears the thread's error information, so that what a failure finds there afterwards was left
// by the failing call itself and not by an earlier failure that nobody collected. MSXML sets no
// error information for many of its failures (Wine's for none), so a stale one would otherwise
// describe an unrelated failure.
inline void ClearErrorInfo()
{
    SetErrorInfo(0, nullptr);
}

// The object of one COM call whose result is checked, with the thread's error information
// cleared first: Check(Call(node)->get_nodeName(name.Out()), "nodeName").
template<typename T>
T* Call(T* object)
{
    ClearErrorInfo();
    return object;
}

template<typename T>
T* Call(const ComRef<T>& object)
{
    return Call(object.get());
}

inline void Check(HRESULT result, const char* member)
{
    if (FAILED(result))
        ThrowOleError(result, member);
}

// Stores a message as the thread's error information, for a COM member of ours that fails.
void SetErrorInfoMessage(const WideString& message);

} // namespace xsdmill
