// The hand-over's failure reports, with document objects of the test's own process put behind
// the object-creation seam: error objects stay on this thread, as they do not everywhere between
// processes.
#include "BrowserStandIn.h"
#include "DocumentApplication.h"
#include "tests/support/FailingAllocations.h"

using allocation_seam::AllocationsAllowed;
using allocation_seam::FailingAllocations;
#include "FailureReport.h"
#include "MessageBoxWatcher.h"
#include "NavHookIds.h"
#include "NavHookObj.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <oleauto.h>

#include <exdispid.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace navhook::test {
namespace {

using Lines = std::vector<std::wstring>;

// The system's text for a code where it has one (Wine lacks some), else the given fallback.
std::wstring TextForCode(HRESULT code, const std::wstring& fallback)
{
    // Asks the same function that the reports are compared with, so an expectation holds on
    // systems with and without a text for the code.
    std::wstring text = SystemMessageText(code);
    return text.empty() ? fallback : text;
}

// A document object that records its calls and fails as it is told.
class FakeDocument final : public IDocumentApplication, public ISupportErrorInfo, public IRunnableObject {
public:
    // The constructor's defaults let the test tables name only what differs: { 4, E_FAIL } fails
    // Method4 with no error object, and { } describes a document that succeeds throughout.
    struct Behaviour {
        Behaviour(int failMethod = 0, HRESULT failCode = E_FAIL, std::wstring errorDescription = { },
            bool supportErrorInfo = false, bool documentInterface = true)
            : failMethod(failMethod)
            , failCode(failCode)
            , errorDescription(std::move(errorDescription))
            , supportErrorInfo(supportErrorInfo)
            , documentInterface(documentInterface)
        {
        }
        // 0 matches no call, so nothing fails.
        int failMethod; // 1, 3, 4; 5 for IRunnableObject::Run
        HRESULT failCode;
        std::wstring errorDescription; // set as the thread's error object when not empty
        bool supportErrorInfo;
        // When false, only the query for the document interface is refused. IUnknown still
        // answers, so creation succeeds and the failure comes one step later.
        bool documentInterface;
    };

    // The list is held by reference and outlives the object, which is how "destroyed" can still be
    // read after the last release.
    FakeDocument(Behaviour behaviour, Lines& calls) : m_behaviour(std::move(behaviour)), m_calls(calls) { m_calls.push_back(L"create"); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (IsEqualIID(id, IID_IUnknown) || (IsEqualIID(id, kDocumentInterfaceId) && m_behaviour.documentInterface))
            *object = static_cast<IDocumentApplication*>(this);
        else if (IsEqualIID(id, IID_ISupportErrorInfo) && m_behaviour.supportErrorInfo)
            *object = static_cast<ISupportErrorInfo*>(this);
        else if (IsEqualIID(id, IID_IRunnableObject))
            *object = static_cast<IRunnableObject*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG count = --m_count;
        if (count == 0) {
            // The last release can fall inside the stretch where allocations are refused, and
            // push_back may need memory. The line is recorded before the deletion because m_calls
            // is a member of this object.
            AllocationsAllowed recording;
            m_calls.push_back(L"destroyed");
            delete this;
        }
        return count;
    }

