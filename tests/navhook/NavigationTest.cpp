// Navigations fired by the browser stand-in into NavHook.dll, handed over to the document
// application stand-in in its own process, with the message boxes read and closed by the test.
#include "BrowserStandIn.h"
#include "DocumentStandInControl.h"
#include "MessageBoxWatcher.h"
#include "NavHookDll.h"
#include "NavHookIds.h"
#include "RegistryTree.h"

#include <gtest/gtest.h>

#include <exdispid.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace navhook::test {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::wstring>;

const std::wstring kDocumentClassKey = std::wstring(L"CLSID\\") + kDocumentClassIdText;

// Extensions registered for the tests, with the default value of their key.
struct RegisteredExtension {
    // Without the leading dot, which is added when the key name is built.
    const wchar_t* extension;
    DWORD type;
    // Narrow text, because the REG_BINARY entry stores these bytes directly; for REG_SZ they are
    // widened first.
    const char* className; // none: a key without a default value
};

// The first four entries differ in what follows the same prefix, and their lengths matter:
// "Velmor.Document." is 16 characters, so eight more make 24, which with the NUL still fits, and
// nine more make 25, which does not.
const RegisteredExtension kExtensions[] = {
    { L"navhooktest-doc", REG_SZ, "Velmor.Document.1" },
    { L"navhooktest-exact", REG_SZ, "Velmor.Document" },
    { L"navhooktest-24", REG_SZ, "Velmor.Document.ABCDEFGH" },   // 24 characters: fits with its NUL
    { L"navhooktest-25", REG_SZ, "Velmor.Document.ABCDEFGHI" },  // 25 characters: does not fit
    { L"navhooktest-long", REG_SZ, "Velmor.Document.Presentation.2" },
    { L"navhooktest-binary", REG_BINARY, "Velmor.Document.7" },
    { L"navhooktest-other", REG_SZ, "Other.Document.1" },
    { L"navhooktest-lower", REG_SZ, "velmor.document.1" },
    { L"navhooktest-short", REG_SZ, "Velmor.Doc" },
    { L"navhooktest-nodefault", REG_NONE, nullptr },
};

void RegisterTestExtensions()
{
    for (const RegisteredExtension& e : kExtensions) {
        std::wstring key = std::wstring(L".") + e.extension;
        // Starts from nothing, so a default value left by an interrupted run cannot turn the key
        // that should have none into a match.
        DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
        if (!e.className) {
            // Writing a different named value creates the key while its default value stays unset.
            // The entry's type is not looked at in this case.
            SetRegistryString(HKEY_CLASSES_ROOT, key, L"Content Type", L"application/x-navhook-test");
            continue;
        }
        std::string name = e.className;
        if (e.type == REG_BINARY) {
            // Stored as single-byte characters without a terminating NUL: 17 bytes for
            // "Velmor.Document.7".
            SetRegistryValue(HKEY_CLASSES_ROOT, key, nullptr, REG_BINARY, name.data(), static_cast<DWORD>(name.size()));
        } else {
            // Copying character by character is enough, since the names are plain ASCII.
            std::wstring wide(name.begin(), name.end());
            SetRegistryString(HKEY_CLASSES_ROOT, key, nullptr, wide);
        }
    }
}

void UnregisterTestExtensions()
{
    for (const RegisteredExtension& e : kExtensions)
        DeleteRegistryTree(HKEY_CLASSES_ROOT, std::wstring(L".") + e.extension);
}

std::wstring TempFile(const wchar_t* name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW's result ends with a backslash, so the name can be appended directly.
    return std::wstring(temp) + name;
}

// What the document application stand-in recorded.
class DocumentLog {
public:
    // Removes a log that an earlier run may have left, so that old lines are not taken for new
    // ones.
    DocumentLog() : m_path(TempFile(L"navhook-document-standin.log")) { Clear(); }
    ~DocumentLog() { DeleteFileW(m_path.c_str()); }

    const std::wstring& Path() const { return m_path; }
    void Clear() { DeleteFileW(m_path.c_str()); }

