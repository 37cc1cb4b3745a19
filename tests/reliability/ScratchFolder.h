#pragma once

// A folder of its own for each test, removed afterwards, with what the tests ask of the files
// in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace xsdmill::testing {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return (m_path / name).string(); }
    // The names of the files in the folder, sorted.
    std::vector<std::string> Listing() const;

    static void Write(const std::string& path, const std::string& content);
    static std::string Read(const std::string& path);

private:
    std::filesystem::path m_path;
};

} // namespace xsdmill::testing
