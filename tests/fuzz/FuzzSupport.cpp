#include "FuzzSupport.h"

#include "xsdmill/entry/Library.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <algorithm>

#include <unistd.h>

namespace xsdmill::fuzz {

namespace fs = std::filesystem;

namespace {

struct Folder {
    std::string path;
    Folder()
    {
        fs::path base = fs::temp_directory_path();
        std::string pattern = (base / "xsdmill-fuzz-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            Finding("cannot make the private folder");
        path = buffer.data();
        if (chdir(path.c_str()) != 0)
            Finding("cannot enter the private folder");
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(path, ignored);
    }
};

} // namespace

const std::string& PrivateFolder()
{
    static Folder folder;
    return folder.path;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string& folder = PrivateFolder();
    for (auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    std::string path = folder + "/" + name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file.flush())
        Finding("cannot write the input");
    return path;
}

std::string FolderListing()
{
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(PrivateFolder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listing;
    for (auto& name : names)
        listing += name + " ";
    return listing;
}

void StartLibraryOnce()
{
    static LibraryGuard library;
}

void Finding(const std::string& what)
{
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace xsdmill::fuzz
