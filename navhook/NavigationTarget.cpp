#include "NavigationTarget.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace navhook {

namespace {

constexpr std::wstring_view kDeployExtension = L"deploy";
constexpr char kDocumentClassPrefix[] = "Velmor.Document";
constexpr DWORD kClassNameBufferSize = 25; // bytes, terminating NUL included

wchar_t AsciiLower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

} // namespace

std::wstring_view WithoutQuery(std::wstring_view address)
{
    size_t query = address.rfind(L'?');
    return query == std::wstring_view::npos ? address : address.substr(0, query);
}

std::optional<std::wstring_view> ExtensionOf(std::wstring_view addressWithoutQuery)
{
    size_t dot = addressWithoutQuery.rfind(L'.');
    if (dot == std::wstring_view::npos)
        return std::nullopt;
    return addressWithoutQuery.substr(dot + 1);
}

bool IsDeployExtension(std::wstring_view extension)
{
    if (extension.size() != kDeployExtension.size())
        return false;
    for (size_t i = 0; i < extension.size(); ++i) {
        if (AsciiLower(extension[i]) != kDeployExtension[i])
            return false;
    }
    return true;
}

bool IsRegisteredDocumentExtension(std::wstring_view extension) noexcept
{
    // The key is opened by its UTF-16 name, so that no extension is mistaken for another through
    // the code page; the class name is read as 8-bit text into the fixed buffer.
    HKEY key = nullptr;
    try {
        std::wstring keyName = L".";
        keyName.append(extension);
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
    } catch (...) {
        return false; // no memory for the key's name
    }

    char className[kClassNameBufferSize] = { };
    DWORD size = sizeof className;
    LSTATUS status = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(className), &size);
    RegCloseKey(key);

    // A value that does not fit is not read at all, so it cannot match.
    return status == ERROR_SUCCESS
        && std::memcmp(className, kDocumentClassPrefix, sizeof kDocumentClassPrefix - 1) == 0;
}

NavigationTarget ClassifyNavigation(std::wstring_view address) noexcept
{
    NavigationTarget target;
    std::wstring_view cut = WithoutQuery(address);
    std::optional<std::wstring_view> extension = ExtensionOf(cut);
    if (!extension)
        return target;
    if (IsDeployExtension(*extension))
        target.kind = NavigationTargetKind::Deploy;
    else if (IsRegisteredDocumentExtension(*extension))
        target.kind = NavigationTargetKind::Document;
    else
        return target;
    target.address = cut;
    return target;
}

} // namespace navhook
