// Loads the built shared library the way an outside caller does and calls its export.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using GenerateSchemaFromFunction = int (*)(const char*, const char*, const char*, const char*);

TEST(LibraryExport, TheLoadedLibraryAnswersThroughItsExport)
{
#ifdef _WIN32
    HMODULE library = LoadLibraryA(XSDMILL_LIBRARY);
    ASSERT_TRUE(library) << XSDMILL_LIBRARY;
    auto generate = reinterpret_cast<GenerateSchemaFromFunction>(reinterpret_cast<void*>(GetProcAddress(library, "GenerateSchemaFrom")));
#else
    void* library = dlopen(XSDMILL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    auto generate = reinterpret_cast<GenerateSchemaFromFunction>(dlsym(library, "GenerateSchemaFrom"));
#endif
    ASSERT_TRUE(generate);
    EXPECT_EQ(generate("orders.unknown", "out.xsd", nullptr, nullptr), -1);
#ifdef _WIN32
    FreeLibrary(library);
#else
    dlclose(library);
#endif
}

} // namespace
