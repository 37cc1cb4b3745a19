// Registering the module: its registry script (resource "REGISTRY" 101) and its type library.
#pragma once

#include <windows.h>

#include <string>

namespace navhook {

// The long form of the module's full path.
std::wstring ModulePath(HMODULE module);

// Both answer a result code whatever fails, a shortage of memory included (E_OUTOFMEMORY): they
// are the bodies of DllRegisterServer and DllUnregisterServer.
HRESULT RegisterServer(HMODULE module) noexcept;
// Answers S_OK whatever happens; the type library stays registered.
HRESULT UnregisterServer(HMODULE module) noexcept;

} // namespace navhook
