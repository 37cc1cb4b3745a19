/*
 * Converts between the library's texts and variants and COM's BSTR and VARIANT, and carries
 * failures across the border in both directions. OleErrorOf turns a result code and the thread's
 * error information into an EOleError, while SetErrorInfoMessage leaves a message there for a COM
 * caller. Since that information is shared by the whole thread, it has to be cleared before a call
 * and read directly after a failure.
 */
#include "xsdmill/xml/msxml/ComSupport.h"

#include "xsdmill/xml/msxml/MSXMLMessages.h"

#include <climits>

namespace xsdmill {

bool SameComObject(IUnknown* a, IUnknown* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // Two interface pointers of one object may differ, but COM guarantees a single IUnknown
    // pointer per object.
    auto left = ComQuery<IUnknown>(a, IID_IUnknown);
    auto right = ComQuery<IUnknown>(b, IID_IUnknown);
    // Without the test of left, two failed queries would compare null with null and count as the
    // same object.
    return left && left.get() == right.get();
}

Bstr::Bstr(WideStringView text)
    : m_bstr(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size())))
{
    // A null BSTR stands for empty text by COM convention, so null is an error only when there was
    // text to copy.
    if (!m_bstr && !text.empty())
        throw std::bad_alloc();
}

WideString WideFromBstr(BSTR text)
{
    if (!text)
        return {};
    // Takes the length stored with the BSTR, so null characters inside the text survive.
    return WideString(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

WideString BstrResult::Text() const
{
    return WideFromBstr(m_bstr);
}

ComVariant ComVariant::Null()
{
    ComVariant value;
    V_VT(&value.m_value) = VT_NULL;
    return value;
}

ComVariant ComVariant::FromText(WideStringView text)
{
    ComVariant value;
    BSTR bstr = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
    if (!bstr)
        throw std::bad_alloc();
    // The type is set only once the string exists, so the variant's destructor never frees a BSTR
    // that was not allocated.
    V_VT(&value.m_value) = VT_BSTR;
    V_BSTR(&value.m_value) = bstr;
    return value;
}

ComVariant ComVariant::FromInteger(long number)
{
    ComVariant value;
    V_VT(&value.m_value) = VT_I4;
    V_I4(&value.m_value) = number;
    return value;
}

ComVariant ComVariant::FromDispatch(IDispatch* object, bool keepEmpty)
{
    ComVariant value;
    if (!object && !keepEmpty)
        return Null();
    // Balances the Release that VariantClear makes when the variant is destroyed.
    if (object)
        object->AddRef();
    V_VT(&value.m_value) = VT_DISPATCH;
    V_DISPATCH(&value.m_value) = object;
    return value;
}

ComVariant ComVariant::FromUnknown(IUnknown* object)
{
    ComVariant value;
    if (!object)
        return Null();
    object->AddRef();
    V_VT(&value.m_value) = VT_UNKNOWN;
    V_UNKNOWN(&value.m_value) = object;
    return value;
}

ComVariant ComVariant::FromValue(const Variant& source)
{
    switch (source.GetKind()) {
    case Variant::Kind::Null:
        return Null();
    case Variant::Kind::Boolean: {
        ComVariant value;
        V_VT(&value.m_value) = VT_BOOL;
        V_BOOL(&value.m_value) = ToVariantBool(source.AsBoolean());
        return value;
    }
    case Variant::Kind::Integer: {
        long long number = source.AsInteger();
        // A long has 32 bits on Windows: 2147483647 is still passed as VT_I4, while 2147483648 is
        // passed as text.
        if (number >= LONG_MIN && number <= LONG_MAX)
            return FromInteger(static_cast<long>(number));
        return FromText(source.AsText());
    }
    case Variant::Kind::Text:
        return FromText(source.AsText());
    }
    return Null();
}

WideString ComVariant::Text(const char* member) const
{
    switch (V_VT(&m_value)) {
    case VT_EMPTY:
    case VT_NULL:
        return {};
    case VT_BSTR:
        return WideFromBstr(V_BSTR(&m_value));
    default:
        break;
    }
    // Converts into a second variant, so the value held here keeps its type. The error information
    // is cleared by hand because this call does not go through Call().
    ComVariant text;
    ClearErrorInfo();
    Check(VariantChangeType(text.Out(), const_cast<VARIANT*>(&m_value), 0, VT_BSTR), member);
    return WideFromBstr(V_BSTR(&text.m_value));
}

namespace {

// The description of the thread's error information, which GetErrorInfo hands over and clears.
WideString TakeErrorDescription()
{
    ComRef<IErrorInfo> info;
    // GetErrorInfo answers S_FALSE when the thread has none, which SUCCEEDED would let through.
    if (GetErrorInfo(0, info.Out()) != S_OK || !info)
        return {};
    BstrResult description;
    if (FAILED(info->GetDescription(description.Out())))
        return {};
    return description.Text();
}

WideString SystemText(HRESULT result)
{
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores the address of its own buffer, hence the cast of
    // &buffer and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 in the text,
    // as there are no arguments to fill them.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    WideString text;
    if (length && buffer)
        text.assign(reinterpret_cast<const char16_t*>(buffer), length);
    LocalFree(buffer);
    // System messages end in a line break, which would split the message they are put into.
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
        text.pop_back();
    return text;
}

} // namespace

EOleError OleErrorOf(HRESULT result, const char* member)
{
    WideString message = TakeErrorDescription();
    while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n'))
        message.pop_back();
    // Also reached when the description held nothing but line breaks.
    if (message.empty()) {
        WideString system = SystemText(result);
        WideString name = WideFromAscii(member);
        message = system.empty() ? Format(MSXMLMessages::FailureWithoutText, name, static_cast<long>(result))
                                 : Format(MSXMLMessages::FailureWithSystemText, system, name, static_cast<long>(result));
    }
    return EOleError(std::move(message), result);
}

void SetErrorInfoMessage(const WideString& message)
{
    ComRef<ICreateErrorInfo> create;
    // Gives up silently: the COM caller then has the result code alone.
    if (FAILED(CreateErrorInfo(create.Out())) || !create)
        return;
    create->SetDescription(const_cast<LPOLESTR>(AsWideChars(message)));
    auto info = ComQuery<IErrorInfo>(create.get(), IID_IErrorInfo);
    if (info)
        SetErrorInfo(0, info.get());
}

} // namespace xsdmill
