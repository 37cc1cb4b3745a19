// DllRegisterServer and DllUnregisterServer: the registry script's keys, its removal rules and
// the type library.
#include "NavHookDll.h"
#include "NavHookIds.h"
#include "RegistryTree.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <string>
#include <vector>

namespace navhook::test {
namespace {

// Drives the DLL's register and unregister exports and compares what then stands in the registry
// with lists written out here. Helper functions turn registry trees into lists of lines, so one
// comparison covers a whole tree and an extra or missing line fails it. The fixture loads one DLL
// for the whole suite and unregisters it before each test, while tests about other paths load a
// temporary copy as well. The tests share the real registry, so each registers first and checks
// afterwards.
const std::wstring kClassKey = std::wstring(L"CLSID\\") + kNavHookObjClassIdText;
const std::wstring kHelpersKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const std::wstring kHelperKey = kHelpersKey + L"\\" + kNavHookObjClassIdText;
const std::wstring kTypeLibraryKey = std::wstring(L"TypeLib\\") + kNavHookLibraryIdText + L"\\1.0";

// The returned length counts the characters without the terminator, and the string is built from
// it. A failed call gives 0 and so an empty string; the buffer holds 520 characters.
std::wstring ModuleFileName(HMODULE module)
{
    wchar_t path[MAX_PATH * 2];
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH * 2);
    return std::wstring(path, length);
}

// The form is that of DumpRegistryTree: a line for the key itself, then one "key: name=value" line
// per value, with @ for the default value. Only the InprocServer32 path varies, so the caller
// passes the path of the DLL it registered.
std::vector<std::wstring> ExpectedClassKey(const std::wstring& dllPath)
{
    std::vector<std::wstring> lines = {
        kClassKey,
        kClassKey + L": @=Velmor NavHook Class",
        kClassKey + L"\\InprocServer32",
        kClassKey + L"\\InprocServer32: @=" + dllPath,
        kClassKey + L"\\InprocServer32: ThreadingModel=Apartment",
        kClassKey + L"\\ProgID",
        kClassKey + L"\\ProgID: @=VelmorNavHook.NavHookObj.1",
        kClassKey + L"\\Programmable",
        kClassKey + L"\\VersionIndependentProgID",
        kClassKey + L"\\VersionIndependentProgID: @=VelmorNavHook.NavHookObj",
    };
    // Vectors compare element by element, so the order must be that of the dump. In code unit
    // order a key comes before its own values, and ':' comes before '\\', which puts values ahead
    // of subkeys.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Both ProgIDs in one list, which interleaves once sorted: '.' comes before ':', so every
// "NavHookObj.1" line falls between "NavHookObj" and "NavHookObj: @=Velmor NavHook".
const std::vector<std::wstring> kExpectedProgIds = Sorted({
    L"VelmorNavHook.NavHookObj",
    L"VelmorNavHook.NavHookObj: @=Velmor NavHook",
    L"VelmorNavHook.NavHookObj\\CurVer",
    L"VelmorNavHook.NavHookObj\\CurVer: @=VelmorNavHook.NavHookObj.1",
    L"VelmorNavHook.NavHookObj.1",
    L"VelmorNavHook.NavHookObj.1: @=Velmor NavHook",
    L"VelmorNavHook.NavHookObj.1\\CLSID",
    L"VelmorNavHook.NavHookObj.1\\CLSID: @=" + std::wstring(kNavHookObjClassIdText),
});

// Every key the script writes, one listing.
std::vector<std::wstring> Registration()
{
    std::vector<std::wstring> lines = DumpRegistryTree(HKEY_CLASSES_ROOT, kClassKey);
    for (const wchar_t* progId : { L"VelmorNavHook.NavHookObj", L"VelmorNavHook.NavHookObj.1" }) {
        std::vector<std::wstring> more = DumpRegistryTree(HKEY_CLASSES_ROOT, progId);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    // The helper key lies under HKEY_LOCAL_MACHINE, the others under HKEY_CLASSES_ROOT. The joined
    // list stays unsorted, which is enough for comparing one call's result with another's.
    std::vector<std::wstring> helper = DumpRegistryTree(HKEY_LOCAL_MACHINE, kHelperKey);
    lines.insert(lines.end(), helper.begin(), helper.end());
    return lines;
}

std::vector<std::wstring> ProgIdKeys()
{
    std::vector<std::wstring> lines;
    for (const wchar_t* progId : { L"VelmorNavHook.NavHookObj", L"VelmorNavHook.NavHookObj.1" }) {
        std::vector<std::wstring> more = DumpRegistryTree(HKEY_CLASSES_ROOT, progId);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    // Joining two dumps does not give a sorted list, because the ".1" keys belong between the
    // lines of the first ProgID. Without this sort the comparison with kExpectedProgIds would fail
    // on order alone.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A copy of the DLL in a folder of its own, for paths the build folder does not have.
class DllCopy {
public:
    // A folder left from an earlier run does no harm: the result of creating it is ignored, and
    // the FALSE passed to CopyFileW lets the copy overwrite an old file. ASSERT macros cannot be
    // used in a constructor, so m_copied keeps the outcome for the test to assert.
    DllCopy(const std::wstring& folderName, const std::wstring& fileName = L"NavHook.dll")
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + folderName;
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_path = m_folder + L"\\" + fileName;
        m_copied = CopyFileW(WindowsPath(NAVHOOK_DLL_PATH).c_str(), m_path.c_str(), FALSE) != FALSE;
    }
    // The files go first because RemoveDirectoryW removes only an empty folder. Windows does not
    // delete a DLL that is still loaded, so a NavHookDll on this path must be gone before the copy
    // is.
    ~DllCopy()
    {
        for (const std::wstring& extra : m_extraFiles)
            DeleteFileW(extra.c_str());
        DeleteFileW(m_path.c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    bool Copied() const { return m_copied; }
    const std::wstring& Path() const { return m_path; }
    const std::wstring& Folder() const { return m_folder; }
    // Only notes a file for deletion; the caller creates it. A file put in the folder without this
    // call would keep the folder from being removed.
    void AddFile(const std::wstring& path) { m_extraFiles.push_back(path); }

private:
    std::wstring m_folder;
    std::wstring m_path;
    bool m_copied = false;
    std::vector<std::wstring> m_extraFiles;
};

class RegistrationTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        s_dll = new NavHookDll;
    }
    // The DLL object goes before COM is closed on this thread, the reverse of the order in
    // SetUpTestSuite.
    static void TearDownTestSuite()
    {
        delete s_dll;
        CoUninitialize();
    }
    // Clears what an earlier test or an aborted run left, so that each test starts without the
    // script's keys. The type library stays registered through this, so no test may take its
    // absence for granted. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(s_dll->Loaded());
        s_dll->unregisterServer();
    }

    // Asks the loaded module for its path, so that expected values have the spelling Windows
    // reports and not that of the build's path macro.
    static std::wstring DllPath() { return ModuleFileName(s_dll->Module()); }

    static NavHookDll* s_dll;
};

NavHookDll* RegistrationTest::s_dll = nullptr;

TEST_F(RegistrationTest, RegisteringWritesTheScriptsKeys)
{
    ASSERT_EQ(s_dll->registerServer(), S_OK);
    EXPECT_EQ(DumpRegistryTree(HKEY_CLASSES_ROOT, kClassKey), ExpectedClassKey(DllPath()));
    EXPECT_EQ(ProgIdKeys(), kExpectedProgIds);
    // A list of one line means that the key exists and has neither values nor subkeys.
    EXPECT_EQ(DumpRegistryTree(HKEY_LOCAL_MACHINE, kHelperKey), std::vector<std::wstring> { kHelperKey });
}

TEST_F(RegistrationTest, RegisteringTwiceGivesTheSameKeys)
{
    ASSERT_EQ(s_dll->registerServer(), S_OK);
    std::vector<std::wstring> once = Registration();
    ASSERT_EQ(s_dll->registerServer(), S_OK);
    EXPECT_EQ(Registration(), once);
}

TEST_F(RegistrationTest, RegisteringRegistersTheTypeLibraryWithItsHelpFolder)
{
    ASSERT_EQ(s_dll->registerServer(), S_OK);
    std::wstring path = DllPath();
    EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, kTypeLibraryKey), L"Velmor NavHook 1.0 Type Library");
    EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, kTypeLibraryKey + L"\\0\\win32"), path);
    // The help folder keeps its trailing backslash: for C:\out\NavHook.dll the last backslash is
    // at index 6, so the first 7 characters, C:\out\, are expected.
    EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, kTypeLibraryKey + L"\\HELPDIR"), path.substr(0, path.find_last_of(L'\\') + 1));

    // The object serves its type information from the registered library.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(s_dll->getClassObject(kNavHookObjClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IDispatch* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    ITypeInfo* info = nullptr;
    ASSERT_EQ(object->GetTypeInfo(0, 0, &info), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, kNavHookObjInterfaceId));
    // The attributes belong to the type information that handed them out, so they go back to it
    // before it is released.
    info->ReleaseTypeAttr(attributes);
    info->Release();

    // GetIDsOfNames takes pointers to non-const characters, so the name is an array and not a
    // literal.
    wchar_t name[] = L"NoSuchMember";
    LPOLESTR names[] = { name };
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    // The interface argument is reserved: anything but IID_NULL is refused.
    EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
    object->Release();
}

