#include "EngineTest.h"

#include "xsdmill/base/Stream.h"

#include <fstream>
#include <iterator>

namespace xsdmill::testing {
namespace {

// Documents whose saved bytes would not load again: each is saved, and either loads back as
// it was or fails the save with a message that names the reason.

std::string Saved(IDOMDocument* document)
{
    MemoryStream stream;
    Query<IDOMPersist>(document)->SaveToStream(stream);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

std::string FailureOfSave(IDOMDocument* document)
{
    MemoryStream stream;
    try {
        Query<IDOMPersist>(document)->SaveToStream(stream);
    } catch (const DOMException& failure) {
        return Utf8FromWide(failure.Message());
    }
    return "(saved)";
}

struct OutsideCase {
    const char* name;
    const char16_t* source;
    // The saved bytes, or empty when the save must fail with `failure`.
    const char* saved;
    const char* failure;
};

#define LATIN1_DECLARATION "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
#define LATIN1_DECLARATION_U u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
#define CANNOT_WRITE_EMOJI "The character U+1F600 cannot be written in the encoding \"ISO-8859-1\" here"

// A character outside the Basic Multilingual Plane in an 8-bit encoding: a reference where
// markup allows one, a clear failure where it does not.
const OutsideCase OutsideCases[] = {
    { "InText", LATIN1_DECLARATION_U u"<r>\U0001F600</r>", LATIN1_DECLARATION "\r\n<r>&#128512;</r>\r\n", nullptr },
    { "InAnAttribute", LATIN1_DECLARATION_U u"<r a=\"\U0001F600\"/>", LATIN1_DECLARATION "\r\n<r a=\"&#128512;\"/>\r\n", nullptr },
    { "InAComment", LATIN1_DECLARATION_U u"<r><!--\U0001F600--></r>", nullptr, CANNOT_WRITE_EMOJI },
    { "InAnElementName", LATIN1_DECLARATION_U u"<r\U0001F600/>", nullptr, CANNOT_WRITE_EMOJI },
    { "InAnAttributeName", LATIN1_DECLARATION_U u"<r a\U0001F600=\"1\"/>", nullptr, CANNOT_WRITE_EMOJI },
    { "InAProcessingInstruction", LATIN1_DECLARATION_U u"<r><?p \U0001F600?></r>", nullptr, CANNOT_WRITE_EMOJI },
    { "InACDATASection", LATIN1_DECLARATION_U u"<r><![CDATA[\U0001F600]]></r>", nullptr, CANNOT_WRITE_EMOJI },
    { "InAConvertedEncoding", u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><r><!--\U0001F600--></r>", nullptr,
        "The character U+1F600 cannot be written in the encoding \"windows-1252\" here" },
};

class OutsideTheBasicPlaneTest : public EngineTest, public ::testing::WithParamInterface<OutsideCase> { };

TEST_P(OutsideTheBasicPlaneTest, IsAReferenceOrAClearFailure)
{
    const OutsideCase& parameter = GetParam();
    auto document = Parse(parameter.source);
    if (!parameter.saved) {
        EXPECT_EQ(FailureOfSave(document), parameter.failure);
        return;
    }
    std::string saved = Saved(document);
    EXPECT_EQ(saved, parameter.saved);
    MemoryStream stream(saved.data(), saved.size());
    auto loaded = NewDocument();
    ASSERT_TRUE(Query<IDOMPersist>(loaded)->LoadFromStream(stream));
    EXPECT_EQ(XmlOf(loaded), XmlOf(document));
}

INSTANTIATE_TEST_SUITE_P(Characters, OutsideTheBasicPlaneTest, ::testing::ValuesIn(OutsideCases),
    [](const auto& info) { return std::string(info.param.name); });

using HalfASurrogatePairTest = EngineTest;

TEST_F(HalfASurrogatePairTest, CannotBeWrittenInAnEightBitEncoding)
{
    auto document = Parse(LATIN1_DECLARATION_U u"<r/>");
    document->DocumentElement()->AppendChild(document->CreateTextNode(WideString(1, char16_t(0xD83D))));
    EXPECT_EQ(FailureOfSave(document), "The character U+D83D cannot be written in the encoding \"ISO-8859-1\" here");
}

// Encodings the converter writes but the parser does not read back are refused before a
// byte is written.
class UnreadableEncodingTest : public EngineTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(UnreadableEncodingTest, IsRefused)
{
    std::string encoding = GetParam();
    auto document = Parse(u"<?xml version=\"1.0\" encoding=\"" + WideFromUtf8(encoding) + u"\"?><r/>");
    MemoryStream stream;
    try {
        Query<IDOMPersist>(document)->SaveToStream(stream);
        ADD_FAILURE() << "saved in " << encoding;
    } catch (const DOMException& failure) {
        EXPECT_EQ(Utf8FromWide(failure.Message()), "The encoding \"" + encoding + "\" cannot be written");
    }
    EXPECT_TRUE(stream.Bytes().empty());
}

INSTANTIATE_TEST_SUITE_P(Encodings, UnreadableEncodingTest, ::testing::Values("UTF-7", "UTF-32"),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param; *c; ++c)
            name += *c == '-' ? '_' : *c;
        return name;
    });

// A file in an encoding that is not ASCII-compatible keeps its declaration when it is loaded
// from a stream, and is saved in its own encoding again, byte for byte.
class WideEncodingFileTest : public EngineTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(WideEncodingFileTest, IsSavedInItsOwnEncoding)
{
    std::string path = DataPath(GetParam());
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(bytes.empty()) << path;

    MemoryStream stream(bytes.data(), bytes.size());
    auto document = NewDocument();
    ASSERT_TRUE(Query<IDOMPersist>(document)->LoadFromStream(stream)) << Utf8FromWide(Query<IDOMParseError>(document)->Reason());
    ASSERT_EQ(document->FirstChild()->NodeType(), PROCESSING_INSTRUCTION_NODE);
    EXPECT_EQ(document->FirstChild()->NodeName(), u"xml");
    EXPECT_EQ(document->DocumentElement()->GetAttribute(u"a"), u"\u00e9");
    EXPECT_EQ(Saved(document), bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, WideEncodingFileTest, ::testing::Values("utf32be.xml", "ebcdic.xml"),
    [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

} // namespace
} // namespace xsdmill::testing
