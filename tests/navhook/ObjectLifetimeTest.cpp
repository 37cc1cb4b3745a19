// The object, linked in, as its last reference goes: it gives back its module lock only after
// it has released what it holds, so that no code of the DLL runs on a module that COM may
// already be free to unload.
#include "tests/support/FailingAllocations.h"

using allocation_seam::AllocationsAllowed;
using allocation_seam::FailingAllocations;
#include "Module.h"
#include "NavHookObj.h"
#include "RegistryTree.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <oleauto.h>

namespace navhook::test {
namespace {

// The module's lock count at the last Release of a type information object, recorded by
// putting a recording function in the Release slot of the type information's method table.
using ReleaseFunction = ULONG(STDMETHODCALLTYPE*)(ITypeInfo*);
ReleaseFunction g_originalRelease = nullptr;
LONG g_lockCountAtRelease = -1;

ULONG STDMETHODCALLTYPE RecordingRelease(ITypeInfo* info)
{
    g_lockCountAtRelease = ModuleLockCount();
    return g_originalRelease(info);
}

// Swaps the Release slot of an object's method table while it lives.
class ReleaseSlot {
public:
    ReleaseSlot(ITypeInfo* info, ReleaseFunction replacement)
        : m_slot(&(*reinterpret_cast<ReleaseFunction**>(info))[2])
    {
        VirtualProtect(m_slot, sizeof *m_slot, PAGE_READWRITE, &m_protection);
        g_originalRelease = *m_slot;
        *m_slot = replacement;
    }
    ~ReleaseSlot()
    {
        *m_slot = g_originalRelease;
        DWORD ignored = 0;
        VirtualProtect(m_slot, sizeof *m_slot, m_protection, &ignored);
    }
    ReleaseSlot(const ReleaseSlot&) = delete;
    ReleaseSlot& operator=(const ReleaseSlot&) = delete;

private:
    ReleaseFunction* m_slot;
    DWORD m_protection = 0;
};

TEST(ObjectLifetimeTest, TheModuleLockGoesAfterEverythingTheObjectHolds)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ITypeLib* library = nullptr;
    ASSERT_EQ(LoadTypeLibEx(WindowsPath(NAVHOOK_TLB_PATH).c_str(), REGKIND_REGISTER, &library), S_OK);
    library->Release();

    IDispatch* object = nullptr;
    ASSERT_EQ(NavHookObj::Create(IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    const LONG unlocked = ModuleLockCount() - 1;
    // The object caches its type information on first use.
    ITypeInfo* info = nullptr;
    ASSERT_EQ(object->GetTypeInfo(0, 0, &info), S_OK);
    {
        ReleaseSlot recording(info, RecordingRelease);
        info->Release();
        g_lockCountAtRelease = -1;
        object->Release();
    }
    EXPECT_EQ(g_lockCountAtRelease, unlocked + 1) << "the cached type information was released after the module lock";
    EXPECT_EQ(ModuleLockCount(), unlocked);
    CoUninitialize();
}

TEST(ObjectLifetimeTest, AnObjectWithoutMemoryIsOutOfMemory)
{
    const LONG locks = ModuleLockCount();
    void* object = reinterpret_cast<void*>(0x1234);
    HRESULT result = S_OK;
    {
        FailingAllocations failing(0);
        result = NavHookObj::Create(IID_IUnknown, &object);
    }
    EXPECT_EQ(result, E_OUTOFMEMORY);
    EXPECT_EQ(ModuleLockCount(), locks);
}

} // namespace
} // namespace navhook::test
