// The entry point and the four exports of NavHook.dll (ordinals in NavHook.def). No exception may
// leave an export into its caller: every function they call is noexcept and answers its failures,
// a shortage of memory included, as a result code.
#include "Module.h"
#include "NavHookIds.h"
#include "Registration.h"

#include <windows.h>
#include <unknwn.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        navhook::AttachModule(instance);
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        navhook::DetachModule();
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return navhook::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(classId, navhook::kNavHookObjClassId))
        return CLASS_E_CLASSNOTAVAILABLE;
    return navhook::GetNavHookClassObject(id, object);
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    return navhook::RegisterServer(navhook::ModuleInstance());
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    return navhook::UnregisterServer(navhook::ModuleInstance());
}
