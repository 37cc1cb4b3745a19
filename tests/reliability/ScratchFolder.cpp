/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it with its
 * contents on destruction; a failed creation or write is reported as a test failure.
 */
#include "ScratchFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace xsdmill::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder()
{
    std::string pattern = (fs::temp_directory_path() / "xsdmill-reliability-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        ADD_FAILURE() << "cannot make a folder from " << pattern;
    m_path = buffer.data();
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // Without write permission for the owner the folder could not be emptied.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::vector<std::string> ScratchFolder::Listing() const
{
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void ScratchFolder::Write(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary);
    file << content;
    // Flushing here brings a buffered write error to light before the destructor would swallow it.
    ASSERT_TRUE(file.flush()) << path;
}

std::string ScratchFolder::Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace xsdmill::testing
