// The class object of NavHookObj. The module caches one reference to it; every reference beyond
// that one keeps the module locked, so that DllCanUnloadNow refuses while a client holds it.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace navhook {

class ClassFactory final : public IClassFactory {
public:
    // Answers the object with the module's reference, or null when memory is short.
    static ClassFactory* CreateForModuleCache();
    void ReleaseFromModuleCache();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    ClassFactory() = default;
    ~ClassFactory() = default;

    volatile LONG m_referenceCount = 1;
};

} // namespace navhook
