// The state of one loaded copy of NavHook.dll: its instance handle, its lock count and the cached
// class object of NavHookObj.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace navhook {

// Called from the DLL's entry point.
void AttachModule(HINSTANCE instance) noexcept;
void DetachModule() noexcept;

HINSTANCE ModuleInstance() noexcept;

// The lock count: one for every live object, every server lock and every reference to the class
// object beyond the module's own. Changed atomically, since several apartments may use the DLL.
void LockModule() noexcept;
void UnlockModule() noexcept;
LONG ModuleLockCount() noexcept;

// Holds the module locked while it lives. An object's first member, so that it goes last: the
// lock is given back only after every other member has run its release code.
class ModuleLock {
public:
    ModuleLock() noexcept { LockModule(); }
    ~ModuleLock() { UnlockModule(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
};

// The class object of NavHookObj, created on first use under the module's critical section,
// asked for the interface `id`.
HRESULT GetNavHookClassObject(REFIID id, void** object) noexcept;

} // namespace navhook
