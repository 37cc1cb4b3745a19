/*
 * Plays the event source side of COM connection points for the navigation hook under test. A
 * client asks the browser object for its container interface, finds the DWebBrowserEvents2 point
 * there and calls Advise, which stores the client's dispatch pointer under a cookie. Firing an
 * event calls Invoke on the stored sinks in subscription order, until Unadvise drops them. The
 * point keeps no state of its own: list, cookies and reference count live in the browser object.
 * Both FireBeforeNavigate2 overloads end in FireRaw.
 */
#include "BrowserStandIn.h"

#include <exdispid.h>
#include <olectl.h>

#include <algorithm>

namespace navhook::test {

HRESULT STDMETHODCALLTYPE EventConnectionPoint::QueryInterface(REFIID id, void** object)
{
    // The IUnknown answered here is the point's own, so point and browser are separate COM
    // identities although they share one count.
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IConnectionPoint)) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The point lives inside the browser and shares its count.
ULONG STDMETHODCALLTYPE EventConnectionPoint::AddRef()
{
    return m_browser.AddRef();
}

ULONG STDMETHODCALLTYPE EventConnectionPoint::Release()
{
    return m_browser.Release();
}

HRESULT STDMETHODCALLTYPE EventConnectionPoint::GetConnectionInterface(IID* id)
{
    *id = DIID_DWebBrowserEvents2;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EventConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    *container = &m_browser;
    m_browser.AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EventConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    // QueryInterface returns a counted reference that the list entry takes over, so no AddRef
    // follows. A sink without IDispatch is refused before a cookie is used up.
    IDispatch* dispatch = nullptr;
    if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return CONNECT_E_CANNOTCONNECT;
    *cookie = m_browser.m_nextCookie++;
    m_browser.m_subscriptions.push_back({ dispatch, *cookie });
    m_browser.m_adviseCookies.push_back(*cookie);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EventConnectionPoint::Unadvise(DWORD cookie)
{
    // Logged before the lookup, so unknown or repeated cookies that end in CONNECT_E_NOCONNECTION
    // show up too.
    m_browser.m_unadviseCookies.push_back(cookie);
    auto& subscriptions = m_browser.m_subscriptions;
    auto found = std::find_if(subscriptions.begin(), subscriptions.end(), [&](const Subscription& s) { return s.cookie == cookie; });
    if (found == subscriptions.end())
        return CONNECT_E_NOCONNECTION;
    // Copied out first because erase invalidates the iterator. The entry goes before the Release,
    // so a sink that calls back from its destructor finds a list without itself.
    IDispatch* sink = found->sink;
    subscriptions.erase(found);
    sink->Release();
    return S_OK;
}

BrowserStandIn::BrowserStandIn(HWND window)
    : m_window(window)
    , m_point(*this)
{
}

BrowserStandIn::~BrowserStandIn()
{
    // Unadvise has already erased the sinks it released, so only those still subscribed give up
    // their reference here.
    for (Subscription& subscription : m_subscriptions)
        subscription.sink->Release();
}

HRESULT STDMETHODCALLTYPE BrowserStandIn::QueryInterface(REFIID id, void** object)
{
    // Both bases derive from IUnknown; answering it always through IWebBrowser2 keeps the identity
    // pointer the same whichever interface is asked.
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) || IsEqualIID(id, IID_IWebBrowser)
        || IsEqualIID(id, IID_IWebBrowserApp) || IsEqualIID(id, IID_IWebBrowser2))
        *object = static_cast<IWebBrowser2*>(this);
    else if (IsEqualIID(id, IID_IConnectionPointContainer))
        *object = static_cast<IConnectionPointContainer*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// The test owns the object on its stack; the count is only watched, never acted upon.
ULONG STDMETHODCALLTYPE BrowserStandIn::AddRef()
{
    return static_cast<ULONG>(++m_referenceCount);
}

ULONG STDMETHODCALLTYPE BrowserStandIn::Release()
{
    return static_cast<ULONG>(--m_referenceCount);
}

HRESULT STDMETHODCALLTYPE BrowserStandIn::get_HWND(SHANDLE_PTR* window)
{
    if (!m_window)
        return E_FAIL;
    *window = reinterpret_cast<SHANDLE_PTR>(m_window);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserStandIn::FindConnectionPoint(REFIID id, IConnectionPoint** point)
{
    if (!IsEqualIID(id, DIID_DWebBrowserEvents2)) {
        *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *point = &m_point;
    AddRef();
    return S_OK;
}

BrowserStandIn::Navigation BrowserStandIn::FireBeforeNavigate2(const std::wstring& url)
{
    VARIANT value;
    V_VT(&value) = VT_BSTR;
    // The explicit length keeps embedded null characters, and an empty string becomes a
    // zero-length BSTR. The BSTR must live until the sinks have returned, hence the VariantClear
    // after firing.
    V_BSTR(&value) = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
    Navigation navigation = FireBeforeNavigate2(value);
    VariantClear(&value);
    return navigation;
}

BrowserStandIn::Navigation BrowserStandIn::FireBeforeNavigate2(VARIANT& url)
{
    VARIANT flags, targetFrame, postData, headers;
    for (VARIANT* v : { &flags, &targetFrame, &postData, &headers })
        VariantInit(v);
    V_VT(&flags) = VT_I4;
    V_I4(&flags) = 0;
    VARIANT_BOOL cancel = VARIANT_FALSE;

    // IDispatch takes positional arguments last to first: index 6 is the event's first parameter,
    // the browser, and index 0 its seventh, the cancel flag. The entries only borrow what they
    // point to, so none is cleared afterwards.
    VARIANT arguments[7];
    V_VT(&arguments[6]) = VT_DISPATCH;
    V_DISPATCH(&arguments[6]) = static_cast<IWebBrowser2*>(this);
    V_VT(&arguments[5]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&arguments[5]) = &url;
    V_VT(&arguments[4]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&arguments[4]) = &flags;
    V_VT(&arguments[3]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&arguments[3]) = &targetFrame;
    V_VT(&arguments[2]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&arguments[2]) = &postData;
    V_VT(&arguments[1]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&arguments[1]) = &headers;
    V_VT(&arguments[0]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&arguments[0]) = &cancel;

    DISPPARAMS parameters = { arguments, nullptr, 7, 0 };
    HRESULT result = FireRaw(DISPID_BEFORENAVIGATE2, &parameters);
    return { cancel, result };
}

HRESULT BrowserStandIn::FireRaw(DISPID id, DISPPARAMS* parameters)
{
    HRESULT result = S_OK;
    // A copy: a sink may leave while it is called.
    std::vector<Subscription> subscriptions = m_subscriptions;
    // A failing sink does not stop the loop, and the last result wins: E_FAIL followed by S_OK
    // returns S_OK.
    for (const Subscription& subscription : subscriptions)
        result = subscription.sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, parameters, nullptr, nullptr, nullptr);
    return result;
}

} // namespace navhook::test
