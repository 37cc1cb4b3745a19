#include "EngineTest.h"

#include "xsdmill/base/Stream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace xsdmill::testing {
namespace {

class SerializerTest : public EngineTest {
protected:
    static std::string Saved(IDOMDocument* document)
    {
        MemoryStream stream;
        Query<IDOMPersist>(document)->SaveToStream(stream);
        return std::string(stream.Bytes().begin(), stream.Bytes().end());
    }
};

TEST_F(SerializerTest, EscapesTextAndAttributes)
{
    auto document = NewDocument();
    auto element = document->CreateElement(u"e");
    element->SetAttribute(u"a", u"<&>\"'\t\n\r");
    element->AppendChild(document->CreateTextNode(u"<&>\"'\r\n"));
    document->AppendChild(element);
    EXPECT_EQ(XmlOf(element), u"<e a=\"&lt;&amp;&gt;&quot;'&#9;&#10;&#13;\">&lt;&amp;&gt;\"'\r\n</e>");
}

TEST_F(SerializerTest, EveryTopLevelNodeEndsWithCrLf)
{
    auto document = Parse(u"<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"r.dtd\"><!--c--><r><a/><b></b></r><?p d?>");
    EXPECT_EQ(Query<IDOMPersist>(document)->Xml(),
        u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r SYSTEM \"r.dtd\">\r\n<!--c-->\r\n<r><a/><b/></r>\r\n<?p d?>\r\n");
}

TEST_F(SerializerTest, DeclaresNamespacesOnlyWhereNotInScope)
{
    auto document = NewDocument();
    auto root = document->CreateElementNS(u"urn:s", u"s:schema");
    document->AppendChild(root);
    auto child = document->CreateElementNS(u"urn:s", u"s:element");
    child->SetAttributeNS(u"urn:o", u"o:flag", u"1");
    root->AppendChild(child);
    auto plain = document->CreateElement(u"plain");
    child->AppendChild(plain);
    auto defaulted = document->CreateElementNS(u"urn:d", u"d");
    root->AppendChild(defaulted);
    defaulted->AppendChild(document->CreateElement(u"none"));
    EXPECT_EQ(XmlOf(root),
        u"<s:schema xmlns:s=\"urn:s\"><s:element xmlns:o=\"urn:o\" o:flag=\"1\"><plain/></s:element>"
        u"<d xmlns=\"urn:d\"><none xmlns=\"\"/></d></s:schema>");

    // A declaration the document holds is not repeated.
    auto parsed = Parse(u"<p:a xmlns:p=\"urn:p\"><p:b/></p:a>");
    EXPECT_EQ(XmlOf(parsed->DocumentElement()), u"<p:a xmlns:p=\"urn:p\"><p:b/></p:a>");
    // A node written alone declares what it needs.
    EXPECT_EQ(XmlOf(parsed->DocumentElement()->FirstChild()), u"<p:b xmlns:p=\"urn:p\"/>");
}

TEST_F(SerializerTest, WritesTheDeclaredEncoding)
{
    auto utf8 = Parse(u"<r>\u00e9\u20AC</r>");
    EXPECT_EQ(Saved(utf8), "<r>\xC3\xA9\xE2\x82\xAC</r>\r\n");

    auto latin1 = Parse(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\u20AC\">\u00e9\u20AC\U0001F600</r>");
    EXPECT_EQ(Saved(latin1), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r a=\"&#8364;\">\xE9&#8364;&#128512;</r>\r\n");

    auto utf16 = Parse(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>");
    std::string bytes = Saved(utf16);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));

