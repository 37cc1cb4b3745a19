#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Stream.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace xsdmill;

namespace {

WideString TempPath(const char* name)
{
    auto path = std::filesystem::temp_directory_path() / name;
    return WideFromUtf8(path.string());
}

std::string ReadAll(const WideString& name)
{
    std::ifstream in(Utf8FromWide(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Stream, MemoryStreamReadsWritesAndSeeks)
{
    MemoryStream stream;
    stream.Write("hello", 5);
    EXPECT_EQ(stream.Size(), 5);
    stream.SetPosition(1);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 4u);
    EXPECT_STREQ(buffer, "ello");
    EXPECT_EQ(stream.Read(buffer, 8), 0u);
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
        FileStream first(target, FileStream::Mode::Create);
        first.Write("old", 3);
    }
    {
        ReplacingFileStream stream(target);
        stream.Write("new", 3);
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

} // namespace
