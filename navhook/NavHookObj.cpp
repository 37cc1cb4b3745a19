#include "NavHookObj.h"

#include "DocumentApplication.h"
#include "FailureReport.h"
#include "Module.h"
#include "NavHookIds.h"
#include "NavigationTarget.h"

#include <exdispid.h>
#include <oleauto.h>

#include <new>
#include <string_view>

namespace navhook {

namespace {

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel), in reverse.
constexpr UINT kBeforeNavigate2MinimumArguments = 6;
constexpr UINT kUrlArgument = 5;
constexpr UINT kCancelArgument = 0;

// The text of the event's URL argument, owned for the length of the event: a copy converted to
// a BSTR, or nothing when the copy or the conversion fails.
class EventAddress {
public:
    explicit EventAddress(VARIANT* url) noexcept
    {
        VariantInit(&m_text);
        if (FAILED(VariantCopyInd(&m_text, url)) || FAILED(VariantChangeType(&m_text, &m_text, 0, VT_BSTR)))
            VariantClear(&m_text);
    }
    ~EventAddress() { VariantClear(&m_text); }
    EventAddress(const EventAddress&) = delete;
    EventAddress& operator=(const EventAddress&) = delete;

    // The address ends at the text's first NUL, as an 8-bit copy of it would: the extension,
    // the registry lookup and the hand-over all see the same address.
    std::wstring_view Text() const noexcept
    {
        if (V_VT(&m_text) != VT_BSTR)
            return { };
        std::wstring_view text(V_BSTR(&m_text), SysStringLen(V_BSTR(&m_text)));
        return text.substr(0, text.find(L'\0'));
    }

private:
    VARIANT m_text;
};

void Cancel(VARIANT& cancel) noexcept
{
    if (V_VT(&cancel) == (VT_BYREF | VT_BOOL) && V_BOOLREF(&cancel))
        *V_BOOLREF(&cancel) = 1;
}

// A failed hand-over is shown to the user; nothing leaves this function.
void HandOver(HWND owner, const NavigationTarget& target) noexcept
{
    try {
        HandOverToDocumentApplication(target);
    } catch (const HandOverFailure& failure) {
        ReportFailure(owner, &failure);
    } catch (...) {
        ReportFailure(owner, nullptr);
    }
}

} // namespace

HRESULT NavHookObj::Create(REFIID id, void** object)
{
    auto* created = new (std::nothrow) NavHookObj;
    if (!created)
        return E_OUTOFMEMORY;
    created->AddRef();
    HRESULT result = created->QueryInterface(id, object);
    created->Release(); // destroys the object when the query failed
    return result;
}

NavHookObj::NavHookObj() = default;

// The members go in the reverse of their order: the type information, the browser, the site, and
// the module lock last of all.
NavHookObj::~NavHookObj() = default;

HRESULT STDMETHODCALLTYPE NavHookObj::QueryInterface(REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) || IsEqualIID(id, kNavHookObjInterfaceId))
        *object = static_cast<INavHookObj*>(this);
    else if (IsEqualIID(id, IID_IObjectWithSite))
        *object = static_cast<IObjectWithSite*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE NavHookObj::AddRef()
{
    return ++m_referenceCount;
}

ULONG STDMETHODCALLTYPE NavHookObj::Release()
{
    ULONG count = --m_referenceCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT NavHookObj::LoadTypeInfo()
{
    if (m_typeInfo)
        return S_OK;
    ComRef<ITypeLib> library;
    HRESULT result = LoadRegTypeLib(kNavHookLibraryId, 1, 0, LOCALE_NEUTRAL, library.put());
    if (FAILED(result))
        return result;
    return library->GetTypeInfoOfGuid(kNavHookObjInterfaceId, m_typeInfo.put());
}

HRESULT STDMETHODCALLTYPE NavHookObj::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE NavHookObj::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    HRESULT result = LoadTypeInfo();
    if (FAILED(result))
        return result;
    *info = ComRef<ITypeInfo>::retain(m_typeInfo.get()).detach();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE NavHookObj::GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!IsEqualIID(reserved, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    HRESULT result = LoadTypeInfo();
    if (FAILED(result))
        return result;
    return DispGetIDsOfNames(m_typeInfo.get(), names, count, ids);
}

HRESULT STDMETHODCALLTYPE NavHookObj::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*)
{
    if (!parameters)
        return E_INVALIDARG;
    if (id == DISPID_BEFORENAVIGATE2)
        OnBeforeNavigate2(*parameters);
    return S_OK;
}

void NavHookObj::OnBeforeNavigate2(DISPPARAMS& parameters) noexcept
{
    if (parameters.cArgs < kBeforeNavigate2MinimumArguments || !parameters.rgvarg)
        return;
    VARIANT& url = parameters.rgvarg[kUrlArgument];
    if (V_VT(&url) != (VT_BYREF | VT_VARIANT) || !V_VARIANTREF(&url))
        return;

    // The address stays UTF-16 from the event to the document application.
    EventAddress address(V_VARIANTREF(&url));
    if (address.Text().empty())
        return;
    SHANDLE_PTR window = 0;
    if (!m_browser || FAILED(m_browser->get_HWND(&window)))
        window = 0;
    NavigationTarget target = ClassifyNavigation(address.Text());
    if (target.kind == NavigationTargetKind::None)
        return;
    // A Velmor document: the browser must not navigate to it, whatever happens to the hand-over,
    // so the navigation is cancelled before anything can fail.
    Cancel(parameters.rgvarg[kCancelArgument]);
    HandOver(reinterpret_cast<HWND>(window), target);
}

bool NavHookObj::ConnectToBrowser(bool unsubscribe)
{
    if (!m_browser)
        return false;
    ComRef<IConnectionPointContainer> container;
    if (FAILED(m_browser.queryInto(container)) || !container)
        return false;
    ComRef<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.put())) || !point)
        return false;
    if (unsubscribe) {
        HRESULT result = point->Unadvise(m_cookie);
        m_cookie = 0;
        return SUCCEEDED(result);
    }
    return SUCCEEDED(point->Advise(static_cast<INavHookObj*>(this), &m_cookie));
}

HRESULT STDMETHODCALLTYPE NavHookObj::SetSite(IUnknown* site)
{
    if (!site) {
        // The browser is closing.
        ConnectToBrowser(true);
        m_browser.reset();
        m_site.reset();
        return S_OK;
    }

    // Moving to another site without leaving the first: stop listening to the old browser, or
    // its connection point and this object would keep each other alive.
    if (m_cookie)
        ConnectToBrowser(true);

    m_site = ComRef<IUnknown>::retain(site);
    m_browser.reset();
    if (SUCCEEDED(m_site.queryInto(m_browser)) && m_browser)
        ConnectToBrowser(false);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE NavHookObj::GetSite(REFIID id, void** site)
{
    if (!site)
        return E_POINTER;
    if (!m_site) {
        *site = nullptr;
        return E_FAIL;
    }
    return m_site->QueryInterface(id, site);
}

} // namespace navhook
