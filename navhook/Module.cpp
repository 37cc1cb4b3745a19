/*
 * Keeps the state shared by the whole DLL. AttachModule must run first, since
 * GetNavHookClassObject enters the critical section it prepares; DetachModule undoes both the
 * cache and the section.
 */
#include "Module.h"

#include "ClassFactory.h"

namespace navhook {

namespace {

HINSTANCE g_instance = nullptr;
volatile LONG g_lockCount = 0;
CRITICAL_SECTION g_classObjectLock;
bool g_classObjectLockReady = false;
ClassFactory* g_classObject = nullptr; // the module's own reference

} // namespace

void AttachModule(HINSTANCE instance) noexcept
{
    g_instance = instance;
    InitializeCriticalSection(&g_classObjectLock);
    g_classObjectLockReady = true;
}

void DetachModule() noexcept
{
    if (ClassFactory* classObject = g_classObject) {
        // The cache is emptied before the release, so it does not point at a factory being
        // deleted.
        g_classObject = nullptr;
        classObject->ReleaseFromModuleCache();
    }
    if (g_classObjectLockReady) {
        DeleteCriticalSection(&g_classObjectLock);
        g_classObjectLockReady = false;
    }
}

HINSTANCE ModuleInstance() noexcept
{
    return g_instance;
}

void LockModule() noexcept
{
    InterlockedIncrement(&g_lockCount);
}

void UnlockModule() noexcept
{
    InterlockedDecrement(&g_lockCount);
}

LONG ModuleLockCount() noexcept
{
    // Swapping 0 for 0 changes nothing; it serves as an atomic read.
    return InterlockedCompareExchange(&g_lockCount, 0, 0);
}

HRESULT GetNavHookClassObject(REFIID id, void** object) noexcept
{
    EnterCriticalSection(&g_classObjectLock);
    // A failed creation leaves the cache null, so the next request tries again.
    if (!g_classObject)
        g_classObject = ClassFactory::CreateForModuleCache();
    ClassFactory* classObject = g_classObject;
    LeaveCriticalSection(&g_classObjectLock);

    if (!classObject)
        return E_OUTOFMEMORY;
    // Runs outside the section; the cache's reference keeps the factory alive meanwhile.
    return classObject->QueryInterface(id, object);
}

} // namespace navhook