    auto windows = Parse(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\u20AC\u0100</r>");
    EXPECT_EQ(Saved(windows), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<r>\x80&#256;</r>\r\n");

    auto unknown = Parse(u"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><r/>");
    EXPECT_THROW(Saved(unknown), DOMException);
}

TEST_F(SerializerTest, SavingToAFileReplacesItOnlyWhenComplete)
{
    auto directory = std::filesystem::temp_directory_path() / ("xsdmill-dom-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    auto target = directory / "out.xml";
    { std::ofstream(target) << "previous"; }
    auto read = [&] {
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    auto document = Parse(u"<r>\u00e9</r>");
    Query<IDOMPersist>(document)->Save(WideFromUtf8(target.string()));
    EXPECT_EQ(read(), "<r>\xC3\xA9</r>\r\n");

    // A character the encoding cannot hold in a comment fails the save: the target stays.
    auto failing = Parse(u"<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r><!--\u00e9--></r>");
    EXPECT_THROW(Query<IDOMPersist>(failing)->Save(WideFromUtf8(target.string())), DOMException);
    EXPECT_EQ(read(), "<r>\xC3\xA9</r>\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator()), 1);
    std::filesystem::remove_all(directory);
}

TEST_F(SerializerTest, RoundTripKeepsTheDocument)
{
    const char16_t* source = u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [\n<!ENTITY e \"x\">\n]>\r\n"
                             u"<r xmlns:q=\"urn:q\" q:a=\"1\"><![CDATA[a]]>b]]&gt;c]]&gt;<q:s>&amp;</q:s></r>\r\n";
    auto document = Parse(source);
    WideString once = XmlOf(document);
    auto again = Parse(once);
    EXPECT_EQ(XmlOf(again), once);
}

struct ReloadCase {
    const char* name;
    const char16_t* source;
    const char16_t* value;
};

class ReloadTest : public SerializerTest, public ::testing::WithParamInterface<ReloadCase> { };

// What references put into attribute values, specified or defaulted, reads back the same from
// the saved document.
TEST_P(ReloadTest, SavedAttributeValuesReadBackTheSame)
{
    auto document = Parse(GetParam().source);
    ASSERT_EQ(document->DocumentElement()->GetAttribute(u"a"), GetParam().value);
    WideString once = XmlOf(document);
    auto again = NewDocument();
    ASSERT_TRUE(Query<IDOMPersist>(again)->LoadXml(once)) << Utf8FromWide(Query<IDOMParseError>(again)->Reason()) << "\n" << Utf8FromWide(once);
    EXPECT_EQ(again->DocumentElement()->GetAttribute(u"a"), GetParam().value);
    EXPECT_EQ(XmlOf(again), once);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReloadTest,
    ::testing::Values(ReloadCase { "breaksAndTabs", u"<r a=\"1&#9;2&#10;3&#13;4\"/>", u"1\t2\n3\r4" },
        ReloadCase { "defaultWithMarkup", u"<!DOCTYPE r [<!ENTITY e \"&lt;\"><!ATTLIST r a CDATA \"&e;&amp;&#60;\">]><r/>", u"<&<" },
        ReloadCase { "defaultWithBreak", u"<!DOCTYPE r [<!ATTLIST r a CDATA \"1&#10;2&#9;3\">]><r/>", u"1\n2\t3" },
        ReloadCase { "defaultWithQuotes", u"<!DOCTYPE r [<!ATTLIST r a CDATA \"&#34;'&lt;\">]><r/>", u"\"'<" },
        ReloadCase { "defaultOutsideItsEnumeration", u"<!DOCTYPE r [<!ATTLIST r a (x|y) \"x>y\">]><r/>", u"x>y" },
        ReloadCase { "fixedOutsideItsEnumeration", u"<!DOCTYPE r [<!ATTLIST r a (x|y) #FIXED \"x;\">]><r/>", u"x;" }),
    [](const auto& info) { return std::string(info.param.name); });

struct RunCase {
    const char* name;
    const char16_t* text;
    const char16_t* attribute;
    const char* saved;
};

class RunTest : public SerializerTest, public ::testing::WithParamInterface<RunCase> { };

// The writer copies runs of characters that need no escape, and encodes UTF-8 from runs of
// ASCII: what falls at the edges of the runs and of a vector's sixteen units comes out as
// one character at a time would.
TEST_P(RunTest, WritesTheSameAsCharacterByCharacter)
{
    auto document = NewDocument();
    auto element = document->CreateElement(u"r");
    element->SetAttribute(u"a", GetParam().attribute);
    element->AppendChild(document->CreateTextNode(GetParam().text));
    document->AppendChild(element);
    EXPECT_EQ(Saved(document), std::string("<r a=\"") + GetParam().saved + "</r>\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, RunTest,
    ::testing::Values(RunCase { "markupAtTheEdges", u"&aaaaaaaaaaaaaaaaaaaa<bbbbbbbbbbbbbbbbb>", u"\"x\ty\n",
                          "&quot;x&#9;y&#10;\">&amp;aaaaaaaaaaaaaaaaaaaa&lt;bbbbbbbbbbbbbbbbb&gt;" },
        RunCase { "latin1InsideAscii", u"x\u00e9yyyyyyyyyyyyyyyyy\u00ff", u"\u00e9\"", "\xC3\xA9&quot;\">x\xC3\xA9yyyyyyyyyyyyyyyyy\xC3\xBF" },
        RunCase { "wideWithPairs", u"abcdefghijklmnop\u20AC<\U0001F600qrstuvwxyzabcdefgh&", u"\u20AC\tz",
                  "\xE2\x82\xAC&#9;z\">abcdefghijklmnop\xE2\x82\xAC&lt;\xF0\x9F\x98\x80qrstuvwxyzabcdefgh&amp;" },
        RunCase { "loneHalfBeforeAscii", u"a\xD800" u"bcdefghijklmnopqrstu", u"", "\">a\xEF\xBF\xBD" "bcdefghijklmnopqrstu" }),
    [](const auto& info) { return std::string(info.param.name); });

// Every length of text up to a few blocks, with a character that is not copied as it is at
// every place in it: what falls at the edge of a block or in the last bytes comes out as one
// character at a time would. One-byte and two-byte texts, in text and attribute values.
TEST_F(SerializerTest, CharactersThatNeedWorkAtEveryPlaceOfABlock)
{
    struct Special {
        char16_t character;
        const char* inText;
        const char* inAttribute;
    };
    const Special specials[] = {
        { u'<', "&lt;", "&lt;" }, { u'&', "&amp;", "&amp;" }, { u'>', "&gt;", "&gt;" }, { u'"', "\"", "&quot;" },
        { u'\n', "\n", "&#10;" }, { u'\t', "\t", "&#9;" }, { u'\u00e9', "\xC3\xA9", "\xC3\xA9" },
    };
    for (bool wide : { false, true }) {
        for (const Special& special : specials) {
            for (size_t length = 1; length <= 40; ++length) {
                for (size_t at = 0; at < length; ++at) {
                    // A character outside Latin-1 at the start keeps the text in two bytes a unit.
                    WideString text = wide ? u"\u20AC" : u"";
                    std::string inText = wide ? "\xE2\x82\xAC" : "";
                    std::string inAttribute = inText;
                    for (size_t i = 0; i < length; ++i) {
                        char c = static_cast<char>('a' + i % 26);
                        text += i == at ? special.character : static_cast<char16_t>(c);
                        inText += i == at ? std::string(special.inText) : std::string(1, c);
                        inAttribute += i == at ? std::string(special.inAttribute) : std::string(1, c);
                    }
                    auto document = NewDocument();
                    auto element = document->CreateElement(u"r");
                    element->SetAttribute(u"a", text);
                    element->AppendChild(document->CreateTextNode(text));
                    document->AppendChild(element);
                    ASSERT_EQ(Saved(document), "<r a=\"" + inAttribute + "\">" + inText + "</r>\r\n")
                        << "wide " << wide << ", length " << length << ", at " << at;
                }
            }
        }
    }
}

// The output goes to the stream a buffer at a time: a character of several bytes, a surrogate
// pair or a name that falls across the end of a buffer is written whole.
TEST_F(SerializerTest, CharactersAcrossTheEndOfTheOutputBufferAreWrittenWhole)
{
    const struct {
        const char16_t* character;
        const char* bytes;
    } cases[] = { { u"\u00e9", "\xC3\xA9" }, { u"\u20AC", "\xE2\x82\xAC" }, { u"\U0001F600", "\xF0\x9F\x98\x80" } };
    for (const auto& c : cases) {
        // Texts of lengths around the buffer's size, whatever that is between 16 and 256 kB.
        for (size_t length : { size_t(1) << 14, size_t(1) << 15, size_t(1) << 16, size_t(1) << 17, size_t(1) << 18 }) {
            for (size_t shift = 0; shift < 8; ++shift) {
                size_t filler = length - 6 - shift;
                auto document = NewDocument();
                auto root = document->CreateElement(u"r");
                root->AppendChild(document->CreateTextNode(WideString(filler, u'x') + c.character + u"&"));
                root->AppendChild(document->CreateElement(u"averyveryverylongelementname"));
                document->AppendChild(root);
                std::string expected = "<r>" + std::string(filler, 'x') + c.bytes + "&amp;<averyveryverylongelementname/></r>\r\n";
                ASSERT_EQ(Saved(document), expected) << "length " << length << ", shift " << shift;
            }
        }
    }
}

// A surrogate pair whose halves end one text and begin the next is one character; a half
// alone is written as U+FFFD, wherever it stands.
TEST_F(SerializerTest, SurrogateHalvesInNeighbouringTexts)
{
    const struct {
        const char* name;
        const char16_t* first;
        const char16_t* second;
        const char* saved;
    } cases[] = {
        { "pairAcrossTwoTexts", u"a\xD83D", u"\xDE00" u"b", "a\xF0\x9F\x98\x80" "b" },
        { "leadBeforeAnotherLead", u"\xD83D", u"\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "leadBeforeAscii", u"\xD83D", u"b", "\xEF\xBF\xBD" "b" },
        { "trailAlone", u"a", u"\xDE00", "a\xEF\xBF\xBD" },
        { "leadLast", u"a", u"\xD83D", "a\xEF\xBF\xBD" },
    };
    for (const auto& c : cases) {
        auto document = NewDocument();
        auto root = document->CreateElement(u"r");
        root->AppendChild(document->CreateTextNode(c.first));
        root->AppendChild(document->CreateTextNode(c.second));
        document->AppendChild(root);
        EXPECT_EQ(Saved(document), std::string("<r>") + c.saved + "</r>\r\n") << c.name;
    }
    // Markup after a lone half ends it.
    auto document = NewDocument();
    auto root = document->CreateElement(u"r");
    root->AppendChild(document->CreateTextNode(u"\xD83D"));
    root->AppendChild(document->CreateComment(u"\xDE00"));
    document->AppendChild(root);
    EXPECT_EQ(Saved(document), "<r>\xEF\xBF\xBD<!--\xEF\xBF\xBD--></r>\r\n");
}

// Names are written from what the save keeps of each: non-ASCII and long names, and a name
// met again where its prefix is bound to another namespace gets its declaration again.
TEST_F(SerializerTest, NamesMetAgainAreWrittenForWhereTheyStand)
{
    auto document = Parse(u"<r><x1 xmlns:p=\"urn:1\"><p:b/></x1><x2 xmlns:p=\"urn:2\"><p:b/></x2></r>");
    auto second = document->DocumentElement()->LastChild();
    second->AppendChild(document->CreateElementNS(u"urn:1", u"p:b"));
    second->AppendChild(document->CreateElementNS(u"urn:2", u"p:b"));
    document->DocumentElement()->AppendChild(document->CreateElementNS(u"urn:1", u"p:b"));
    EXPECT_EQ(Saved(document),
        "<r><x1 xmlns:p=\"urn:1\"><p:b/></x1><x2 xmlns:p=\"urn:2\"><p:b/><p:b xmlns:p=\"urn:1\"/><p:b/></x2>"
        "<p:b xmlns:p=\"urn:1\"/></r>\r\n");

    auto named = NewDocument();
    auto element = named->CreateElement(u"\u00e9l\u00e9ment-with-a-name-longer-than-a-block");
    element->SetAttribute(u"\u03A9attribute-with-a-long-name", u"1");
    element->AppendChild(named->CreateProcessingInstruction(u"\u00e9", u"d"));
    named->AppendChild(element);
    EXPECT_EQ(Saved(named),
        "<\xC3\xA9l\xC3\xA9ment-with-a-name-longer-than-a-block \xCE\xA9" "attribute-with-a-long-name=\"1\"><?\xC3\xA9 d?>"
        "</\xC3\xA9l\xC3\xA9ment-with-a-name-longer-than-a-block>\r\n");
}

// A stateful encoding shifts in and out of its two-byte set: the shift state carries from one
// piece of the output to the next, and the bytes end in the initial state.
TEST_F(SerializerTest, AStatefulEncodingKeepsItsShiftStateAcrossPieces)
{
    // Texts of every length in front move the ends of the pieces over every place of a record.
    for (size_t shift = 0; shift < 20; ++shift) {
        WideString source = u"<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><r>" + WideString(shift, u'x');
        for (int i = 0; i < 5000; ++i)
            source += u"<t a=\"\u3053\">x\u3053\u3093</t>";
        source += u"\u3053</r>";
        auto document = Parse(source);
        MemoryStream stream;
        Query<IDOMPersist>(document)->SaveToStream(stream);
        std::string bytes(stream.Bytes().begin(), stream.Bytes().end());
        // The return to ASCII, after the last character of the document's element.
        EXPECT_EQ(bytes.substr(bytes.size() - 9), "\x1B(B</r>\r\n");
        stream.SetPosition(0);
        auto loaded = NewDocument();
        ASSERT_TRUE(Query<IDOMPersist>(loaded)->LoadFromStream(stream)) << "shift " << shift << ": " << Utf8FromWide(Query<IDOMParseError>(loaded)->Reason());
        EXPECT_EQ(XmlOf(loaded), XmlOf(document)) << "shift " << shift;
    }
}

class EncodingRoundTripTest : public SerializerTest, public ::testing::WithParamInterface<const char16_t*> { };

TEST_P(EncodingRoundTripTest, SavedBytesLoadBackToTheSameDocument)
{
    WideString source = WideString(u"<?xml version=\"1.0\" encoding=\"") + GetParam()
        + u"\"?><r a=\"\u00e9\u20AC&quot;\"><t>caf\u00e9 \u20AC \U0001F600 &lt;&amp;&gt;</t></r>";
    auto document = Parse(source);
    MemoryStream stream;
    Query<IDOMPersist>(document)->SaveToStream(stream);
    stream.SetPosition(0);
    auto loaded = NewDocument();
    ASSERT_TRUE(Query<IDOMPersist>(loaded)->LoadFromStream(stream)) << Utf8FromWide(Query<IDOMParseError>(loaded)->Reason());
    EXPECT_EQ(loaded->DocumentElement()->GetAttribute(u"a"), u"\u00e9\u20AC\"");
    EXPECT_EQ(Query<IDOMNodeExtension>(loaded->DocumentElement())->Text(), u"caf\u00e9 \u20AC \U0001F600 <&>");
    EXPECT_EQ(XmlOf(loaded), XmlOf(document));
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodingRoundTripTest,
    ::testing::Values(u"UTF-8", u"UTF-16", u"ISO-8859-1", u"windows-1252", u"US-ASCII"),
    [](const auto& info) {
        std::string name;
        for (char16_t c : WideString(info.param))
            name += (c == u'-') ? '_' : static_cast<char>(c);
        return name;
    });

} // namespace
} // namespace xsdmill::testing