    // The double records its calls even while the code under test is refused memory.
    HRESULT STDMETHODCALLTYPE Method1(BSTR address) override
    {
        AllocationsAllowed recording;
        return Call(1, L"1 " + Text(address));
    }
    HRESULT STDMETHODCALLTYPE Method2() override
    {
        AllocationsAllowed recording;
        return Call(2, L"2");
    }
    HRESULT STDMETHODCALLTYPE Method3(BSTR address) override
    {
        AllocationsAllowed recording;
        return Call(3, L"3 " + Text(address));
    }
    HRESULT STDMETHODCALLTYPE Method4() override
    {
        AllocationsAllowed recording;
        return Call(4, L"4");
    }

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID id) override
    {
        return IsEqualIID(id, kDocumentInterfaceId) ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE GetRunningClass(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Run(LPBINDCTX) override
    {
        AllocationsAllowed recording;
        return Call(5, L"run");
    }
    BOOL STDMETHODCALLTYPE IsRunning() override { return FALSE; }
    HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override { return S_OK; }

private:
    static std::wstring Text(BSTR text) { return std::wstring(text, SysStringLen(text)); }

    // Records first and decides the outcome afterwards, so a failing call appears in the list too.
    // Method numbers 1 to 4 are the interface's methods, and 5 stands for Run.
    HRESULT Call(int method, std::wstring record)
    {
        m_calls.push_back(std::move(record));
        if (method != m_behaviour.failMethod)
            return S_OK;
        // With no description the thread's error object is left untouched, so whatever was there
        // before the call is still there after it.
        if (!m_behaviour.errorDescription.empty())
            SetThreadError(m_behaviour.errorDescription);
        return m_behaviour.failCode;
    }

public:
    // Static, so that a test can plant an error object on the thread with no document involved.
    static void SetThreadError(const std::wstring& description)
    {
        ICreateErrorInfo* create = nullptr;
        if (FAILED(CreateErrorInfo(&create)))
            return;
        // SetDescription's parameter is not const although the text is only read, hence the cast.
        create->SetDescription(const_cast<wchar_t*>(description.c_str()));
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    }

private:
    Behaviour m_behaviour;
    Lines& m_calls;
    ULONG m_count = 0;
};

// What the seam hands out next.
struct Creation {
    // CreateFakeDocument looks at these in a fixed order: the exception wins over a failing
    // result, which wins over the null object. With the defaults it builds a document from
    // behaviour.
    HRESULT result = S_OK;
    bool nullObject = false;
    bool throwBadAlloc = false;
    FakeDocument::Behaviour behaviour;
};

// The creator function receives nothing but the output pointer, so its instructions and the call
// list live at namespace scope. SetUp resets both before each test.
Creation g_creation;
Lines g_calls;

HRESULT CreateFakeDocument(IUnknown** object)
{
    // Memory stays available for the double itself, so that refused allocations hit only the code
    // under test.
    AllocationsAllowed creating;
    if (g_creation.throwBadAlloc)
        throw std::bad_alloc();
    if (FAILED(g_creation.result))
        return g_creation.result;
    if (g_creation.nullObject) {
        *object = nullptr;
        return S_OK;
    }
    auto* document = new FakeDocument(g_creation.behaviour, g_calls);
    // The count starts at zero. This first reference belongs to the caller, and giving it back is
    // what records "destroyed".
    document->AddRef();
    *object = static_cast<IDocumentApplication*>(document);
    return S_OK;
}

class FailureReportTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Installed for the whole suite. TearDownTestSuite passes null before it leaves COM, so
        // later tests in this process do not reach the fake.
        SetDocumentObjectCreatorForTesting(CreateFakeDocument);
    }
    static void TearDownTestSuite()
    {
        SetDocumentObjectCreatorForTesting(nullptr);
        CoUninitialize();
    }

