// The shared library's export and its start-up and shut-down.

#include "xsdmill/entry/GenerateSchemaFrom.h"
#include "xsdmill/entry/Library.h"

extern "C" int GenerateSchemaFrom(const char* SourceFile, const char* TargetFile, const char* TargetNamespace, const char* TargetPrefix)
{
    return xsdmill::GenerateSchema(SourceFile, TargetFile, TargetNamespace, TargetPrefix);
}

__attribute__((constructor)) static void LoadLibrary()
{
    xsdmill::StartLibrary();
}

__attribute__((destructor)) static void UnloadLibrary()
{
    xsdmill::StopLibrary();
}
