// What NavHook.dll carries, read back from the built file: version information, the Russian
// string table, the registry script, the type library and the export table.
#include "NavHookDll.h"
#include "NavHookIds.h"
#include "RegistryTree.h"

#include <gtest/gtest.h>

#include <oleauto.h>
#include <winver.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace navhook::test {
namespace {

const std::wstring kDllPath = WindowsPath(NAVHOOK_DLL_PATH);

// Holds a copy of the DLL's version block and answers queries on it. What Fixed() returns points
// into m_data, so it is valid only as long as this object lives. Tests check Loaded() before
// querying.
class VersionInformation {
public:
    VersionInformation()
    {
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeW(kDllPath.c_str(), &handle);
        m_data.resize(size);
        // A size of 0 means that no version block could be found; the read is then skipped and
        // m_loaded stays false.
        m_loaded = size && GetFileVersionInfoW(kDllPath.c_str(), 0, size, m_data.data());
    }
    bool Loaded() const { return m_loaded; }

    const VS_FIXEDFILEINFO* Fixed()
    {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(m_data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // None when the field is absent; an empty text when it is present and empty.
    std::optional<std::wstring> Field(const std::wstring& name)
    {
        void* value = nullptr;
        UINT length = 0;
        // The block name is language and code page in hex: 0409 is US English, 04b0 is 1200,
        // Unicode.
        std::wstring path = L"\\StringFileInfo\\040904b0\\" + name;
        if (!VerQueryValueW(m_data.data(), path.c_str(), &value, &length))
            return std::nullopt;
        // For a text the length is in characters and can include the terminator, which is stripped
        // below so that an empty field compares equal to L"".
        std::wstring text(static_cast<const wchar_t*>(value), length);
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return text;
    }

    std::vector<DWORD> Translations()
    {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(m_data.data(), L"\\VarFileInfo\\Translation", &value, &length))
            return { };
        auto* words = static_cast<const WORD*>(value);
        std::vector<DWORD> translations;
        // The length is in bytes here, and an entry is two words, language first and code page
        // second. MAKELONG takes the low word first, so 0x0409 and 1200 become 0x040904B0, the
        // same order as in the block name. The bound i + 1 leaves out an unpaired last word.
        for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2)
            translations.push_back(MAKELONG(words[i + 1], words[i]));
        return translations;
    }

private:
    std::vector<BYTE> m_data;
    bool m_loaded = false;
};

TEST(ResourceTest, VersionInformationHasEveryField)
{
    VersionInformation version;
    ASSERT_TRUE(version.Loaded());
    const VS_FIXEDFILEINFO* fixed = version.Fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(1, 0));
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);

    const std::map<std::wstring, std::wstring> fields = {
        { L"Comments", L"" },
        { L"CompanyName", L"Velmor Software" },
        { L"FileDescription", L"Velmor NavHook" },
        { L"FileVersion", L"1, 0, 0, 0" },
        { L"InternalName", L"NAVHOOK" },
        { L"LegalTrademarks", L"" },
        { L"OLESelfRegister", L"" },
        { L"OriginalFilename", L"NAVHOOK.DLL" },
        { L"PrivateBuild", L"" },
        { L"ProductName", L"Velmor NavHook" },
        { L"ProductVersion", L"1, 0, 0, 0" },
        { L"SpecialBuild", L"" },
    };
    // Field() returns an optional, so an empty text in the map still demands that the field is
    // present: an absent one gives nullopt and fails.
    for (const auto& [name, text] : fields)
        EXPECT_EQ(version.Field(name), text) << testing::PrintToString(name);

    // Exactly one translation is expected, and it matches the 040904b0 block that Field() reads.
    EXPECT_EQ(version.Translations(), std::vector<DWORD> { MAKELONG(1200, 0x0409) });
}

