/*
 * Checks GenerateSchema by its answer, by the exceptions it raises and by what it leaves on disk,
 * and checks which DOM vendor the library registers as default. The fixture gives a test an
 * emptied folder under the system's temporary directory. The test writes its sources there, calls
 * GenerateSchema with full paths, then reads the target back and counts the folder's entries, so
 * that a leftover file shows as a count too high.
 */
#include "xsdmill/base/Stream.h"
#include "xsdmill/entry/GenerateSchemaFrom.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace xsdmill;

namespace {

// Sources no registered translator accepts answer -1 and write nothing.
TEST(GenerateSchemaFrom, AnswersMinusOneAndWritesNothingWhenNoTranslatorAccepts)
{
    auto target = (std::filesystem::temp_directory_path() / "xsdmill-entry-target.xsd").string();
    std::filesystem::remove(target);
    // The last source has its dot in a folder's name and none in the file's, so it counts as
    // having no extension.
    const char* sources[] = { "orders.txt", "orders", "", nullptr, "C:\\dir.xml\\orders" };
    for (const char* source : sources) {
        EXPECT_EQ(GenerateSchema(source, target.c_str(), "urn:x", "x"), -1) << (source ? source : "(null)");
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    EXPECT_EQ(GenerateSchema(nullptr, nullptr, nullptr, nullptr), -1);
}

TEST(GenerateSchemaFrom, SetsTheDocumentClassOnEveryCall)
{
    // Cleared first, so that the class found below must have been set by this call and not by an
    // earlier test.
    DOMDocumentClassID = Guid {};
    GenerateSchema("x.unknown", "y.xsd", "", "");
    EXPECT_EQ(DOMDocumentClassID, MSXML40DocumentClassID);
}

// A folder of its own for each test, so that what a call leaves behind can be listed.
class GenerateSchemaFromFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name is part of the path, as in xsdmill-entry-CallsAreIndependent, so
        // tests of this fixture run side by side do not empty each other's folder.
        m_folder = std::filesystem::temp_directory_path() / ("xsdmill-entry-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that ended before TearDown may have left files that would upset FileCount;
        // removing a folder that does not exist is no error.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string PathOf(const char* name) const { return (m_folder / name).string(); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // GenerateSchema opens the file.
    void Write(const char* name, const char* text) const { std::ofstream(m_folder / name, std::ios::binary) << text; }
    std::string Read(const char* name) const
    {
        std::ifstream file(m_folder / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Counts direct entries, subfolders included, without going into them.
    size_t FileCount() const
    {
        size_t count = 0;
        for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(m_folder))
            ++count;
        return count;
    }

private:
    std::filesystem::path m_folder;
};

// The factory accepts by extension, so the importer's read failure is raised, not -1; the
// existing target stays as it was and nothing is left beside it.
TEST_F(GenerateSchemaFromFiles, RaisesTheReadFailureOfAMissingSourceAndKeepsTheTarget)
{
    Write("target.xsd", "earlier");
    EXPECT_THROW(GenerateSchema(PathOf("missing.xml").c_str(), PathOf("target.xsd").c_str(), "", ""), std::exception);
    EXPECT_THROW(GenerateSchema(PathOf("missing.dtd").c_str(), PathOf("target.xsd").c_str(), "", ""), std::exception);
    EXPECT_EQ(Read("target.xsd"), "earlier");
    EXPECT_EQ(FileCount(), 1u);
}

// The translator is chosen by the source's extension alone: .dtd on the target neither selects the
// DTD translator nor stops the save. Nulls in the last two arguments are accepted as well.
TEST_F(GenerateSchemaFromFiles, ReplacesTheTargetWhateverItsExtension)
{
    Write("a.xml", "<a><b>1</b></a>");
    Write("target.dtd", "earlier");
    EXPECT_EQ(GenerateSchema(PathOf("a.xml").c_str(), PathOf("target.dtd").c_str(), nullptr, nullptr), 0);
    EXPECT_NE(Read("target.dtd").find("name=\"a\" type=\"aType\"/>"), std::string::npos) << Read("target.dtd");
    // The two entries are a.xml and target.dtd.
    EXPECT_EQ(FileCount(), 2u);
}

// The source is good and the target's folder does not exist, so the failure falls on the save and
// not on the reading.
TEST_F(GenerateSchemaFromFiles, NamesATargetThatCannotBeWritten)
{
    Write("a.xml", "<a><b>1</b></a>");
    std::string target = PathOf("no-such-folder/target.xsd");
    try {
        GenerateSchema(PathOf("a.xml").c_str(), target.c_str(), "", "");
        ADD_FAILURE() << "the save did not fail";
    } catch (const std::exception& failure) {
        // Looks for the file name alone, which leaves the message free to write the folder in its
        // own way.
        EXPECT_NE(std::string(failure.what()).find("target.xsd"), std::string::npos) << failure.what();
    }
    EXPECT_EQ(FileCount(), 1u);
}

// Each call has a document of its own: the second schema holds nothing of the first.
TEST_F(GenerateSchemaFromFiles, CallsAreIndependent)
{
    Write("a.xml", "<a><b>1</b></a>");
    Write("c.xml", "<c d=\"x\"/>");
    // The first call gives a namespace and the second gives none, so urn:a or aType in the second
    // schema could only have been carried over.
    EXPECT_EQ(GenerateSchema(PathOf("a.xml").c_str(), PathOf("a.xsd").c_str(), "urn:a", "a"), 0);
    EXPECT_EQ(GenerateSchema(PathOf("c.xml").c_str(), PathOf("c.xsd").c_str(), "", ""), 0);
    std::string second = Read("c.xsd");
    EXPECT_EQ(second.find("aType"), std::string::npos) << second;
    EXPECT_EQ(second.find("urn:a"), std::string::npos) << second;
    EXPECT_NE(second.find("cType"), std::string::npos) << second;
}

TEST(Library, RegistersTheDefaultVendor)
{
#ifdef _WIN32
    EXPECT_EQ(DefaultVendorName(), "MSXML");
#else
    EXPECT_EQ(DefaultVendorName(), "xsdmill");
#endif
    // An empty name stands for the default vendor.
    EXPECT_EQ(VendorByName("")->VendorDescription(), DefaultVendorName());
}

} // namespace
