/*
 * Creates NavHookObj instances for COM clients and ties the module's lock count to the references
 * they hold. The count starts at 1 for the module's cache, so creating the factory locks nothing;
 * AddRef and Release act on the module only when the count passes between 1 and 2, and the cache's
 * own release at detach brings it to 0.
 */
#include "ClassFactory.h"

#include "Module.h"
#include "NavHookObj.h"

#include <new>

namespace navhook {

ClassFactory* ClassFactory::CreateForModuleCache()
{
    return new (std::nothrow) ClassFactory;
}

void ClassFactory::ReleaseFromModuleCache()
{
    Release();
}

HRESULT STDMETHODCALLTYPE ClassFactory::QueryInterface(REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ClassFactory::AddRef()
{
    // The returned value decides, not a second read of the member: when two threads add at once,
    // only one sees 2.
    LONG count = InterlockedIncrement(&m_referenceCount);
    if (count == 2) // the first reference beyond the module's cache
        LockModule();
    return static_cast<ULONG>(count);
}

ULONG STDMETHODCALLTYPE ClassFactory::Release()
{
    LONG count = InterlockedDecrement(&m_referenceCount);
    if (count == 1) // only the module's cache is left
        UnlockModule();
    else if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE ClassFactory::CreateInstance(IUnknown* outer, REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // NavHookObj has no code to forward its IUnknown to an outer object.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return NavHookObj::Create(id, object);
}

HRESULT STDMETHODCALLTYPE ClassFactory::LockServer(BOOL lock)
{
    if (lock)
        LockModule();
    else
        UnlockModule();
    return S_OK;
}

} // namespace navhook