TEST(ResourceTest, StringTableIsRussian)
{
    // Mapped as a data file, the DLL's resources can be read without running its entry point.
    HMODULE image = LoadLibraryExW(kDllPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    // String 101 lives in block 101 / 16 + 1, at index 101 % 16.
    EXPECT_EQ(FindResourceExW(image, RT_STRING, MAKEINTRESOURCEW(7), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)), nullptr);
    // 101 / 16 + 1 gives block 7. The US English lookup above must find nothing, so the text is
    // shown to be stored under Russian and not under both languages.
    HRSRC block = FindResourceExW(image, RT_STRING, MAKEINTRESOURCEW(7), MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
    ASSERT_NE(block, nullptr);
    auto* entry = static_cast<const WCHAR*>(LockResource(LoadResource(image, block)));
    ASSERT_NE(entry, nullptr);
    // A block is a run of strings, each a length word followed by that many characters with no
    // terminator; an unused slot is a single zero word. 101 % 16 is 5, so five entries are stepped
    // over, each 1 + length words long.
    for (int i = 0; i < 101 % 16; ++i)
        entry += 1 + *entry;
    // entry now points at the length word, so the text starts one word later and is cut by that
    // length.
    EXPECT_EQ(std::wstring(entry + 1, *entry), L"Velmor NavHook");
    FreeLibrary(image);
}

TEST(ResourceTest, RegistryScriptIsEightBitTextWithCrLf)
{
    HMODULE image = LoadLibraryExW(kDllPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    HRSRC resource = FindResourceExW(image, L"REGISTRY", MAKEINTRESOURCEW(101), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(resource, nullptr);
    // The resource has no terminator of its own, so its size is passed along. The text is copied
    // because the resource memory goes away with FreeLibrary.
    std::string script(static_cast<const char*>(LockResource(LoadResource(image, resource))), SizeofResource(image, resource));
    FreeLibrary(image);

    // The very first bytes must be the root key, which also rules out a byte order mark.
    EXPECT_EQ(script.substr(0, 6), "HKCR\r\n");
    for (size_t i = 0; i < script.size(); ++i) {
        // A zero byte would mean sixteen-bit text. The assertions in this loop stop at the first
        // bad byte instead of reporting each one.
        ASSERT_NE(script[i], '\0') << "at byte " << i;
        if (script[i] == '\n') {
            ASSERT_TRUE(i > 0 && script[i - 1] == '\r') << "a bare line feed at byte " << i;
        }
    }
    // In the resource the module path is still a placeholder, inside the quotes that the script
    // syntax needs.
    EXPECT_NE(script.find("InprocServer32 = s '%MODULE%'"), std::string::npos);
}

// Takes over the BSTR: it is freed here and must not be used afterwards. A null one gives an empty
// text, and SysFreeString accepts null.
std::wstring TakeBstr(BSTR text)
{
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return result;
}

struct Documentation {
    std::wstring name;
    std::wstring help;
};

// MEMBERID_NIL asks for the type's own name and help rather than those of a member. If the call
// fails, both pointers stay null and the result is two empty texts, which the name comparisons
// then catch.
Documentation DocumentationOf(ITypeInfo* info)
{
    BSTR name = nullptr;
    BSTR help = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr);
    return { TakeBstr(name), TakeBstr(help) };
}

TEST(ResourceTest, TypeLibraryDescribesNavHookObj)
{
    ITypeLib* library = nullptr;
    // REGKIND_NONE loads the library without registering it, so the test leaves the registry
    // alone.
    ASSERT_EQ(LoadTypeLibEx(kDllPath.c_str(), REGKIND_NONE, &library), S_OK);

    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, kNavHookLibraryId));
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    EXPECT_EQ(attributes->lcid, 0u);
    EXPECT_EQ(attributes->syskind, SYS_WIN32);
    // Attribute structures belong to the object that handed them out and go back through that same
    // object, before its last Release.
    library->ReleaseTLibAttr(attributes);
    BSTR name = nullptr;
    BSTR help = nullptr;
    // Index -1 stands for the library itself, not for one of its types.
    ASSERT_EQ(library->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(TakeBstr(name), L"NAVHOOKLib");
    EXPECT_EQ(TakeBstr(help), L"Velmor NavHook 1.0 Type Library");
    // The coclass and the interface. A dual interface counts once, although it has two
    // descriptions that are examined separately below.
    EXPECT_EQ(library->GetTypeInfoCount(), 2u);

    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(library->GetTypeInfoOfGuid(kNavHookObjClassId, &coclass), S_OK);
    Documentation coclassDocumentation = DocumentationOf(coclass);
    EXPECT_EQ(coclassDocumentation.name, L"NavHookObj");
    EXPECT_EQ(coclassDocumentation.help, L"Velmor NavHook");
    TYPEATTR* type = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&type), S_OK);
    EXPECT_EQ(type->typekind, TKIND_COCLASS);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FCANCREATE);
    EXPECT_EQ(type->cImplTypes, 1);
    coclass->ReleaseTypeAttr(type);
    INT implementationFlags = 0;
    ASSERT_EQ(coclass->GetImplTypeFlags(0, &implementationFlags), S_OK);
    EXPECT_TRUE(implementationFlags & IMPLTYPEFLAG_FDEFAULT);
    HREFTYPE reference = 0;
    // The reference handle has meaning only within the type info that returned it, so it is
    // resolved through coclass again. Index 0 is the one implemented interface counted above.
    ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &reference), S_OK);
    ITypeInfo* implemented = nullptr;
    ASSERT_EQ(coclass->GetRefTypeInfo(reference, &implemented), S_OK);
    ASSERT_EQ(implemented->GetTypeAttr(&type), S_OK);
    EXPECT_TRUE(IsEqualGUID(type->guid, kNavHookObjInterfaceId));
    implemented->ReleaseTypeAttr(type);
    implemented->Release();
    coclass->Release();

    ITypeInfo* dual = nullptr;
    ASSERT_EQ(library->GetTypeInfoOfGuid(kNavHookObjInterfaceId, &dual), S_OK);
    Documentation interfaceDocumentation = DocumentationOf(dual);
    EXPECT_EQ(interfaceDocumentation.name, L"INavHookObj");
    EXPECT_EQ(interfaceDocumentation.help, L"INavHookObj Interface");
    ASSERT_EQ(dual->GetTypeAttr(&type), S_OK);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FDUAL);
    // The dispatch view includes inherited methods: 3 of IUnknown and 4 of IDispatch make 7. A
    // method added to the interface would raise this number.
    EXPECT_EQ(type->cFuncs, 7) << "IUnknown's and IDispatch's methods, none of its own";
    dual->ReleaseTypeAttr(type);

    // The interface half of the dual interface derives from stdole2's IDispatch.
    ASSERT_EQ(dual->GetRefTypeOfImplType(-1, &reference), S_OK);
    // Index -1 asks a dual interface's dispatch description for its other half, the vtable
    // interface.
    ITypeInfo* vtable = nullptr;
    ASSERT_EQ(dual->GetRefTypeInfo(reference, &vtable), S_OK);
    ASSERT_EQ(vtable->GetTypeAttr(&type), S_OK);
    EXPECT_EQ(type->typekind, TKIND_INTERFACE);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    // The vtable half lists just the methods it declares itself, so the same interface that showed
    // 7 above shows 0 here.
    EXPECT_EQ(type->cFuncs, 0);
    vtable->ReleaseTypeAttr(type);
    // On a vtable interface index 0 is its base interface.
    ASSERT_EQ(vtable->GetRefTypeOfImplType(0, &reference), S_OK);
    ITypeInfo* base = nullptr;
    ASSERT_EQ(vtable->GetRefTypeInfo(reference, &base), S_OK);
    EXPECT_EQ(DocumentationOf(base).name, L"IDispatch");
    ITypeLib* stdole = nullptr;
    UINT index = 0;
    // The name alone would not tell whose IDispatch this is, so the library that contains it is
    // checked by identifier and major version.
    ASSERT_EQ(base->GetContainingTypeLib(&stdole, &index), S_OK);
    ASSERT_EQ(stdole->GetLibAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, GUID { 0x00020430, 0, 0, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } }));
    EXPECT_EQ(attributes->wMajorVerNum, 2);
    stdole->ReleaseTLibAttr(attributes);
    stdole->Release();
    base->Release();
    vtable->Release();
    dual->Release();
    library->Release();
}

