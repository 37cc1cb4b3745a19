// The DLL's exports, its class object, the module's lock count and the object's interfaces.
#include "BrowserStandIn.h"
#include "NavHookDll.h"
#include "NavHookIds.h"
#include "RegistryTree.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <thread>
#include <vector>

namespace navhook::test {
namespace {

// The DLL is loaded once for the whole suite, so its lock count and cached class object carry over
// from test to test. A test that leaves a reference or a server lock behind makes the canUnloadNow
// checks of later tests fail.
class ServerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        s_dll = new NavHookDll;
    }
    static void TearDownTestSuite()
    {
        // The DLL is let go while COM is still initialized on this thread, the reverse of the
        // setup order.
        delete s_dll;
        CoUninitialize();
    }
    void SetUp() override { ASSERT_TRUE(s_dll->Loaded()); }

    // The caller owns the returned reference and has to release it. On failure the mismatch is
    // recorded and the pointer is null.
    static IClassFactory* ClassObject()
    {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(s_dll->getClassObject(kNavHookObjClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        return factory;
    }

    // The pointer is of the interface named by id and is merely typed as IUnknown, so a caller
    // asking for another interface casts it through void*. The factory is released at once; the
    // object does not depend on this reference.
    static IUnknown* NewObject(REFIID id = IID_IUnknown)
    {
        IClassFactory* factory = ClassObject();
        IUnknown* object = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, id, reinterpret_cast<void**>(&object)), S_OK);
        factory->Release();
        return object;
    }

    static NavHookDll* s_dll;
};

NavHookDll* ServerTest::s_dll = nullptr;

// Put into output pointers before calls that should fail, so that a null afterwards proves the
// call cleared them. It is never dereferenced.
void* const kGarbage = reinterpret_cast<void*>(0x1234);

// Relies on gtest running a suite's tests in the order of definition. A test placed above this one
// would create the class object first and leave nothing to race for.
TEST_F(ServerTest, ApartmentsRacingForTheClassObjectShareOne)
{
    // First of all the tests: the class object does not exist yet.
    constexpr int kThreads = 8;
    // A manual-reset event stays signaled, so one SetEvent releases all eight threads, as close
    // together as possible.
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<IUnknown*> classObjects(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            WaitForSingleObject(start, INFINITE);
            // Each thread writes its own slot of a vector that is already at full size, and the
            // slots are read after the joins, so no lock is needed.
            s_dll->getClassObject(kNavHookObjClassId, IID_IUnknown, reinterpret_cast<void**>(&classObjects[i]));
            CoUninitialize();
        });
    }
    SetEvent(start);
    for (std::thread& thread : threads)
        thread.join();
    CloseHandle(start);
    for (IUnknown* classObject : classObjects)
        EXPECT_EQ(classObject, classObjects[0]);
    EXPECT_EQ(s_dll->canUnloadNow(), S_FALSE);
    for (IUnknown* classObject : classObjects) {
        if (classObject)
            classObject->Release();
    }
    // The DLL may unload once the clients' references are gone, so the cached class object by
    // itself does not count as a lock.
    EXPECT_EQ(s_dll->canUnloadNow(), S_OK);
}

