// Schemas made on several threads at once, each thread on files of its own, are the schemas
// made one after another. Run in the ThreadSanitizer build (the native-tsan preset) this also
// checks that the threads share nothing unguarded.

#include "ScratchFolder.h"

#include "xsdmill/entry/GenerateSchemaFrom.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

namespace xsdmill::testing {
namespace {

namespace fs = std::filesystem;

// The sources of the golden cases that make a schema, each case a folder of its own (a DTD
// may include files beside it); the cases of a failure have no expected schema.
std::vector<fs::path> GoldenSources()
{
    std::vector<fs::path> sources;
    for (auto& entry : fs::directory_iterator(XSDMILL_GOLDEN_DIR)) {
        if (!fs::exists(entry.path() / "expected.xsd"))
            continue;
        for (const char* name : { "source.dtd", "source.xml", "source.xsd" }) {
            if (fs::exists(entry.path() / name))
                sources.push_back(entry.path() / name);
        }
    }
    std::sort(sources.begin(), sources.end());
    return sources;
}

void Generate(const fs::path& source, const fs::path& target)
{
    int result = GenerateSchema(source.string().c_str(), target.string().c_str(), "urn:threads", "t");
    if (result != 0)
        throw std::runtime_error("answered " + std::to_string(result));
}

// Copies every golden case into `folder` and makes a schema of each; answers the schemas by
// case, or a failure's message in its place.
std::map<std::string, std::string> GenerateAll(const std::vector<fs::path>& sources, const fs::path& folder, int rounds)
{
    std::map<std::string, std::string> schemas;
    fs::create_directories(folder);
    for (auto& source : sources) {
        std::string name = source.parent_path().filename().string();
        fs::copy(source.parent_path(), folder / name, fs::copy_options::recursive);
    }
    for (int round = 0; round < rounds; ++round) {
        for (auto& source : sources) {
            std::string name = source.parent_path().filename().string();
            fs::path target = folder / name / "generated.xsd";
            try {
                Generate(folder / name / source.filename(), target);
                schemas[name] = ScratchFolder::Read(target.string());
            } catch (const std::exception& failure) {
                // Without the folder, which differs from thread to thread.
                std::string message = failure.what();
                for (size_t at; (at = message.find(folder.string())) != std::string::npos;)
                    message.replace(at, folder.string().size(), "FOLDER");
                schemas[name] = "failed: " + message;
            }
        }
    }
    return schemas;
}

TEST(Threads, SchemasMadeAtOnceAreTheSchemasMadeOneAfterAnother)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 3;
    std::vector<fs::path> sources = GoldenSources();
    ASSERT_FALSE(sources.empty());

    ScratchFolder alone;
    auto expected = GenerateAll(sources, alone.Path("alone"), 1);
    for (auto& [name, schema] : expected)
        EXPECT_EQ(schema.rfind("failed:", 0), std::string::npos) << name << ": " << schema;

    std::vector<ScratchFolder> folders(Threads);
    std::vector<std::map<std::string, std::string>> results(Threads);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back([&, i] { results[i] = GenerateAll(sources, folders[i].Path("case"), Rounds); });
    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < Threads; ++i) {
        for (auto& [name, schema] : expected)
            EXPECT_EQ(results[i][name], schema) << "thread " << i << ", case " << name;
    }
}

} // namespace
} // namespace xsdmill::testing
