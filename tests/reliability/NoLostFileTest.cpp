// A save that fails part of the way leaves the file it was to replace as it was, byte for byte,
// and nothing else beside it. The writes fail for real: the process may write no more than a
// given number of bytes to any file (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write
// fails instead of ending the process).

#include "ScratchFolder.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/translators/DTDSchema.h"
#include "xsdmill/xml/XMLDocument.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace xsdmill::testing {
namespace {

using Save = std::function<void(const std::string& target)>;

// About 300 KB of markup.
WideString LargeDocument()
{
    WideString text = u"<orders>";
    for (int i = 0; i < 5000; ++i)
        text += u"<order number=\"" + ToWideDecimal(i) + u"\" customer=\"somebody\"><item>a thing</item></order>";
    return text + u"</orders>";
}

std::string LargeDTD()
{
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        std::string name = "element" + std::to_string(i);
        text += "<!ELEMENT " + name + " (#PCDATA | other)*>\n<!ATTLIST " + name + " id ID #IMPLIED>\n";
    }
    return text + "<!ELEMENT other EMPTY>\n";
}

struct Saver {
    const char* name;
    // Builds what is saved, before any limit is set, and answers how to save it.
    Save (*prepare)(ScratchFolder& folder);
};

const Saver Savers[] = {
    { "DOMEngine", [](ScratchFolder&) -> Save {
         Ref<IDOMDocument> document = ImplementationByVendorName("")->CreateDocument(u"", u"", nullptr);
         EXPECT_TRUE(Query<IDOMPersist>(document)->LoadXml(LargeDocument()));
         return [document](const std::string& target) { Query<IDOMPersist>(document)->Save(Variant(WideFromUtf8(target))); };
     } },
    { "DocumentLayer", [](ScratchFolder&) -> Save {
         Ref<TXMLDocument> document = TXMLDocument::Create();
         document->LoadText(LargeDocument());
         return [document](const std::string& target) { document->SaveFile(WideFromUtf8(target)); };
     } },
    { "SchemaDocument", [](ScratchFolder& folder) -> Save {
         std::string source = folder.Path("source.dtd");
         ScratchFolder::Write(source, LargeDTD());
         Ref<IXMLSchemaDocument> document = NewSchemaDocument(u"urn:orders", u"o", u"xs");
         DTDImportTranslatorClass.Create()->TranslateFile(WideFromUtf8(source), document->SchemaDefinition().get());
         std::remove(source.c_str());
         return [document](const std::string& target) { document->SaveFile(WideFromUtf8(target)); };
     } },
};

void PrintTo(const Saver& saver, std::ostream* out)
{
    *out << saver.name;
}

// The sizes after which every write fails.
const rlim_t Limits[] = { 0, 1, 4096, 65536, 200000 };

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }

private:
    rlimit m_previous;
};

class NoLostFile : public ::testing::TestWithParam<Saver> {
protected:
    void SetUp() override { std::signal(SIGXFSZ, SIG_IGN); }
    void TearDown() override { std::signal(SIGXFSZ, SIG_DFL); }

    // Saves over a target holding `previous`, expecting a failure that names the target.
    static void ExpectFailureKeeping(const Save& save, const std::string& target)
    {
        try {
            save(target);
            ADD_FAILURE() << "the save succeeded";
        } catch (const Exception& failure) {
            EXPECT_NE(std::string(failure.what()).find(target), std::string::npos) << failure.what();
        }
    }

    ScratchFolder folder;
};

TEST_P(NoLostFile, ASaveCutShortKeepsThePreviousTarget)
{
    Save save = GetParam().prepare(folder);
    std::string target = folder.Path("target.xml");
    const std::string previous = "<previous>the schema saved last time</previous>\r\n";
    for (rlim_t limit : Limits) {
        SCOPED_TRACE("writes fail after " + std::to_string(limit) + " bytes");
        ScratchFolder::Write(target, previous);
        {
            FileSizeLimit cut(limit);
            ExpectFailureKeeping(save, target);
        }
        EXPECT_EQ(ScratchFolder::Read(target), previous);
        EXPECT_EQ(folder.Listing(), std::vector<std::string> { "target.xml" });
    }
    // Without a limit the same save goes through and replaces the target.
    save(target);
    EXPECT_NE(ScratchFolder::Read(target), previous);
    EXPECT_EQ(folder.Listing(), std::vector<std::string> { "target.xml" });
}

TEST_P(NoLostFile, ASaveCutShortLeavesNoTargetWhereThereWasNone)
{
    Save save = GetParam().prepare(folder);
    std::string target = folder.Path("target.xml");
    {
        FileSizeLimit cut(4096);
        ExpectFailureKeeping(save, target);
    }
    EXPECT_TRUE(folder.Listing().empty());
}

TEST_P(NoLostFile, AReadOnlyTargetIsKept)
{
    Save save = GetParam().prepare(folder);
    std::string target = folder.Path("target.xml");
    const std::string previous = "<previous/>";
    ScratchFolder::Write(target, previous);
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    ExpectFailureKeeping(save, target);
    EXPECT_EQ(ScratchFolder::Read(target), previous);
    EXPECT_EQ(folder.Listing(), std::vector<std::string> { "target.xml" });
}

TEST_P(NoLostFile, ATargetThatIsAFolderIsKept)
{
    Save save = GetParam().prepare(folder);
    std::string target = folder.Path("target.xml");
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    ScratchFolder::Write(target + "/inside", "kept");
    ExpectFailureKeeping(save, target);
    EXPECT_EQ(ScratchFolder::Read(target + "/inside"), "kept");
    EXPECT_EQ(folder.Listing(), std::vector<std::string> { "target.xml" });
}

TEST_P(NoLostFile, ATargetInAMissingFolderIsReported)
{
    Save save = GetParam().prepare(folder);
    ExpectFailureKeeping(save, folder.Path("missing/target.xml"));
    EXPECT_TRUE(folder.Listing().empty());
}

INSTANTIATE_TEST_SUITE_P(, NoLostFile, ::testing::ValuesIn(Savers), [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace xsdmill::testing
