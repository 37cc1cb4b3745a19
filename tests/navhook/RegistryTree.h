// Reading and preparing registry keys in the tests.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace navhook::test {

// Every key and value under root\path, one line each, sorted: "path\sub" for a key,
// "path\sub: name=data" for a value ("@" names the default value). Empty when the key is absent.
std::vector<std::wstring> DumpRegistryTree(HKEY root, const std::wstring& path);

bool RegistryKeyExists(HKEY root, const std::wstring& path);
std::optional<std::wstring> RegistryString(HKEY root, const std::wstring& path, const wchar_t* name = nullptr);

void SetRegistryString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& data);
void SetRegistryValue(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD size);
void CreateRegistryKey(HKEY root, const std::wstring& path);
void DeleteRegistryTree(HKEY root, const std::wstring& path);

// A path of the build machine (forward slashes) in the form Windows hands out (backslashes).
std::wstring WindowsPath(std::wstring path);

// The text of a failure code, for messages of the tests.
std::string HresultText(HRESULT code);

} // namespace navhook::test
