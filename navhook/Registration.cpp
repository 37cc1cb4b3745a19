/*
 * Registers the module with the system through a script it carries as a resource. The script's
 * bytes become UTF-16, the module's path replaces %MODULE%, and the parser turns the text into a
 * tree of keys. Registering writes that tree first and the type library second; unregistering
 * builds the tree again from the same resource and deletes its keys. RegisterServer and
 * UnregisterServer let no exception out.
 */
#include "Registration.h"

#include "RegistryScript.h"

#include <oleauto.h>

#include <new>
#include <optional>

namespace navhook {

namespace {

constexpr WORD kRegistryScriptResource = 101;
constexpr wchar_t kModuleParameter[] = L"%MODULE%";

// The script resource is 8-bit text; it is read into UTF-16 before the module's path goes in,
// so that a path with characters outside the code page stays whole.
std::optional<std::wstring> LoadScriptText(HMODULE module)
{
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(kRegistryScriptResource), L"REGISTRY");
    if (!resource)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(module, resource);
    DWORD size = SizeofResource(module, resource);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes)
        return std::nullopt;
    // The first call only measures. The size is passed explicitly, so the resource needs no
    // terminating NUL; an empty one gives length 0 and an empty text.
    int length = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(size), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    if (length)
        MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(size), text.data(), length);
    return text;
}

// Sets `failure` only when it answers none. The parser's message, with its line, goes to the debug
// output, because the caller gets just a code.
std::optional<RegistryScript> LoadScript(HMODULE module, HRESULT& failure)
{
    std::optional<std::wstring> text = LoadScriptText(module);
    if (!text) {
        failure = HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    ScriptParseResult parsed = ParseRegistryScript(SubstituteScriptParameter(*text, kModuleParameter, ModulePath(module)));
    if (!parsed.script) {
        OutputDebugStringW(parsed.error.c_str());
        failure = DISP_E_EXCEPTION;
    }
    return std::move(parsed.script);
}

// The folder part of a path, up to and including its last "\", "/" or ":".
std::wstring HelpDirectoryOf(const std::wstring& path)
{
    size_t end = path.find_last_of(L"\\/:");
    return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

HRESULT RegisterTypeLibrary(const std::wstring& modulePath)
{
    std::wstring path = modulePath;
    ITypeLib* library = nullptr;
    HRESULT result = LoadTypeLib(path.c_str(), &library);
    if (FAILED(result)) {
        // A dot counts only after the last separator: "C:\a\hook.dll" becomes "C:\a\hook.tlb", but
        // in "C:\v1.2\hook" the dot is at 5 and the separator at 7, so nothing is cut and
        // "C:\v1.2\hook.tlb" is tried.
        size_t dot = path.find_last_of(L'.');
        size_t separator = path.find_last_of(L"\\/:");
        if (dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator))
            path.erase(dot);
        path += L".tlb";
        result = LoadTypeLib(path.c_str(), &library);
        if (FAILED(result))
            return result;
    }
    std::wstring helpDirectory = HelpDirectoryOf(path);
    result = RegisterTypeLib(library, path.data(), helpDirectory.empty() ? nullptr : helpDirectory.data());
    library->Release();
    return result;
}

} // namespace

std::wstring ModulePath(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return { };
        // A truncated path returns the full buffer size, so only a smaller length proves that it
        // fitted. Otherwise the buffer doubles, from 260 to 520 and on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    DWORD longLength = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (longLength == 0)
        return path;
    std::wstring longPath(longLength, L'\0');
    longLength = GetLongPathNameW(path.c_str(), longPath.data(), longLength);
    // The measuring call counts the NUL and the filling call does not: a long path of 20
    // characters gives 21, then 20. A second answer of 21 or more means that the buffer no longer
    // suffices, and the unexpanded path is returned.
    if (longLength == 0 || longLength >= longPath.size())
        return path;
    longPath.resize(longLength);
    return longPath;
}

HRESULT RegisterServer(HMODULE module) noexcept
{
    try {
        HRESULT failure = S_OK;
        std::optional<RegistryScript> script = LoadScript(module, failure);
        if (!script)
            return failure;
        if (HRESULT result = RegisterScript(*script); FAILED(result))
            return result;
        return RegisterTypeLibrary(ModulePath(module));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT UnregisterServer(HMODULE module) noexcept
{
    try {
        HRESULT failure = S_OK;
        if (std::optional<RegistryScript> script = LoadScript(module, failure))
            UnregisterScript(*script);
    } catch (...) {
        // Unregistration ignores its failures.
    }
    return S_OK;
}

} // namespace navhook
