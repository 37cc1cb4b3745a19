// A stand-in for the browser, as NavHook sees it: a site that answers IWebBrowser2 (only its
// window handle is real) and IConnectionPointContainer with one connection point, for
// DWebBrowserEvents2, that records its subscribers and fires BeforeNavigate2 into them.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>

#include <string>
#include <vector>

namespace navhook::test {

// Declared ahead because the point refers to the browser, while the browser holds the point by
// value and so needs its full definition first.
class BrowserStandIn;

// The one connection point of a browser, embedded in it as a member. Its methods work on the
// browser's private lists, and a reference taken on the point shows up in
// BrowserStandIn::ReferenceCount.
class EventConnectionPoint final : public IConnectionPoint {
public:
    // Only binds the reference. The browser is still under construction here and its subscription
    // lists do not exist yet, so nothing may be called through it.
    explicit EventConnectionPoint(BrowserStandIn& browser) : m_browser(browser) { }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* id) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
    // Fails with E_POINTER on a null argument and with CONNECT_E_CANNOTCONNECT when the sink has
    // no IDispatch; in both cases nothing is recorded and the cookie is left unwritten.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    // Takes a cookie that Advise gave out. A second call with the same cookie returns
    // CONNECT_E_NOCONNECTION, but is logged like the first.
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    // Not counted: the browser contains this point, so it outlives the reference.
    BrowserStandIn& m_browser;
};

// One live connection. Copying the struct copies the bare pointer without an AddRef; the entry in
// the browser's list is what accounts for the reference.
struct Subscription {
    IDispatch* sink; // the browser's reference, released at Unadvise
    DWORD cookie;
};

// Meant to be created directly by a test, not handed over to COM lifetime: Release never deletes
// it, even at zero. It therefore has to outlive every client that still holds one of its interface
// pointers.
class BrowserStandIn final : public IWebBrowser2, public IConnectionPointContainer {
public:
    // `window` is what get_HWND answers; a null window makes get_HWND fail.
    explicit BrowserStandIn(HWND window);
    // Releases the sinks still subscribed, whatever the reference count says at that moment.
    ~BrowserStandIn();

    // A copy would hold a point still bound to the original browser, and both destructors would
    // release the same sinks.
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;

    // What the sinks did to the cancel flag of one BeforeNavigate2.
    struct Navigation {
        // Starts as VARIANT_FALSE and is shared by the sinks of one firing, so a later sink sees
        // and may overwrite what an earlier one set. VARIANT_TRUE is -1, not 1.
        VARIANT_BOOL cancel;
        // S_OK when nobody is subscribed, so it does not prove that a sink was reached.
        HRESULT result; // of the last sink's Invoke
    };

    // BeforeNavigate2 with the browser's argument layout: seven arguments in reverse order, the
    // URL as a reference to a VARIANT holding `url`, the cancel flag as a reference to a VARIANT_BOOL.
    Navigation FireBeforeNavigate2(const std::wstring& url);
    // Lets a test send a URL argument of another variant type than a string. The caller keeps
    // ownership: the variant is passed by reference and not cleared here.
    Navigation FireBeforeNavigate2(VARIANT& url);
    // Any dispatch id with any parameter block, straight into every sink.
    HRESULT FireRaw(DISPID id, DISPPARAMS* parameters);

    // The live list, not a snapshot: Advise and Unadvise change it under the returned reference.
    const std::vector<Subscription>& Subscriptions() const { return m_subscriptions; }
    // A history that never shrinks. After two Advise calls and Unadvise(0x100) it still holds
    // 0x100 and 0x101, while Subscriptions() holds only 0x101.
    const std::vector<DWORD>& AdviseCookies() const { return m_adviseCookies; }
    // Holds each cookie passed to Unadvise, in call order, including those that matched no
    // subscription.
    const std::vector<DWORD>& UnadviseCookies() const { return m_unadviseCookies; }
    // Starts at 1, so a client that has released all it took brings it back to 1. References on
    // the connection point are included.
    LONG ReferenceCount() const { return m_referenceCount; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // QueryInterface does answer IDispatch, but late-bound calls into the browser are refused;
    // dispatch traffic runs only outwards, to the sinks.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // Unlike the property getters around it, this one answers. On a null window it returns E_FAIL
    // and leaves the output unwritten.
    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* window) override;
    // From here on the browser interface is filled in only so that the class can be instantiated.
    // These methods return E_NOTIMPL and leave their output parameters untouched, so a caller has
    // to check the result before reading them.
    HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoHome() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoSearch() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Navigate(BSTR, VARIANT *, VARIANT *, VARIANT *, VARIANT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Refresh() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Refresh2(VARIANT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Container(IDispatch **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Type(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Left(LONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Left(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Top(LONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Top(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Width(LONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Width(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Height(LONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Height(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocationName(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Quit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClientToWindow(int *, int *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProperty(BSTR, VARIANT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FullName(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusText(BSTR *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusText(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ToolBar(int *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ToolBar(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Navigate2(VARIANT *, VARIANT *, VARIANT *, VARIANT *, VARIANT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID, OLECMDF *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT *, VARIANT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT *, VARIANT *, VARIANT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    // Hands out the embedded point with one reference added, which the caller must release.
    // Another event interface gets a null pointer and CONNECT_E_NOCONNECTION.
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID id, IConnectionPoint** point) override;

private:
    // Advise and Unadvise change the cookie counter and the three lists directly.
    friend class EventConnectionPoint;

    // Borrowed: the window is neither created nor destroyed here.
    HWND m_window;
    // Changed by plain increments, not interlocked ones, so it is exact only while clients stay on
    // one thread.
    LONG m_referenceCount = 1; // the test's own
    EventConnectionPoint m_point;
    // The next cookie to hand out, raised by one per successful Advise: 0x100, then 0x101.
    // Starting above zero leaves 0 free to mean no connection, and cookies are not reused after
    // Unadvise.
    DWORD m_nextCookie = 0x100;
    // Kept in Advise order, which is also the order of firing. Each entry owns one reference on
    // its sink.
    std::vector<Subscription> m_subscriptions;
    std::vector<DWORD> m_adviseCookies;
    std::vector<DWORD> m_unadviseCookies;
};

} // namespace navhook::test
