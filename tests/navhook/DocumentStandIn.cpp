// The document application stand-in: a local server for the configured document class whose
// objects record every call and fail on demand (see DocumentStandInControl.h).
#include "DocumentApplication.h"
#include "DocumentStandInControl.h"
#include "NavHookIds.h"

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

using namespace navhook;
using namespace navhook::test;

namespace {

// Counts the Document objects that exist, from constructor to destructor. ReleaseServer withdraws
// the class only while this and g_serverLocks are both zero.
LONG g_liveObjects = 0;
LONG g_serverLocks = 0;
DWORD g_classCookie = 0;

// Once the last object is gone the class is withdrawn at once, before the call that released it
// returns, so that the client's next creation starts a new server instead of reaching this one.
void ReleaseServer()
{
    // The cookie is zero before registration and again after the class is withdrawn, so revoking
    // and quitting happen once. If a client unlocks the server after its last object is gone, the
    // second call ends here.
    if (g_liveObjects != 0 || g_serverLocks != 0 || !g_classCookie)
        return;
    CoRevokeClassObject(g_classCookie);
    // Clearing the cookie tells WinMain that the class is already revoked, so it does not revoke
    // it again after the message loop.
    g_classCookie = 0;
    PostQuitMessage(0);
}

// Gives an empty string when the value is missing, is not REG_SZ or needs more than 2048 units
// including its NUL. RegGetValueW terminates REG_SZ data itself, so the buffer can be returned as
// it is.
std::wstring ControlString(const wchar_t* name)
{
    wchar_t data[2048];
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, kDocumentStandInKey, name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return { };
    return data;
}

// Tells a value that is present but empty from one that is absent, which ControlString reports
// alike.
bool HasControlValue(const wchar_t* name)
{
    return RegGetValueW(HKEY_CURRENT_USER, kDocumentStandInKey, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// A missing value or one of another type reads as 0. For FailMethod that matches no method number,
// so every call succeeds.
DWORD ControlNumber(const wchar_t* name)
{
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, kDocumentStandInKey, name, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return 0;
    return data;
}

// Opens, appends and closes the log for each line, so a line is complete on disk before the COM
// call that caused it returns, and the client can read it straight away. Without a Log value
// nothing is recorded.
void Record(const std::wstring& line)
{
    std::wstring path = ControlString(L"Log");
    if (path.empty())
        return;
    // The first call only measures. Because the source length is passed explicitly, no NUL is
    // counted: "4" needs 1 byte and becomes 2 with the line feed.
    int length = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), utf8.data(), length, nullptr, nullptr);
    utf8 += '\n';
    if (FILE* file = _wfopen(path.c_str(), L"ab")) {
        std::fwrite(utf8.data(), 1, utf8.size(), file);
        std::fclose(file);
    }
}

HRESULT Outcome(int method)
{
    // With FailMethod 3, Outcome(1) and Outcome(4) return S_OK here and only Outcome(3) goes on to
    // the error object and the code.
    if (ControlNumber(L"FailMethod") != static_cast<DWORD>(method))
        return S_OK;
    // Presence decides, not content: an empty description still produces an error object.
    // SetErrorInfo keeps its own reference, so both local ones are released.
    if (HasControlValue(L"ErrorDescription")) {
        ICreateErrorInfo* create = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&create))) {
            std::wstring description = ControlString(L"ErrorDescription");
            create->SetDescription(description.data());
            create->SetGUID(kDocumentInterfaceId);
            IErrorInfo* info = nullptr;
            if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
                SetErrorInfo(0, info);
                info->Release();
            }
            create->Release();
        }
    }
    // The registry holds the code as unsigned bits, and the cast restores the negative HRESULT.
    // Without a FailCode value this is 0, which is S_OK.
    return static_cast<HRESULT>(ControlNumber(L"FailCode"));
}

class Document final : public IDocumentApplication, public ISupportErrorInfo {
public:
    Document()
    {
        ++g_liveObjects;
        Record(L"create");
    }
    ~Document()
    {
        // The count must fall before ReleaseServer looks at it, or the last object would still
        // count as alive and the server would stay registered.
        --g_liveObjects;
        ReleaseServer();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        // Both bases derive from IUnknown, so the identity pointer is fixed to the
        // IDocumentApplication side; COM requires the same IUnknown pointer from each query.
        // ISupportErrorInfo is offered according to the control value at the time of the query.
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, kDocumentInterfaceId))
            *object = static_cast<IDocumentApplication*>(this);
        else if (IsEqualIID(id, IID_ISupportErrorInfo) && ControlNumber(L"SupportErrorInfo"))
            *object = static_cast<ISupportErrorInfo*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_count); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The result is kept in a local because m_count no longer exists once the object has
        // deleted itself.
        LONG count = --m_count;
        if (count == 0)
            delete this;
        return static_cast<ULONG>(count);
    }

    HRESULT STDMETHODCALLTYPE Method1(BSTR address) override
    {
        Record(L"1 " + std::wstring(address, SysStringLen(address)));
        return Outcome(1);
    }
    HRESULT STDMETHODCALLTYPE Method2() override
    {
        Record(L"2");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Method3(BSTR address) override
    {
        Record(L"3 " + std::wstring(address, SysStringLen(address)));
        return Outcome(3);
    }
    HRESULT STDMETHODCALLTYPE Method4() override
    {
        Record(L"4");
        return Outcome(4);
    }

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID id) override
    {
        return IsEqualIID(id, kDocumentInterfaceId) ? S_OK : S_FALSE;
    }

private:
    LONG m_count = 0;
};

class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static in WinMain and is not freed through its count, so fixed values
    // serve.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* document = new Document;
        // A temporary reference guards the object during the query. On success the count goes 0,
        // 1, 2, 1 and the client owns the rest; on failure it goes 0, 1, 0, which destroys the
        // object and may end the server.
        document->AddRef();
        HRESULT result = document->QueryInterface(id, object);
        document->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        // Taking a lock makes the count nonzero, so the ReleaseServer call that follows matters
        // only when the last lock is given back.
        g_serverLocks += lock ? 1 : -1;
        ReleaseServer();
        return S_OK;
    }
};

constexpr UINT_PTR kCheckTimer = 1;
constexpr UINT kCheckMilliseconds = 500;
// A server nobody used, or one whose client died holding an object, does not outlive this.
constexpr DWORD kLifetimeLimitMilliseconds = 120000;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    static Factory factory;
    if (FAILED(CoRegisterClassObject(kDocumentClassId, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &g_classCookie))) {
        CoUninitialize();
        return 2;
    }

    // The limit runs from the start of the process, not from the last call. Unsigned subtraction
    // keeps the elapsed time right even if the tick counter wraps to zero in between.
    DWORD started = GetTickCount();
    // GetMessageW blocks while nothing arrives, so the timer wakes the loop every half second to
    // let it check the limit.
    SetTimer(nullptr, kCheckTimer, kCheckMilliseconds, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && GetTickCount() - started > kLifetimeLimitMilliseconds)
            break;
        // Calls into a single-threaded apartment arrive as window messages; without dispatching,
        // no client call would be served.
        DispatchMessageW(&message);
    }
    // Still set when the loop ended without ReleaseServer, as it does at the time limit.
    if (g_classCookie)
        CoRevokeClassObject(g_classCookie);
    CoUninitialize();
    return 0;
}
