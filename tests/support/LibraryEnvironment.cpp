// Linked into a test program, this starts the library for the program's run: once every static
// object of the program exists, and stopped before they go. The library never initialises COM;
// its caller does, so the tests do it on their own thread. The document class is set as the
// entry point sets it before each run.

#include "xsdmill/entry/Library.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <gtest/gtest.h>
#include <memory>

#ifdef _WIN32
#include <objbase.h>
#endif

namespace {

class LibraryEnvironment final : public testing::Environment {
public:
    void SetUp() override
    {
#ifdef _WIN32
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
        m_library = std::make_unique<xsdmill::LibraryGuard>();
        xsdmill::DOMDocumentClassID = xsdmill::MSXML40DocumentClassID;
    }
    void TearDown() override
    {
        m_library.reset();
#ifdef _WIN32
        CoUninitialize();
#endif
    }

private:
    std::unique_ptr<xsdmill::LibraryGuard> m_library;
};

[[maybe_unused]] testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new LibraryEnvironment);

} // namespace