    // Reads the whole file and converts it line by line from UTF-8. A missing file gives no lines,
    // which is how a test sees that the application was never reached.
    Lines Read() const
    {
        std::string bytes;
        if (FILE* file = _wfopen(m_path.c_str(), L"rb")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) != 0;)
                bytes.append(buffer, n);
            std::fclose(file);
        }
        Lines lines;
        size_t start = 0;
        // Only text that ends in a line feed counts as a line: "create\n4\n" gives two entries,
        // and an unfinished tail is ignored.
        for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = bytes.substr(start, end - start);
            // Measured first, with an explicit length so that no NUL is added. Characters outside
            // the basic plane become two units, and the result compares equal to the literals in
            // the tests.
            int length = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
            std::wstring wide(static_cast<size_t>(length), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(), length);
            lines.push_back(std::move(wide));
        }
        return lines;
    }

private:
    std::wstring m_path;
};

struct StandInBehaviour {
    DWORD failMethod = 0;
    HRESULT failCode = S_OK;
    const wchar_t* errorDescription = nullptr;
    bool supportErrorInfo = false;
};

void SetStandInBehaviour(const StandInBehaviour& behaviour)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDocumentStandInKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    auto setNumber = [&](const wchar_t* name, DWORD value) {
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    };
    setNumber(L"FailMethod", behaviour.failMethod);
    setNumber(L"FailCode", static_cast<DWORD>(behaviour.failCode));
    setNumber(L"SupportErrorInfo", behaviour.supportErrorInfo ? 1 : 0);
    if (behaviour.errorDescription) {
        std::wstring text = behaviour.errorDescription;
        // The size is in bytes and includes the NUL: two characters give (2 + 1) * 2 = 6.
        RegSetValueExW(key, L"ErrorDescription", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key, L"ErrorDescription");
    }
    RegCloseKey(key);
}

// The text a box shows for a code that the system may or may not have a text for.
bool IsTextForCode(const std::wstring& text, HRESULT code, const std::wstring& fallback)
{
    if (text == fallback)
        return true;
    // FormatMessageW allocates this buffer itself. If it finds no text the pointer stays null,
    // which LocalFree accepts.
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring system = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    // System messages end with a line break that the box does not show, so it is removed before
    // comparing.
    while (!system.empty() && (system.back() == L'\n' || system.back() == L'\r'))
        system.pop_back();
    return !system.empty() && text == system;
}