    void SetUp() override
    {
        g_creation = { };
        g_calls.clear();
        m_window = CreateWindowExW(0, L"STATIC", L"browser stand-in", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        // The helper is given this object as its site below, so it has to exist first and, in
        // TearDown, go last.
        m_browser = std::make_unique<BrowserStandIn>(m_window);
        ASSERT_EQ(NavHookObj::Create(IID_IObjectWithSite, reinterpret_cast<void**>(&m_helper)), S_OK);
        ASSERT_EQ(m_helper->SetSite(static_cast<IWebBrowser2*>(m_browser.get())), S_OK);
    }
    void TearDown() override
    {
        m_helper->SetSite(nullptr);
        m_helper->Release();
        m_browser.reset();
        DestroyWindow(m_window);
    }

    // Navigates to `address` and answers the one box it showed ("" when none was shown).
    std::wstring NavigateAndReadBox(const std::wstring& address)
    {
        BrowserStandIn::Navigation navigation = m_browser->FireBeforeNavigate2(address);
        EXPECT_EQ(navigation.result, S_OK);
        EXPECT_EQ(navigation.cancel, 1) << "a Velmor target stays cancelled whatever happens";
        // A message box blocks the navigation until it is closed. The watcher records a box before
        // it presses OK, so by the time the navigation has returned the box is already in the
        // list.
        std::vector<SeenMessageBox> boxes = m_boxes.Take();
        EXPECT_LE(boxes.size(), 1u);
        if (boxes.empty())
            return { };
        EXPECT_EQ(boxes[0].owner, m_window);
        EXPECT_TRUE(boxes[0].errorIcon);
        return boxes[0].text;
    }

    HWND m_window = nullptr;
    std::unique_ptr<BrowserStandIn> m_browser;
    IObjectWithSite* m_helper = nullptr;
    // A member rather than a local, so the watching thread runs before SetUp begins and until
    // after TearDown ends, and a box shown in either is closed as well.
    MessageBoxWatcher m_boxes;
};

TEST_F(FailureReportTest, SuccessfulHandOverCallsInOrderAndReleasesTheObject)
{
    EXPECT_EQ(NavigateAndReadBox(L"http://host/app.deploy?x=1"), L"");
    // Run comes before any document method, the query is cut from the address, and "destroyed"
    // proves that no reference is left behind.
    Lines expected = { L"create", L"run", L"4", L"3 http://host/app.deploy", L"destroyed" };
    EXPECT_EQ(g_calls, expected);
}

TEST_F(FailureReportTest, BoxTextFollowsTheErrorObjectThenTheCode)
{
    // Numbers count from 0x80040200: 0x8004F123 minus that base is 0xEF23, or 61219.
    const HRESULT code = static_cast<HRESULT>(0x8004F123);
    const std::wstring codeText = L"IDispatch error #61219";
    struct Case {
        const char* name;
        FakeDocument::Behaviour behaviour;
        std::wstring text;
    };
    const Case cases[] = {
        { "error object, not declared", { 3, code, L"The document server is busy", false }, L"The document server is busy" },
        // Declared error information is taken from the thread and carried with the failure;
        // its description is still what the box shows.
        { "error object, declared", { 3, code, L"The document server is busy", true }, L"The document server is busy" },
        { "declared, but no error object", { 3, code, L"", true }, codeText },
        { "no error object", { 4, code, L"", false }, codeText },
        { "system text", { 4, E_ACCESSDENIED, L"", false }, SystemMessageText(E_ACCESSDENIED) },
        { "failing run", { 5, static_cast<HRESULT>(0xA0001234), L"", false }, L"Unknown error 0xA0001234" },
        { "no document interface", { 0, S_OK, L"", false, false }, TextForCode(E_POINTER, L"Unknown error 0x80004003") },
    };
    // Only the behaviour is replaced for each case; the other fields of g_creation keep their
    // SetUp defaults, so creation itself succeeds in all of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_creation.behaviour = c.behaviour;
        EXPECT_EQ(NavigateAndReadBox(L"http://host/app.deploy"), c.text);
    }
}

TEST_F(FailureReportTest, FailingCallEndsTheHandOver)
{
    g_creation.behaviour = { 4, E_FAIL };
    NavigateAndReadBox(L"http://host/app.deploy");
    // Method4 fails, so the address is never passed on with Method3, yet the object is still
    // released.
    Lines expected = { L"create", L"run", L"4", L"destroyed" };
    EXPECT_EQ(g_calls, expected);
}

