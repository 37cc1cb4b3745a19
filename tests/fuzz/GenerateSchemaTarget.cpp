// The whole call: the first byte chooses the source's extension, the rest is the source, and
// GenerateSchema writes a target beside it in the private folder. Besides not crashing, the
// call keeps its promise about the target: written when it answers 0, absent otherwise, and
// no temporary file left behind either way.

#include "FuzzSupport.h"

#include "xsdmill/entry/GenerateSchemaFrom.h"

#include <filesystem>

using namespace xsdmill;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const extensions[] = { ".dtd", ".xml", ".xsd", ".txt" };
    std::string source = std::string("input") + extensions[data[0] % 4];
    fuzz::StartLibraryOnce();
    std::string sourcePath = fuzz::WriteInput(source, data + 1, size - 1);
    std::string target = fuzz::PrivateFolder() + "/target.xsd";
    int result = 1;
    fuzz::RunExpectingMessage([&] { result = GenerateSchema(sourcePath.c_str(), target.c_str(), "urn:fuzz", "f"); });
    std::string expected = result == 0 ? source + " target.xsd " : source + " ";
    std::string listing = fuzz::FolderListing();
    if (listing != expected)
        fuzz::Finding("the folder holds \"" + listing + "\" after an answer of " + std::to_string(result));
    return 0;
}