// One browser window with NavHook in it.
class BrowserWindow {
public:
    BrowserWindow(NavHookDll& dll, bool withWindowHandle = true)
        : m_window(CreateWindowExW(0, L"STATIC", L"browser stand-in", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr))
        , m_browser(withWindowHandle ? m_window : nullptr)
    {
        // Asking the DLL's export directly means NavHook need not be registered with COM for these
        // tests.
        IClassFactory* factory = nullptr;
        if (FAILED(dll.getClassObject(kNavHookObjClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
            return;
        factory->CreateInstance(nullptr, IID_IObjectWithSite, reinterpret_cast<void**>(&m_helper));
        factory->Release();
        if (m_helper)
            m_helper->SetSite(static_cast<IWebBrowser2*>(&m_browser));
    }
    ~BrowserWindow()
    {
        if (m_helper) {
            // Disconnects the helper while m_browser still exists; members are destroyed only
            // after this body has run.
            m_helper->SetSite(nullptr);
            m_helper->Release();
        }
        DestroyWindow(m_window);
    }

    // A helper that was created but did not subscribe to the browser's events would let every
    // navigation through, and tests expecting that would pass for the wrong reason.
    bool Ready() const { return m_helper && m_browser.Subscriptions().size() == 1; }
    HWND Window() const { return m_window; }
    BrowserStandIn& Browser() { return m_browser; }

    // True when NavHook cancelled the navigation.
    bool Navigate(const std::wstring& url)
    {
        BrowserStandIn::Navigation navigation = m_browser.FireBeforeNavigate2(url);
        EXPECT_EQ(navigation.result, S_OK);
        // A cancelled navigation has to be exactly 1. The usual VARIANT_TRUE is -1 and would fail
        // here.
        EXPECT_TRUE(navigation.cancel == 0 || navigation.cancel == 1) << navigation.cancel;
        return navigation.cancel != 0;
    }

private:
    // Declared before m_browser, whose initializer reads it; members are initialized in order of
    // declaration.
    HWND m_window;
    BrowserStandIn m_browser;
    IObjectWithSite* m_helper = nullptr;
};

class NavigationTestBase : public testing::Test {
protected:
    // Not called SetUpTestSuite, because each derived fixture has steps of its own to place before
    // or after this one.
    static void SetUpDll()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        RegisterTestExtensions();
        s_dll = new NavHookDll;
    }
    static void TearDownDll()
    {
        // Unloads the library while COM is still initialized on this thread. Each test's window
        // has been released by then, in TearDown.
        delete s_dll;
        s_dll = nullptr;
        UnregisterTestExtensions();
        CoUninitialize();
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_dll && s_dll->Loaded());
        // Every test gets a new browser and helper, while the loaded DLL is shared by the suite.
        m_window = std::make_unique<BrowserWindow>(*s_dll);
        ASSERT_TRUE(m_window->Ready());
    }
    void TearDown() override { m_window.reset(); }

    static NavHookDll* s_dll;
    std::unique_ptr<BrowserWindow> m_window;
    MessageBoxWatcher m_boxes;
};

NavHookDll* NavigationTestBase::s_dll = nullptr;

// Without the document application registered. These run first, before any stand-in server
// has been started, since COM would find a running server without the registry.
class NavigationWithoutApplication : public NavigationTestBase {
protected:
    static void SetUpTestSuite()
    {
        DeleteRegistryTree(HKEY_CLASSES_ROOT, kDocumentClassKey);
        SetUpDll();
    }
    static void TearDownTestSuite() { TearDownDll(); }
};

TEST_F(NavigationWithoutApplication, OtherAddressesAreLetThrough)
{
    // The address is first cut at its last "?", then the extension is what follows the last "." in
    // the rest. Thus "page?file=a.deploy" leaves "page" with no extension, while
    // "app.deploy?x=1?y=2" leaves "deploy?x=1". The entries with a NUL need the s suffix, since a
    // plain literal would end there when converted.
    const std::wstring addresses[] = {
        L"http://host/page?file=a.deploy",         // "deploy" only inside the query
        L"http://host/app.deploy#top",             // a fragment is part of the extension
        L"http://host/app.deploy?x=1?y=2",         // only the last "?" cuts: extension "deploy?x=1"
        L"http://localhost/page",                  // no "." at all
        L"http://host/app.deploy2",
        L"http://host/app.deplo",
        L"http://host/app.d\u0435ploy",            // a Cyrillic "e"
        L"http://host/file.navhooktest-none",      // no key for the extension
        L"http://host/file.navhooktest-other",     // another class
        L"http://host/file.navhooktest-lower",     // the prefix is compared exactly
        L"http://host/file.navhooktest-short",
        L"http://host/file.navhooktest-25",        // the class name does not fit the buffer
        L"http://host/file.navhooktest-long",
        L"http://host/file.navhooktest-nodefault", // a key without a default value
        L"http://host/file.",
        L"",
        // The address ends at its first NUL.
        L"http://host/a.html\0.deploy"s,
        L"\0http://host/a.deploy"s,
    };
    for (const std::wstring& address : addresses) {
        SCOPED_TRACE(testing::PrintToString(address));
        EXPECT_FALSE(m_window->Navigate(address));
    }
    // Checked once for the whole list, since an address that is let through must not show a box
    // either.
    EXPECT_TRUE(m_boxes.Take().empty());
}

TEST_F(NavigationWithoutApplication, MissingApplicationCancelsAndShowsTheCodesText)
{
    // "deploy" is recognized by the extension alone, without a registry lookup of the test's
    // making.
    EXPECT_TRUE(m_window->Navigate(L"http://host/app.deploy"));
    std::vector<SeenMessageBox> boxes = m_boxes.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(IsTextForCode(boxes[0].text, REGDB_E_CLASSNOTREG, L"Unknown error 0x80040154")) << testing::PrintToString(boxes[0].text);
    EXPECT_EQ(boxes[0].owner, m_window->Window()) << "the box belongs to the browser window";
    EXPECT_TRUE(boxes[0].errorIcon);

    // The second route: this extension is accepted because of the class name stored under its
    // registry key, and it meets the same missing application.
    EXPECT_TRUE(m_window->Navigate(L"http://host/report.navhooktest-doc"));
    EXPECT_EQ(m_boxes.Take().size(), 1u);
}

TEST_F(NavigationWithoutApplication, BoxHasNoOwnerWhenTheBrowserHasNoWindow)
{
    // A second browser beside the fixture's own. Only this one navigates, so the single box must
    // come from it.
    BrowserWindow windowless(*s_dll, false);
    ASSERT_TRUE(windowless.Ready());
    EXPECT_TRUE(windowless.Navigate(L"http://host/app.deploy"));
    std::vector<SeenMessageBox> boxes = m_boxes.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
}

TEST_F(NavigationWithoutApplication, OnlyAWellFormedBeforeNavigate2IsHandled)
{
    BrowserStandIn& browser = m_window->Browser();
    // A missing parameter block is refused whatever the event, even for one that is otherwise
    // ignored.
    EXPECT_EQ(browser.FireRaw(DISPID_BEFORENAVIGATE2, nullptr), E_INVALIDARG);
    EXPECT_EQ(browser.FireRaw(DISPID_ONQUIT, nullptr), E_INVALIDARG);

    // The full argument layout, with a URL that would be handed over.
    VARIANT url;
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = SysAllocString(L"http://host/app.deploy");
    VARIANT_BOOL cancel = 0;
    // In reverse order, as Automation passes them: index 0 is Cancel, index 5 the URL and index 6
    // the browser. The loop gives every entry a valid reference first, and the entries at 0 and 6
    // are then replaced.
    VARIANT arguments[7];
    for (VARIANT& argument : arguments) {
        V_VT(&argument) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&argument) = &url;
    }
    V_VT(&arguments[0]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&arguments[0]) = &cancel;
    V_VT(&arguments[6]) = VT_DISPATCH;
    V_DISPATCH(&arguments[6]) = static_cast<IWebBrowser2*>(&browser);
    DISPPARAMS parameters = { arguments, nullptr, 7, 0 };