TEST_F(FailureReportTest, CreationFailures)
{
    g_creation.result = REGDB_E_CLASSNOTREG;
    EXPECT_EQ(NavigateAndReadBox(L"http://host/app.deploy"), TextForCode(REGDB_E_CLASSNOTREG, L"Unknown error 0x80040154"));

    // Each step starts from a fresh Creation. Otherwise the failing result of the step before
    // would be returned ahead of the null object.
    g_creation = { };
    g_creation.nullObject = true;
    EXPECT_EQ(NavigateAndReadBox(L"http://host/app.deploy"), TextForCode(E_POINTER, L"Unknown error 0x80004003"));

    g_creation = { };
    g_creation.throwBadAlloc = true;
    EXPECT_EQ(NavigateAndReadBox(L"http://host/app.deploy"), L"Unknown error") << "a failure without a code";
    // None of the three ways to fail gets as far as constructing a document, so not even "create"
    // is recorded.
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(FailureReportTest, ErrorObjectLeftByOthersIsNotReported)
{
    // Placed on the thread before the navigation starts. The failing Method3 sets no error object
    // of its own, so the box must fall back to the code's text and not show this one.
    FakeDocument::SetThreadError(L"left over from something else");
    g_creation.behaviour = { 3, static_cast<HRESULT>(0x8004F123) };
    EXPECT_EQ(NavigateAndReadBox(L"http://host/app.deploy"), L"IDispatch error #61219");
}

TEST_F(FailureReportTest, LongDescriptionsAreCut)
{
    struct Case {
        std::wstring description;
        std::wstring shown;
    };
    // The box holds at most 255 UTF-16 units. After 254 letters a surrogate pair would take units
    // 255 and 256, so the whole pair is dropped and 254 remain; after 253 letters it takes 254 and
    // 255 and just fits.
    const std::wstring a254(254, L'a');
    const Case cases[] = {
        { std::wstring(255, L'x'), std::wstring(255, L'x') },
        { std::wstring(300, L'y'), std::wstring(255, L'y') },
        // The cut never splits a character made of two UTF-16 units.
        { a254 + L"\U0001F600" + L"tail", a254 },
        { a254.substr(1) + L"\U0001F600" + L"tail", a254.substr(1) + L"\U0001F600" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.size());
        g_creation.behaviour = { 3, E_FAIL, c.description, false };
        EXPECT_EQ(NavigateAndReadBox(L"http://host/app.deploy"), c.shown);
    }
}

// From the moment the target is known to be a Velmor document the navigation is cancelled and
// the failure shown, whichever allocation fails; nothing leaves the event handler.
TEST_F(FailureReportTest, EveryAllocationFailureStillCancelsAndReports)
{
    IDispatch* sink = nullptr;
    ASSERT_EQ(m_helper->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink)), S_OK);
    const std::wstring description = L"The document server is busy";
    g_creation.behaviour = { 3, static_cast<HRESULT>(0x8004F123), description, false };

    // Each round permits one allocation more than the last, which moves the failure through the
    // handler step by step. The loop ends with the first round in which nothing was refused, so it
    // adapts when the number of allocations changes.
    for (int allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        // BeforeNavigate2's arguments, made before allocations fail.
        VARIANT url;
        V_VT(&url) = VT_BSTR;
        V_BSTR(&url) = SysAllocString(L"http://host/app.deploy");
        VARIANT_BOOL cancel = 0;
        VARIANT arguments[7];
        // Event arguments come in reverse order: index 0 is Cancel and index 5 the URL. All are
        // pointed at the URL first, and then index 0 is replaced.
        for (VARIANT& argument : arguments) {
            V_VT(&argument) = VT_BYREF | VT_VARIANT;
            V_VARIANTREF(&argument) = &url;
        }
        V_VT(&arguments[0]) = VT_BYREF | VT_BOOL;
        V_BOOLREF(&arguments[0]) = &cancel;
        DISPPARAMS parameters = { arguments, nullptr, 7, 0 };

        // Stays empty if Invoke throws, which sets an escaped exception apart from a returned
        // error code.
        std::optional<HRESULT> result;
        bool triggered = false;
        {
            FailingAllocations failing(allowed);
            try {
                result = sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
            } catch (...) {
            }
            // Read while the guard is alive and kept for the checks below, which need memory
            // themselves and therefore run after it is gone.
            triggered = failing.Triggered();
        }
        VariantClear(&url);
        ASSERT_TRUE(result) << "an exception left Invoke";
        EXPECT_EQ(*result, S_OK);
        EXPECT_EQ(cancel, 1);
        std::vector<SeenMessageBox> boxes = m_boxes.Take();
        // Fatal, since the next check reads boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        // Without memory for the description, the box says what it says when nothing is known.
        EXPECT_EQ(boxes[0].text, triggered ? L"Unknown error" : description);
        if (!triggered)
            break;
    }
    sink->Release();
}

TEST(UnknownCodeTextTest, AutomationCodesAreNumberedFromTheirBase)
{
    struct Case {
        // Unsigned because codes with the top bit set do not fit a signed 32-bit literal; the
        // check casts them to HRESULT.
        unsigned long code;
        const wchar_t* text;
    };
    // The table brackets the numbered range. 0x80040200 itself is outside, 0x80040201 gives 1,
    // 0x80040300 gives 0x100 or 256, 0x8004FFFF gives 0xFDFF or 65023, and 0x80050000 is outside
    // again.
    const Case cases[] = {
        { 0x80040200, L"Unknown error 0x80040200" },
        { 0x80040201, L"IDispatch error #1" },
        { 0x80040300, L"IDispatch error #256" },
        { 0x8004FFFF, L"IDispatch error #65023" },
        { 0x80050000, L"Unknown error 0x80050000" },
        { 0x80004005, L"Unknown error 0x80004005" },
        { 0x800401F0, L"Unknown error 0x800401F0" },
        { 0xC0ABCDEF, L"Unknown error 0xC0ABCDEF" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnknownCodeText(static_cast<HRESULT>(c.code)), c.text);
}

TEST(SystemMessageTextTest, HasNoTrailingLineBreak)
{
    std::wstring text = SystemMessageText(E_ACCESSDENIED);
    // Has to be fatal: back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), L'\n');
    EXPECT_NE(text.back(), L'\r');
}

} // namespace
} // namespace navhook::test
