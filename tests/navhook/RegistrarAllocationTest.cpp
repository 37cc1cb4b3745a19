// The registrar behind DllRegisterServer and DllUnregisterServer, linked in, with each of its
// allocations made to fail in turn: it answers a result code as the exports must, and never lets
// an exception out into the registration tool.
#include "tests/support/FailingAllocations.h"

using allocation_seam::AllocationsAllowed;
using allocation_seam::FailingAllocations;
#include "NavHookDll.h"
#include "NavHookIds.h"
#include "Registration.h"
#include "RegistryTree.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <optional>
#include <string>
#include <vector>

namespace navhook::test {
namespace {

const std::wstring kClassKey = std::wstring(L"CLSID\\") + kNavHookObjClassIdText;

// The operation's result, or none when an exception left it.
template <typename Operation> std::optional<HRESULT> Answer(Operation operation)
{
    try {
        return operation();
    } catch (...) {
        return std::nullopt;
    }
}

TEST(RegistrarAllocationTest, EveryAllocationFailureIsAnsweredAsTheExportsAnswer)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The DLL's module carries the script and the type library that the registrar reads.
    NavHookDll dll;
    ASSERT_TRUE(dll.Loaded());
    ASSERT_EQ(RegisterServer(dll.Module()), S_OK);
    const std::vector<std::wstring> registered = DumpRegistryTree(HKEY_CLASSES_ROOT, kClassKey);

    for (int allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        std::optional<HRESULT> registering, unregistering;
        bool triggered = false;
        {
            FailingAllocations failing(allowed);
            registering = Answer([&] { return RegisterServer(dll.Module()); });
            triggered = failing.Triggered();
        }
        ASSERT_TRUE(registering) << "an exception left the registration";
        EXPECT_EQ(*registering, triggered ? E_OUTOFMEMORY : S_OK) << HresultText(*registering);
        {
            FailingAllocations failing(allowed);
            unregistering = Answer([&] { return UnregisterServer(dll.Module()); });
            triggered = triggered || failing.Triggered();
        }
        ASSERT_TRUE(unregistering) << "an exception left the unregistration";
        EXPECT_EQ(*unregistering, S_OK) << "unregistering answers success whatever happens";
        if (!triggered)
            break;
    }

    // Whatever a failure left behind, the next registration writes the class whole.
    ASSERT_EQ(RegisterServer(dll.Module()), S_OK);
    EXPECT_EQ(DumpRegistryTree(HKEY_CLASSES_ROOT, kClassKey), registered);
    EXPECT_EQ(UnregisterServer(dll.Module()), S_OK);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kClassKey));
    CoUninitialize();
}

} // namespace
} // namespace navhook::test