TEST_F(RegistrationTest, UnregisteringKeepsClsidAndTheTypeLibrary)
{
    ASSERT_EQ(s_dll->registerServer(), S_OK);
    ASSERT_EQ(s_dll->unregisterServer(), S_OK);
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kClassKey));
    // Relies on a missing key giving no lines in the dump.
    EXPECT_TRUE(ProgIdKeys().empty());
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kHelperKey));
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer"));

    ITypeLib* library = nullptr;
    EXPECT_EQ(LoadRegTypeLib(kNavHookLibraryId, 1, 0, 0, &library), S_OK) << "the type library stays registered";
    // The expectation above does not end the test when it fails, so the pointer may still be null
    // here.
    if (library)
        library->Release();

    EXPECT_EQ(s_dll->unregisterServer(), S_OK) << "unregistering what is not registered succeeds too";
}

// The folder of helpers is shared with other products: unregistering may remove it only when no
// other helper is left in it. The last check therefore holds only on a machine where no further
// helper is registered.
TEST_F(RegistrationTest, OtherHelpersKeepTheirFolder)
{
    const std::wstring otherHelper = kHelpersKey + L"\\{00000000-0000-0000-0000-0000000000AB}";
    CreateRegistryKey(HKEY_LOCAL_MACHINE, otherHelper);
    ASSERT_EQ(s_dll->registerServer(), S_OK);
    ASSERT_EQ(s_dll->unregisterServer(), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kHelperKey));
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, otherHelper));
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, otherHelper);

    // Alone, the helper takes its folder with it.
    ASSERT_EQ(s_dll->registerServer(), S_OK);
    ASSERT_EQ(s_dll->unregisterServer(), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kHelpersKey));
}

