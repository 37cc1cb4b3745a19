#pragma once

// What the fuzz targets share: a private folder that every input is written into and run in,
// the library started once per process, and the rule that separates an expected failure (a
// message for the user) from a finding.

#include "xsdmill/registry/TranslatorRegistry.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace xsdmill::fuzz {

// The process's own temporary folder, made on first use and removed at exit. The process runs
// in it, so a relative path in an input names a file inside it.
const std::string& PrivateFolder();
// Writes the bytes to a file of the private folder, after emptying the folder; answers its
// absolute path.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);
// The names of the files in the private folder, sorted.
std::string FolderListing();
// Starts the library for the rest of the process.
void StartLibraryOnce();

// Stops the process with a message: the input found a fault.
[[noreturn]] void Finding(const std::string& what);

// Runs an operation that may fail with a message for the user. A broken internal rule, or
// anything that is not one of the library's exceptions, is a finding.
template<typename Operation>
bool RunExpectingMessage(Operation&& operation);

// What every translator's target does: the bytes, written as `fileName` in the private folder,
// are translated into a new schema, which is then saved as text.
void TranslateIntoNewSchema(const TranslatorClass& translator, const std::string& fileName, const uint8_t* data, size_t size);

} // namespace xsdmill::fuzz

#include "xsdmill/base/Exception.h"

namespace xsdmill::fuzz {

template<typename Operation>
bool RunExpectingMessage(Operation&& operation)
{
    try {
        operation();
        return true;
    } catch (const EAssertionFailed& failure) {
        Finding(std::string("internal assertion: ") + failure.what());
    } catch (const Exception& failure) {
        if (failure.Message().empty())
            Finding("a failure without a message");
        return false;
    }
}

} // namespace xsdmill::fuzz