    // The block is complete and its URL would be taken, so only the event number can be the reason
    // that Cancel stays 0.
    for (DISPID other : { DISPID_NAVIGATECOMPLETE2, DISPID_DOCUMENTCOMPLETE, DISPID_ONQUIT, DISPID_NEWWINDOW2 }) {
        EXPECT_EQ(browser.FireRaw(other, &parameters), S_OK) << other;
    }
    EXPECT_EQ(cancel, 0);

    // The array is unchanged, but with a count of 5 the URL at index 5 lies outside what the
    // handler may read.
    parameters.cArgs = 5;
    EXPECT_EQ(browser.FireRaw(DISPID_BEFORENAVIGATE2, &parameters), S_OK);
    EXPECT_EQ(cancel, 0) << "too few arguments";

    parameters.cArgs = 7;
    // A plain copy shares the string with url. The entry is overwritten below without being
    // cleared, so the string is freed only once, at the end.
    arguments[5] = url; // the URL itself instead of a reference to it
    EXPECT_EQ(browser.FireRaw(DISPID_BEFORENAVIGATE2, &parameters), S_OK);
    EXPECT_EQ(cancel, 0) << "the URL argument is no reference to a VARIANT";

    // A proper reference, but to a VARIANT without text: first VT_EMPTY, then VT_NULL. The type of
    // the entry is set again because the case before replaced it.
    VARIANT empty;
    VariantInit(&empty);
    V_VT(&arguments[5]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&arguments[5]) = &empty;
    EXPECT_EQ(browser.FireRaw(DISPID_BEFORENAVIGATE2, &parameters), S_OK);
    VARIANT null;
    V_VT(&null) = VT_NULL;
    V_VARIANTREF(&arguments[5]) = &null;
    EXPECT_EQ(browser.FireRaw(DISPID_BEFORENAVIGATE2, &parameters), S_OK);
    EXPECT_EQ(cancel, 0) << "no text in the URL";

    // Covers all the calls so far: none of the malformed ones may have shown a box.
    EXPECT_TRUE(m_boxes.Take().empty());

    // The same block, well formed, is acted upon (the application is missing: one box).
    V_VARIANTREF(&arguments[5]) = &url;
    EXPECT_EQ(browser.FireRaw(DISPID_BEFORENAVIGATE2, &parameters), S_OK);
    // Proves that the block built here is valid, so the refusals above were caused by the one
    // thing changed each time.
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(m_boxes.Take().size(), 1u);
    VariantClear(&url);
}

