#pragma once

namespace xsdmill {

// Starts the library's modules in their order: the DOM vendor registry with its default vendor,
// the vendor, the document defaults, the schema name tables, then the translator factories.
void StartLibrary();
// Undoes StartLibrary in reverse order.
void StopLibrary();

// Starts the library for the lifetime of a test program, or of the loaded shared library from
// its first call on.
class LibraryGuard {
public:
    LibraryGuard() { StartLibrary(); }
    ~LibraryGuard() { StopLibrary(); }
    LibraryGuard(const LibraryGuard&) = delete;
    LibraryGuard& operator=(const LibraryGuard&) = delete;
};

} // namespace xsdmill
