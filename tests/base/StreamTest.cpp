/*
 * Exercises a stream in memory, the error for a file that cannot be opened, and a stream that
 * changes its target file only once Commit is called. The file tests work under fixed names in the
 * system's temporary directory and compare the bytes found on disk. Those with names already taken
 * and with two writers also list the names beside the target, to see that no temporary file stays
 * behind.
 */
#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Stream.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace xsdmill;

namespace {

WideString TempPath(const char* name)
{
    auto path = std::filesystem::temp_directory_path() / name;
    return WideFromUtf8(path.string());
}

std::string ReadAll(const WideString& name)
{
    // Binary mode keeps Windows from translating line ends. A file that cannot be opened reads as
    // an empty string, so a missing target shows up as a failed comparison.
    std::ifstream in(Utf8FromWide(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Stream, MemoryStreamReadsWritesAndSeeks)
{
    MemoryStream stream;
    stream.Write("hello", 5);
    EXPECT_EQ(stream.Size(), 5);
    stream.SetPosition(1);
    // Zeroed because Read adds no terminator that the test could rely on: from position 1 of 5 it
    // delivers four bytes, and the fifth, still zero, ends the string for EXPECT_STREQ.
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 4u);
    EXPECT_STREQ(buffer, "ello");
    EXPECT_EQ(stream.Read(buffer, 8), 0u);
    // Two back from the end of five is offset 3, so the three bytes overwrite "lo" and extend the
    // stream by one, to six.
    stream.Seek(-2, SeekOrigin::End);
    stream.Write("LOS", 3);
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "helLOS");
}

TEST(Stream, MissingFileNamesTheFile)
{
    WideString name = TempPath("xsdmill-no-such-file.xml");
    try {
        FileStream stream(name, FileStream::Mode::Read);
        FAIL();
    } catch (const EFileError& failure) {
        EXPECT_NE(failure.Message().find(u"Cannot open file " + name), WideString::npos);
    }
}

TEST(Stream, ReplacingFileStreamLeavesTheTargetUntilCommitted)
{
    WideString target = TempPath("xsdmill-replace.txt");
    {
        // The inner block destroys this stream before another one names the same target.
        FileStream first(target, FileStream::Mode::Create);
        first.Write("old", 3);
    }
    {
        ReplacingFileStream stream(target);
        stream.Write("new", 3);
        // Read while the replacing stream is still open: what it has written must not show in the
        // target yet.
        EXPECT_EQ(ReadAll(target), "old");
        // dropped without Commit
    }
    EXPECT_EQ(ReadAll(target), "old");
    {
        ReplacingFileStream stream(target);
        stream.Write("new", 3);
        stream.Commit();
    }
    EXPECT_EQ(ReadAll(target), "new");
    RemoveFile(target);
}

// Names beside the target that a temporary file may have taken.
std::vector<std::string> TemporariesBeside(const WideString& target)
{
    std::filesystem::path path(Utf8FromWide(target));
    std::string prefix = path.filename().string() + ".tmp";
    std::vector<std::string> found;
    // The order of a directory listing is unspecified; callers compare the result with an empty
    // list, so it needs no sorting.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path().filename().string());
    }
    return found;
}

TEST(Stream, ReplacingFileStreamPassesOverTemporaryNamesAlreadyTaken)
{
    // As a killed writer leaves them: a file and a folder under the first temporary names.
    WideString target = TempPath("xsdmill-replace-stale.txt");
    std::string stale = Utf8FromWide(target) + ".tmp0";
    std::string folder = Utf8FromWide(target) + ".tmp1";
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the stream under test looks for a name.
    std::ofstream(stale, std::ios::binary) << "stale";
    std::filesystem::create_directory(folder);
    {
        ReplacingFileStream stream(target);
        stream.Write("new", 3);
        stream.Commit();
    }
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(ReadAll(WideFromUtf8(stale)), "stale");
    // Both must go before the listing below, since their names begin with the prefix it searches
    // for.
    std::filesystem::remove(stale);
    std::filesystem::remove(folder);
    EXPECT_EQ(TemporariesBeside(target), std::vector<std::string>());
    RemoveFile(target);
}

TEST(Stream, ReplacingFileStreamsOfOneTargetAtOnceEachCommitWhole)
{
    WideString target = TempPath("xsdmill-replace-race.txt");
    // Large enough that two writers sharing a temporary file would interleave their writes.
    const std::string contents[] = { std::string(1 << 18, 'a'), std::string(1 << 18, 'b') };
    for (int round = 0; round < 20; ++round) {
        // A spin rather than std::barrier, whose waits hang now and then under Wine.
        std::atomic<int> arrived { 0 };
        // One slot for each writer, read only after both joins, so no lock is needed.
        std::string failures[2];
        auto write = [&](int writer) {
            // Each writer counts itself in and then waits for the other, so that both open their
            // streams at nearly the same moment.
            ++arrived;
            while (arrived.load() < 2)
                std::this_thread::yield();
            // An exception leaving a thread's function would end the whole process, so its text is
            // carried out to the main thread.
            try {
                ReplacingFileStream stream(target);
                // 262144 bytes in steps of 4096 make 64 writes with no remainder, so the last one
                // stays within the string.
                for (size_t at = 0; at < contents[writer].size(); at += 4096)
                    stream.Write(contents[writer].data() + at, 4096);
                stream.Commit();
            } catch (const std::exception& failure) {
                failures[writer] = failure.what();
            }
        };
        std::thread first(write, 0), second(write, 1);
        first.join();
        second.join();
        EXPECT_EQ(failures[0], "");
        EXPECT_EQ(failures[1], "");
        std::string result = ReadAll(target);
        // Either writer may commit last, but a mixture is a failure. Comparing as a boolean keeps
        // a failure from printing both large texts.
        EXPECT_TRUE(result == contents[0] || result == contents[1]) << "round " << round << ": " << result.size() << " bytes";
        EXPECT_EQ(TemporariesBeside(target), std::vector<std::string>());
    }
    RemoveFile(target);
}

} // namespace