// With the stand-in registered as the document application. One object of the test's own keeps
// the server process alive between the cases.
class NavigationToApplication : public NavigationTestBase {
protected:
    static void SetUpTestSuite()
    {
        SetUpDll();
        s_log = new DocumentLog;
        SetStandInBehaviour({ });
        SetRegistryString(HKEY_CURRENT_USER, kDocumentStandInKey, L"Log", s_log->Path());
        SetRegistryString(HKEY_CLASSES_ROOT, kDocumentClassKey, nullptr, L"NavHook tests: document application stand-in");
        // Quoted because the value is a command line, and a path with spaces would otherwise be
        // split.
        SetRegistryString(HKEY_CLASSES_ROOT, kDocumentClassKey + L"\\LocalServer32", nullptr,
            L"\"" + WindowsPath(NAVHOOK_STANDIN_PATH) + L"\"");
        ITypeLib* library = nullptr;
        std::wstring standIn = WindowsPath(NAVHOOK_STANDIN_PATH);
        if (SUCCEEDED(LoadTypeLibEx(standIn.c_str(), REGKIND_REGISTER, &library)))
            library->Release();
        CoCreateInstance(kDocumentClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&s_keepAlive));
    }
    static void TearDownTestSuite()
    {
        // The object goes first, while its server is still running and COM is still initialized;
        // the registry keys, the log and the DLL follow.
        if (s_keepAlive)
            s_keepAlive->Release();
        s_keepAlive = nullptr;
        DeleteRegistryTree(HKEY_CLASSES_ROOT, kDocumentClassKey);
        DeleteRegistryTree(HKEY_CURRENT_USER, kDocumentStandInKey);
        delete s_log;
        s_log = nullptr;
        TearDownDll();
    }

    void SetUp() override
    {
        ASSERT_NE(s_keepAlive, nullptr) << "the document application stand-in did not start";
        NavigationTestBase::SetUp();
        // Undoes the settings of the test before. Clearing the log then drops that test's lines
        // and, for the first test, the "create" of the object that keeps the server alive.
        SetStandInBehaviour({ });
        s_log->Clear();
    }

    static DocumentLog* s_log;
    static IUnknown* s_keepAlive;
};

DocumentLog* NavigationToApplication::s_log = nullptr;
IUnknown* NavigationToApplication::s_keepAlive = nullptr;

TEST_F(NavigationToApplication, VelmorTargetsAreHandedOverWithoutTheirQuery)
{
    struct Case {
        std::wstring address;
        Lines calls;
    };
    // The number in the last line shows the route: 3 for the "deploy" extension in any letter
    // case, 1 for an extension whose registered class matches. In "a?b.deploy?x=1" only the last
    // "?" cuts, so the first stays in the address. In "a.deploy?x\0.html" the NUL ends the address
    // first, and then the "?" cuts off the x.
    const Case cases[] = {
        { L"http://host/app.deploy?x=1", { L"create", L"4", L"3 http://host/app.deploy" } },
        // The address ends at its first NUL.
        { L"http://host/a.deploy\0"s, { L"create", L"4", L"3 http://host/a.deploy" } },
        { L"http://host/a.deploy?x\0.html"s, { L"create", L"4", L"3 http://host/a.deploy" } },
        { L"http://host/r.navhooktest-doc\0.x"s, { L"create", L"4", L"1 http://host/r.navhooktest-doc" } },
        { L"HTTP://HOST/APP.DEPLOY?X=1", { L"create", L"4", L"3 HTTP://HOST/APP.DEPLOY" } },
        { L"http://host/app.DePlOy", { L"create", L"4", L"3 http://host/app.DePlOy" } },
        { L"http://host/a?b.deploy?x=1", { L"create", L"4", L"3 http://host/a?b.deploy" } },
        { L"file:///C:/docs/report.navhooktest-doc", { L"create", L"4", L"1 file:///C:/docs/report.navhooktest-doc" } },
        { L"http://host/r.navhooktest-exact?v=2", { L"create", L"4", L"1 http://host/r.navhooktest-exact" } },
        { L"http://host/r.navhooktest-24", { L"create", L"4", L"1 http://host/r.navhooktest-24" } },
        { L"http://host/r.navhooktest-binary", { L"create", L"4", L"1 http://host/r.navhooktest-binary" } },
        // Characters that no single code page holds reach the application unchanged.
        { L"http://host/\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442 \u6587\u6863 \U0001F600.deploy?\u00e9=1",
            { L"create", L"4", L"3 http://host/\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442 \u6587\u6863 \U0001F600.deploy" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.address));
        // Each case compares the complete log, so lines of the previous one must be gone.
        s_log->Clear();
        EXPECT_TRUE(m_window->Navigate(c.address));
        EXPECT_EQ(s_log->Read(), c.calls);
    }
    EXPECT_TRUE(m_boxes.Take().empty());
}

