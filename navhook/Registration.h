// Registering the module: its registry script (resource "REGISTRY" 101) and its type library.
#pragma once

#include <windows.h>

#include <string>

namespace navhook {

// The long form of the module's full path.
std::wstring ModulePath(HMODULE module);

HRESULT RegisterServer(HMODULE module);
// The type library stays registered.
HRESULT UnregisterServer(HMODULE module);

} // namespace navhook
