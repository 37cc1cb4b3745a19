/*
 * Reads, fills and clears registry keys for the tests, and formats paths and failure codes. A dump
 * opens the top key, walks it recursively into one list of lines and sorts that list at the end,
 * so expected trees can be compared as plain vectors. String writes go through the general value
 * writer, which creates the key if needed. Failures are not reported by the writing and deleting
 * functions; a test notices them by reading the keys back.
 */
#include "RegistryTree.h"

#include <algorithm>
#include <cstdio>

namespace navhook::test {

namespace {

// Appends the key, its values and then its subkeys, depth first. The caller opens and closes the
// key; subkeys opened here are closed here.
void Dump(HKEY key, const std::wstring& path, std::vector<std::wstring>& lines)
{
    lines.push_back(path);
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD nameLength = 16384;
        DWORD type = 0;
        BYTE data[4096];
        DWORD size = sizeof data;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        std::wstring text;
        // Other types are listed with nothing after the "=", so the dump shows that they exist but
        // not their data.
        if (type == REG_SZ || type == REG_EXPAND_SZ)
            text.assign(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
        // Registry strings may be stored with or without a terminating null, so trailing nulls are
        // dropped to make both look alike.
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        lines.push_back(path + L": " + (nameLength ? std::wstring(name, nameLength) : L"@") + L"=" + text);
    }
    std::vector<std::wstring> subkeys;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.emplace_back(name, nameLength);
    }
    for (const std::wstring& name : subkeys) {
        HKEY subkey = nullptr;
        if (RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &subkey) == ERROR_SUCCESS) {
            Dump(subkey, path + L"\\" + name, lines);
            RegCloseKey(subkey);
        }
    }
}

} // namespace

std::vector<std::wstring> DumpRegistryTree(HKEY root, const std::wstring& path)
{
    std::vector<std::wstring> lines;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return lines;
    Dump(key, path, lines);
    RegCloseKey(key);
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool RegistryKeyExists(HKEY root, const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::optional<std::wstring> RegistryString(HKEY root, const std::wstring& path, const wchar_t* name)
{
    // RegGetValueW ensures the null terminator that the conversion below relies on. An absent
    // value, another type or a text too long for the buffer gives nullopt.
    wchar_t data[4096];
    DWORD size = sizeof data;
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data);
}

void SetRegistryValue(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void SetRegistryString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& data)
{
    // The size is in bytes and counts the terminator: "on" takes (2 + 1) * 2 = 6.
    SetRegistryValue(root, path, name, REG_SZ, data.c_str(), static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void CreateRegistryKey(HKEY root, const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
}

void DeleteRegistryTree(HKEY root, const std::wstring& path)
{
    RegDeleteTreeW(root, path.c_str());
    // RegDeleteKeyW refuses a key that has subkeys, so the tree is emptied first. Results are
    // ignored, which lets callers clear a key that may not exist.
    RegDeleteKeyW(root, path.c_str());
}

std::wstring WindowsPath(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::string HresultText(HRESULT code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

} // namespace navhook::test