TEST_F(NavigationToApplication, EveryNavigationCreatesItsOwnDocumentObject)
{
    EXPECT_TRUE(m_window->Navigate(L"http://host/one.deploy"));
    EXPECT_TRUE(m_window->Navigate(L"http://host/two.deploy"));
    // Two "create" lines show that no object is kept for the second navigation, even though both
    // are served by the same running process.
    Lines expected = { L"create", L"4", L"3 http://host/one.deploy", L"create", L"4", L"3 http://host/two.deploy" };
    EXPECT_EQ(s_log->Read(), expected);
}

TEST_F(NavigationToApplication, LetThroughAddressesNeverReachTheApplication)
{
    EXPECT_FALSE(m_window->Navigate(L"http://host/page?file=a.deploy"));
    EXPECT_FALSE(m_window->Navigate(L"http://host/r.navhooktest-25"));
    // Not even "create" may appear, so the decision is made before the application is contacted.
    EXPECT_TRUE(s_log->Read().empty());
}

TEST_F(NavigationToApplication, FailingCallsAreReportedAndStopTheHandOver)
{
    struct Case {
        StandInBehaviour behaviour;
        const wchar_t* address;
        Lines calls;
        // Null where the system is expected to have a text of its own.
        const wchar_t* fallbackText; // what the box shows when the system has no text for the code
    };
    // The codes cover each kind of text: a system message, two numbers counted from 0x80040200
    // (0xEF23 is 61219, and 1), and a code outside that range shown in hexadecimal. Failing
    // Method4 also shows that the address is then not passed on.
    const Case cases[] = {
        { { 4, E_ACCESSDENIED }, L"http://host/a.deploy", { L"create", L"4" }, nullptr },
        { { 3, static_cast<HRESULT>(0x8004F123) }, L"http://host/a.deploy", { L"create", L"4", L"3 http://host/a.deploy" },
            L"IDispatch error #61219" },
        { { 1, static_cast<HRESULT>(0x80040201) }, L"http://host/a.navhooktest-doc", { L"create", L"4", L"1 http://host/a.navhooktest-doc" },
            L"IDispatch error #1" },
        { { 3, static_cast<HRESULT>(0xA0001234) }, L"http://host/a.deploy", { L"create", L"4", L"3 http://host/a.deploy" },
            L"Unknown error 0xA0001234" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.address)) + " failing method " + std::to_string(c.behaviour.failMethod));
        // Written before the navigation, and left for the next case or the next test's SetUp to
        // replace.
        SetStandInBehaviour(c.behaviour);
        s_log->Clear();
        EXPECT_TRUE(m_window->Navigate(c.address)) << "a failed hand-over still cancels";
        EXPECT_EQ(s_log->Read(), c.calls);
        std::vector<SeenMessageBox> boxes = m_boxes.Take();
        // One failure means one box, and the checks below need its entry to exist.
        ASSERT_EQ(boxes.size(), 1u);
        if (c.fallbackText) {
            EXPECT_TRUE(IsTextForCode(boxes[0].text, c.behaviour.failCode, c.fallbackText)) << testing::PrintToString(boxes[0].text);
        } else {
            EXPECT_TRUE(IsTextForCode(boxes[0].text, c.behaviour.failCode, L"")) << testing::PrintToString(boxes[0].text);
        }
        EXPECT_EQ(boxes[0].owner, m_window->Window());
    }
}

TEST_F(NavigationToApplication, ErrorObjectOfTheApplicationProcess)
{
    // Windows carries the application's error object across the process boundary and the box
    // shows its description; Wine does not carry it, and the box shows the code's text. The
    // same paths are covered in one process by the failure report tests.
    const HRESULT code = static_cast<HRESULT>(0x8004F123);
    for (bool declared : { false, true }) {
        SCOPED_TRACE(declared ? "declared through ISupportErrorInfo" : "not declared");
        SetStandInBehaviour({ 3, code, L"The document server is busy", declared });
        EXPECT_TRUE(m_window->Navigate(L"http://host/a.deploy"));
        std::vector<SeenMessageBox> boxes = m_boxes.Take();
        ASSERT_EQ(boxes.size(), 1u);
        // Either text is accepted, because which one appears depends on the system and not on the
        // code under test.
        EXPECT_TRUE(boxes[0].text == L"The document server is busy" || IsTextForCode(boxes[0].text, code, L"IDispatch error #61219"))
            << testing::PrintToString(boxes[0].text);
    }
}

} // namespace
} // namespace navhook::test
