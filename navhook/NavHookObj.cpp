#include "NavHookObj.h"

#include "DocumentApplication.h"
#include "FailureReport.h"
#include "Module.h"
#include "NavHookIds.h"
#include "NavigationTarget.h"

#include <exdispid.h>
#include <oleauto.h>

#include <new>

namespace navhook {

namespace {

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel), in reverse.
constexpr UINT kBeforeNavigate2MinimumArguments = 6;
constexpr UINT kUrlArgument = 5;
constexpr UINT kCancelArgument = 0;

// The address of the event's text: up to its first NUL, as an 8-bit copy of the text would end
// there, so that the extension, the registry lookup and the hand-over all see the same address.
std::wstring_view AddressOf(BSTR text)
{
    std::wstring_view address(text, SysStringLen(text));
    return address.substr(0, address.find(L'\0'));
}

// The answer is true once the target is a Velmor document, even when the hand-over fails: the
// browser must not navigate to it either way.
bool HandleNavigation(HWND owner, const std::wstring& address)
{
    NavigationTarget target = ClassifyNavigation(address);
    if (target.kind == NavigationTargetKind::None)
        return false;
    try {
        HandOverToDocumentApplication(target);
    } catch (const HandOverFailure& failure) {
        ShowFailure(owner, FailureText(&failure));
    } catch (...) {
        ShowFailure(owner, FailureText(nullptr));
    }
    return true;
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

NavHookObj::NavHookObj()
{
    LockModule();
}

NavHookObj::~NavHookObj()
{
    m_browser.reset();
    m_site.reset();
    UnlockModule();
}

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

HRESULT STDMETHODCALLTYPE NavHookObj::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    HRESULT result = LoadTypeInfo();
    if (FAILED(result))
        return result;
    return DispGetIDsOfNames(m_typeInfo.get(), names, count, ids);
}

HRESULT STDMETHODCALLTYPE NavHookObj::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*)
{
    if (!parameters)
        return E_INVALIDARG;
    if (id == DISPID_BEFORENAVIGATE2) {
        // Nothing may escape into the browser, not even a shortage of memory.
        try {
            OnBeforeNavigate2(*parameters);
        } catch (...) {
        }
    }
    return S_OK;
}

void NavHookObj::OnBeforeNavigate2(DISPPARAMS& parameters)
{
    if (parameters.cArgs < kBeforeNavigate2MinimumArguments || !parameters.rgvarg)
        return;
    VARIANT& url = parameters.rgvarg[kUrlArgument];
    if (V_VT(&url) != (VT_BYREF | VT_VARIANT) || !V_VARIANTREF(&url))
        return;

    VARIANT address;
    VariantInit(&address);
    if (SUCCEEDED(VariantCopyInd(&address, V_VARIANTREF(&url)))
        && SUCCEEDED(VariantChangeType(&address, &address, 0, VT_BSTR))
        && !AddressOf(V_BSTR(&address)).empty()) {
        SHANDLE_PTR window = 0;
        if (!m_browser || FAILED(m_browser->get_HWND(&window)))
            window = 0;
        // The address stays UTF-16 from the event to the document application.
        std::wstring text(AddressOf(V_BSTR(&address)));
        VariantClear(&address);
        if (HandleNavigation(reinterpret_cast<HWND>(window), text)) {
            VARIANT& cancel = parameters.rgvarg[kCancelArgument];
            if (V_VT(&cancel) == (VT_BYREF | VT_BOOL) && V_BOOLREF(&cancel))
                *V_BOOLREF(&cancel) = 1;
        }
        return;
    }
    VariantClear(&address);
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