TEST_F(RegistrationTest, ForeignSubkeyKeepsTheClassUntilTheNextRegistration)
{
    ASSERT_EQ(s_dll->registerServer(), S_OK);
    const std::wstring foreign = kClassKey + L"\\Added By Someone Else";
    SetRegistryString(HKEY_CLASSES_ROOT, foreign, nullptr, L"theirs");

    ASSERT_EQ(s_dll->unregisterServer(), S_OK);
    // Already in the dump's order without a sort, since ':' comes before '\\'. The class key keeps
    // its default value because the foreign subkey keeps the key itself alive.
    std::vector<std::wstring> left = {
        kClassKey,
        kClassKey + L": @=Velmor NavHook Class",
        foreign,
        foreign + L": @=theirs",
    };
    EXPECT_EQ(DumpRegistryTree(HKEY_CLASSES_ROOT, kClassKey), left) << "only the script's own subkeys go";

    ASSERT_EQ(s_dll->registerServer(), S_OK);
    EXPECT_EQ(DumpRegistryTree(HKEY_CLASSES_ROOT, kClassKey), ExpectedClassKey(DllPath())) << "ForceRemove clears the class key";
}

// Quotes matter because registry scripts put string values between single quotes, where a quote
// within the path could end the value early. The last folder name would lose characters in any
// conversion through a code page.
TEST_F(RegistrationTest, DllPathIsWrittenUnchanged)
{
    struct Case {
        const wchar_t* folder;
    };
    const Case cases[] = {
        { L"navhook it's quoted" },
        { L"navhook 'twice' quoted" },
        { L"navhook \u041f\u0430\u043f\u043a\u0430 \u6587\u4ef6" }, // outside any one code page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "folder " << testing::PrintToString(std::wstring(c.folder)));
        DllCopy copy(c.folder);
        ASSERT_TRUE(copy.Copied());
        {
            NavHookDll dll(copy.Path());
            ASSERT_TRUE(dll.Loaded());
            // The suite's own DLL is loaded at the same time. Were the loader to answer with that
            // module, the checks below would test the wrong path.
            ASSERT_EQ(ModuleFileName(dll.Module()), copy.Path()) << "the copy is a module of its own";
            ASSERT_EQ(dll.registerServer(), S_OK);
            EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32"), copy.Path());
            EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, kTypeLibraryKey + L"\\0\\win32"), copy.Path());
            EXPECT_EQ(dll.unregisterServer(), S_OK);
        }
    }
}