TEST_F(ServerTest, ClassObjectIsServedOnlyForNavHookObj)
{
    EXPECT_EQ(s_dll->getClassObject(kNavHookObjClassId, IID_IClassFactory, nullptr), E_POINTER);

    void* object = kGarbage;
    // The class is unknown to this DLL, so the interface asked for does not matter. In the next
    // call the class is right and the interface is wrong, which gives a different code.
    EXPECT_EQ(s_dll->getClassObject(kDocumentClassId, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);

    object = kGarbage;
    EXPECT_EQ(s_dll->getClassObject(kNavHookObjClassId, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    ASSERT_EQ(s_dll->getClassObject(kNavHookObjClassId, IID_IUnknown, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(s_dll->getClassObject(kNavHookObjClassId, IID_IClassFactory, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(first, second) << "the class object is created once and cached";
    first->Release();
    second->Release();
}

TEST_F(ServerTest, CreateInstanceRefusesAggregationAndUnknownInterfaces)
{
    IClassFactory* factory = ClassObject();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);

    BrowserStandIn outer(nullptr);
    void* object = kGarbage;
    EXPECT_EQ(factory->CreateInstance(static_cast<IWebBrowser2*>(&outer), IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);

    object = kGarbage;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IConnectionPointContainer, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    factory->Release();
    EXPECT_EQ(s_dll->canUnloadNow(), S_OK) << "the object refused for its interface is gone";
}

// Takes three kinds of hold on the module and drops them one at a time. The answer must stay
// S_FALSE until the last is gone, whichever kind that is.
TEST_F(ServerTest, CanUnloadNowFollowsObjectsServerLocksAndClassObjectReferences)
{
    EXPECT_EQ(s_dll->canUnloadNow(), S_OK);

    IClassFactory* factory = ClassObject();
    EXPECT_EQ(s_dll->canUnloadNow(), S_FALSE) << "a client holds the class object";
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    // From here on two objects and one server lock keep the DLL loaded, and no client holds the
    // class object.
    factory->Release();

    EXPECT_EQ(s_dll->canUnloadNow(), S_FALSE);
    first->Release();
    EXPECT_EQ(s_dll->canUnloadNow(), S_FALSE) << "one object is left";
    second->Release();
    EXPECT_EQ(s_dll->canUnloadNow(), S_FALSE) << "the server lock is left";

    // The lock was taken through a reference that has since been released. Undoing it through a
    // new one works because the lock belongs to the module, not to the pointer.
    factory = ClassObject();
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory->Release();
    EXPECT_EQ(s_dll->canUnloadNow(), S_OK);
}

TEST_F(ServerTest, ObjectAnswersItsInterfaces)
{
    IUnknown* object = NewObject();
    ASSERT_NE(object, nullptr);

    void* navHook = nullptr;
    void* dispatch = nullptr;
    void* identity = nullptr;
    void* withSite = nullptr;
    ASSERT_EQ(object->QueryInterface(kNavHookObjInterfaceId, &navHook), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, &dispatch), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, &identity), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IObjectWithSite, &withSite), S_OK);
    EXPECT_EQ(navHook, dispatch) << "IDispatch is the dual interface itself";
    EXPECT_EQ(identity, object);

    void* other = kGarbage;
    EXPECT_EQ(object->QueryInterface(IID_IConnectionPointContainer, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    auto* events = static_cast<IDispatch*>(dispatch);
    UINT count = 0;
    EXPECT_EQ(events->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(kGarbage);
    // One type info is reported, so index 0 is the valid one and 1 is just past the end.
    EXPECT_EQ(events->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    EXPECT_EQ(info, nullptr);

    // Each successful QueryInterface added a reference. The pointers can be released as IUnknown
    // because a COM interface starts with IUnknown's methods; the reference from creation is
    // released separately.
    for (void* reference : { navHook, dispatch, identity, withSite })
        static_cast<IUnknown*>(reference)->Release();
    object->Release();
    EXPECT_EQ(s_dll->canUnloadNow(), S_OK);
}

// Follows one site through its life: none set, set and subscribed, cleared. The object must
// afterwards answer as it did before, and the browser must be left with no subscription and no
// extra reference.
TEST_F(ServerTest, SiteSubscribesToTheBrowserAndLeavesIt)
{
    IObjectWithSite* object = nullptr;
    {
        IUnknown* created = NewObject(IID_IObjectWithSite);
        // The pointer already is an IObjectWithSite, so it goes through void* to be retyped
        // without any adjustment.
        object = static_cast<IObjectWithSite*>(static_cast<void*>(created));
    }
    ASSERT_NE(object, nullptr);

    EXPECT_EQ(object->GetSite(IID_IUnknown, nullptr), E_POINTER);
    void* site = kGarbage;
    EXPECT_EQ(object->GetSite(IID_IUnknown, &site), E_FAIL);
    EXPECT_EQ(site, nullptr);

    BrowserStandIn browser(nullptr);
    ASSERT_EQ(object->SetSite(static_cast<IWebBrowser2*>(&browser)), S_OK);
    ASSERT_EQ(browser.Subscriptions().size(), 1u);
    IDispatch* events = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events)), S_OK);
    EXPECT_EQ(browser.Subscriptions()[0].sink, events) << "the object's own IDispatch is the sink";
    // The pointer was needed just for the comparison. Its reference has to go, or the unload check
    // at the end would fail.
    events->Release();

    ASSERT_EQ(object->GetSite(IID_IWebBrowser2, &site), S_OK);
    EXPECT_EQ(site, static_cast<IWebBrowser2*>(&browser));
    static_cast<IUnknown*>(site)->Release();
    // A site is set, so the refusal comes from the interface asked for: E_NOINTERFACE here,
    // against E_FAIL when there is no site.
    EXPECT_EQ(object->GetSite(IID_IClassFactory, &site), E_NOINTERFACE);

    ASSERT_EQ(object->SetSite(nullptr), S_OK);
    EXPECT_EQ(browser.UnadviseCookies(), browser.AdviseCookies()) << "unsubscribed with the cookie it was given";
    EXPECT_TRUE(browser.Subscriptions().empty());
    EXPECT_EQ(browser.ReferenceCount(), 1) << "every reference to the browser is released";
    EXPECT_EQ(object->GetSite(IID_IUnknown, &site), E_FAIL);

    object->Release();
    EXPECT_EQ(s_dll->canUnloadNow(), S_OK);
}

TEST_F(ServerTest, MovingToAnotherSiteLeavesTheFirstBrowser)
{
    IUnknown* created = NewObject(IID_IObjectWithSite);
    auto* object = static_cast<IObjectWithSite*>(static_cast<void*>(created));
    ASSERT_NE(object, nullptr);

    BrowserStandIn first(nullptr);
    BrowserStandIn second(nullptr);
    ASSERT_EQ(object->SetSite(static_cast<IWebBrowser2*>(&first)), S_OK);
    // The second site is set straight over the first, with no null in between, so SetSite itself
    // has to unsubscribe from and release the old browser.
    ASSERT_EQ(object->SetSite(static_cast<IWebBrowser2*>(&second)), S_OK);
    EXPECT_TRUE(first.Subscriptions().empty());
    EXPECT_EQ(first.ReferenceCount(), 1);
    EXPECT_EQ(second.Subscriptions().size(), 1u);

    ASSERT_EQ(object->SetSite(nullptr), S_OK);
    EXPECT_EQ(second.ReferenceCount(), 1);
    object->Release();
}

TEST_F(ServerTest, SiteWithoutBrowserIsKeptWithoutSubscribing)
{
    IUnknown* created = NewObject(IID_IObjectWithSite);
    auto* object = static_cast<IObjectWithSite*>(static_cast<void*>(created));
    ASSERT_NE(object, nullptr);

    // Another NavHook object is a site that is no browser.
    IUnknown* notABrowser = NewObject();
    // Setting such a site succeeds although there is nothing to subscribe to, and GetSite must
    // still hand back the same object.
    ASSERT_EQ(object->SetSite(notABrowser), S_OK);
    void* site = nullptr;
    ASSERT_EQ(object->GetSite(IID_IUnknown, &site), S_OK);
    EXPECT_EQ(site, notABrowser);
    static_cast<IUnknown*>(site)->Release();
    // Drops the object's reference to its site. Without it, releasing notABrowser below would not
    // be enough to destroy that object while this one lives.
    EXPECT_EQ(object->SetSite(nullptr), S_OK);

    notABrowser->Release();
    object->Release();
    EXPECT_EQ(s_dll->canUnloadNow(), S_OK);
}

} // namespace
} // namespace navhook::test
