// NavHook.dll loaded by path, as the browser and the registration tools load it.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <string>

namespace navhook::test {

// Owns one load of the library and the four entry points found in it. The pointers are valid only
// during this object's lifetime, so interfaces obtained through them must be released first.
class NavHookDll {
public:
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using RegisterServer = HRESULT(STDAPICALLTYPE*)();

    explicit NavHookDll(const std::wstring& path = NAVHOOK_DLL_PATH)
        : m_module(LoadLibraryW(path.c_str()))
    {
        if (!m_module)
            return;
        // Skipped when the load failed, which leaves the pointers null; callers test Loaded before
        // they use any.
        canUnloadNow = Export<CanUnloadNow>("DllCanUnloadNow");
        getClassObject = Export<GetClassObject>("DllGetClassObject");
        registerServer = Export<RegisterServer>("DllRegisterServer");
        unregisterServer = Export<RegisterServer>("DllUnregisterServer");
    }
    ~NavHookDll()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    // A copy would free the same module a second time.
    NavHookDll(const NavHookDll&) = delete;
    NavHookDll& operator=(const NavHookDll&) = delete;

    // A library that loads but lacks one of the exports counts as not loaded.
    bool Loaded() const { return m_module && canUnloadNow && getClassObject && registerServer && unregisterServer; }
    HMODULE Module() const { return m_module; }

    CanUnloadNow canUnloadNow = nullptr;
    GetClassObject getClassObject = nullptr;
    RegisterServer registerServer = nullptr;
    RegisterServer unregisterServer = nullptr;

private:
    template <typename F> F Export(const char* name)
    {
        // The step through void* avoids compiler warnings about casting between unrelated function
        // types.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }

    HMODULE m_module;
};

} // namespace navhook::test
