// NavHookObj: the helper object the browser creates in each of its windows. It takes the browser
// as its site, listens to the browser's DWebBrowserEvents2 through its own IDispatch, and hands
// navigations to Velmor documents over to the document application.
#pragma once

#include "ComRef.h"
#include "Module.h"

#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>

namespace navhook {

// The object's own dual interface; it adds nothing to IDispatch.
struct INavHookObj : public IDispatch { };

class NavHookObj final : public INavHookObj, public IObjectWithSite {
public:
    // Makes an object and asks it for `id`; the object is destroyed again when it lacks `id`.
    static HRESULT Create(REFIID id, void** object);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* site) override;
    HRESULT STDMETHODCALLTYPE GetSite(REFIID id, void** site) override;

private:
    NavHookObj();
    ~NavHookObj();

    // Subscribes to or unsubscribes from the browser's events; true when the last call succeeded.
    bool ConnectToBrowser(bool unsubscribe);
    // Nothing escapes into the browser, not even a shortage of memory.
    void OnBeforeNavigate2(DISPPARAMS& parameters) noexcept;
    HRESULT LoadTypeInfo();

    ModuleLock m_moduleLock; // first: released after everything below
    ULONG m_referenceCount = 0; // one apartment: no interlocked counting
    ComRef<IUnknown> m_site;
    ComRef<IWebBrowser2> m_browser;
    DWORD m_cookie = 0;
    ComRef<ITypeInfo> m_typeInfo;
};

} // namespace navhook