TEST_F(RegistrationTest, TypeLibraryBesideTheDllIsTheFallback)
{
    DllCopy copy(L"navhook without type library");
    ASSERT_TRUE(copy.Copied());
    // FALSE keeps the DLL's other resources, so only the type library changes. The update has to
    // be finished before the copy is loaded, as the file of a loaded module cannot be rewritten.
    HANDLE update = BeginUpdateResourceW(copy.Path().c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    // A type library resource that cannot be read is as good as none.
    char unreadable[64] = "not a type library";
    // Replaces a resource only if type, name and language all match; otherwise a second one would
    // be added beside the first.
    ASSERT_TRUE(UpdateResourceW(update, L"TYPELIB", MAKEINTRESOURCEW(1), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), unreadable, sizeof unreadable));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));

    {
        NavHookDll dll(copy.Path());
        ASSERT_TRUE(dll.Loaded());
        EXPECT_NE(dll.registerServer(), S_OK) << "neither the resource nor a .tlb file";
        // Also clears whatever the failed registration had already written.
        EXPECT_EQ(dll.unregisterServer(), S_OK);
    }

    // Has the DLL's base name and folder, which is where the fallback is expected to look.
    const std::wstring tlb = copy.Folder() + L"\\NavHook.tlb";
    ASSERT_TRUE(CopyFileW(WindowsPath(NAVHOOK_TLB_PATH).c_str(), tlb.c_str(), FALSE));
    copy.AddFile(tlb);
    {
        NavHookDll dll(copy.Path());
        ASSERT_TRUE(dll.Loaded());
        ASSERT_EQ(dll.registerServer(), S_OK);
        // The registered path is now that of the .tlb file and not of the DLL, while the help
        // folder is still the one they share.
        EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, kTypeLibraryKey + L"\\0\\win32"), tlb);
        EXPECT_EQ(RegistryString(HKEY_CLASSES_ROOT, kTypeLibraryKey + L"\\HELPDIR"), copy.Folder() + L"\\");
        EXPECT_EQ(dll.unregisterServer(), S_OK);
    }
}

} // namespace
} // namespace navhook::test
