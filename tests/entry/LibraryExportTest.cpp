// Loads the built shared library the way an outside caller does and calls its export.

#include <gtest/gtest.h>
#include <string>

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
#ifndef _WIN32
    // A failure leaves the call as a C++ exception a caller can catch, its message in what().
    // (On Windows it is a structured exception; the golden failure cases of the command see it.)
    try {
        generate("missing-source.xml", "out.xsd", nullptr, nullptr);
        ADD_FAILURE() << "a missing source was not reported";
    } catch (const std::exception& failure) {
        EXPECT_NE(std::string(failure.what()).find("missing-source.xml"), std::string::npos) << failure.what();
    }
#endif
#ifdef _WIN32
    FreeLibrary(library);
#else
    dlclose(library);
#endif
}

} // namespace