TEST(ResourceTest, ExportsAreNamedWithOrdinalsOneToFour)
{
    NavHookDll dll;
    ASSERT_TRUE(dll.Loaded());
    // The handle of a loaded module is its base address, so the relative addresses in the headers
    // can be added to it directly.
    auto* base = reinterpret_cast<const BYTE*>(dll.Module());
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE(directory.VirtualAddress, 0u);
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);

    EXPECT_STREQ(reinterpret_cast<const char*>(base + exports->Name), "NavHook.DLL");
    EXPECT_EQ(exports->Base, 1u);
    EXPECT_EQ(exports->NumberOfFunctions, 4u);
    // An assertion, because the loop below reads as many names and ordinals as this count says.
    ASSERT_EQ(exports->NumberOfNames, 4u);

    auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    std::map<std::string, DWORD> found;
    // The ordinal table runs parallel to the names and holds indexes without the base.
    // DllGetClassObject has index 1, and with the base of 1 that gives ordinal 2.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        found[reinterpret_cast<const char*>(base + names[i])] = exports->Base + ordinals[i];
    const std::map<std::string, DWORD> expected = {
        { "DllCanUnloadNow", 1 }, { "DllGetClassObject", 2 }, { "DllRegisterServer", 3 }, { "DllUnregisterServer", 4 },
    };
    EXPECT_EQ(found, expected);
    // The loader has to agree with the table: ordinal 2 and the name lead to the same address.
    EXPECT_EQ(GetProcAddress(dll.Module(), MAKEINTRESOURCEA(2)), GetProcAddress(dll.Module(), "DllGetClassObject"));
}

} // namespace
} // namespace navhook::test
