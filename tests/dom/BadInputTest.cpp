/*
 * Loads malformed, oversized and unusually encoded XML and checks the result, the reported error
 * and what the document holds afterwards. A test makes a document, loads it from a file or from
 * text through IDOMPersist, and then asks the same document for IDOMParseError. A load refused for
 * its input returns false instead of throwing, so the details are read after the call. Other tests
 * cover external entities, limits on memory and depth, and the names accepted for elements and
 * attributes.
 */
#include "EngineTest.h"

#include <sys/resource.h>

namespace xsdmill::testing {
namespace {

class BadInputTest : public EngineTest {
protected:
    static bool LoadFile(IDOMDocument* document, const char* name)
    {
        return Query<IDOMPersist>(document)->Load(WideFromUtf8(DataPath(name)));
    }
    // The highest resident size the process has reached, which Linux gives in kilobytes. It never
    // falls, so the difference of two readings is the growth beyond any earlier peak.
    static long PeakKilobytes()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }
};

TEST_F(BadInputTest, NotWellFormedFileNamesReasonLineAndSource)
{
    auto document = NewDocument();
    // ASSERT rather than EXPECT: the error details below mean something only after a failed load.
    ASSERT_FALSE(LoadFile(document, "not-well-formed.xml"));
    auto error = Query<IDOMParseError>(document);
    EXPECT_NE(error->ErrorCode(), 0);
    EXPECT_NE(error->Reason().find(u"oops"), WideString::npos) << Utf8FromWide(error->Reason());
    EXPECT_EQ(error->Line(), 4);
    EXPECT_GT(error->LinePos(), 0);
    EXPECT_GT(error->FilePos(), 0);
    // The whole offending line is expected, with its indentation but without its line end.
    EXPECT_EQ(error->SrcText(), u"  <item id=\"2\">second</oops>");
    EXPECT_EQ(error->Url(), WideFromUtf8(DataPath("not-well-formed.xml")));
    // A failed load leaves an empty document.
    EXPECT_FALSE(document->HasChildNodes());
}

struct MalformedCase {
    const char* name;
    const char16_t* source;
    int line;
};

class MalformedTextTest : public EngineTest, public ::testing::WithParamInterface<MalformedCase> { };

TEST_P(MalformedTextTest, FailsWithReasonAndLine)
{
    auto document = NewDocument();
    ASSERT_FALSE(Query<IDOMPersist>(document)->LoadXml(GetParam().source));
    auto error = Query<IDOMParseError>(document);
    EXPECT_FALSE(error->Reason().empty());
    EXPECT_EQ(error->Line(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedTextTest,
    ::testing::Values(MalformedCase { "empty", u"", 1 },
        MalformedCase { "unclosed", u"<a>\n<b>\n</a>", 3 },
        MalformedCase { "twoRoots", u"<a/>\n<b/>", 2 },
        MalformedCase { "badAmpersand", u"<a>\n&\n</a>", 2 },
        MalformedCase { "duplicateAttribute", u"<a x='1' x='2'/>", 1 },
        MalformedCase { "undefinedEntity", u"<a>&nothing;</a>", 1 },
        MalformedCase { "controlCharacter", u"<a>\u0001</a>", 1 },
        MalformedCase { "defaultedAttributeNotAQualifiedName", u"<!DOCTYPE p:a [\n<!ATTLIST p:a xmlns:p CDATA 'urn:p' p:b: CDATA '1'>\n]>\n<p:a/>", 4 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BadInputTest, MissingFileIsAParseErrorNamingTheFile)
{
    auto document = NewDocument();
    std::string path = DataPath("no-such-file.xml");
    ASSERT_FALSE(Query<IDOMPersist>(document)->Load(WideFromUtf8(path)));
    auto error = Query<IDOMParseError>(document);
    EXPECT_NE(error->ErrorCode(), 0);
    // The path must appear in the reason as well as in Url, so that the message alone tells which
    // file was meant.
    EXPECT_NE(error->Reason().find(WideFromUtf8(path)), WideString::npos) << Utf8FromWide(error->Reason());
    EXPECT_EQ(error->Url(), WideFromUtf8(path));
}

TEST_F(BadInputTest, BillionLaughsIsRefusedWithinBoundedMemory)
{
    // Taken before the load, so that memory used by earlier tests in this process is not counted.
    long before = PeakKilobytes();
    auto document = NewDocument();
    ASSERT_FALSE(LoadFile(document, "billion-laughs.xml"));
    // The stem matches both "entity" and "entities", leaving the exact wording open.
    EXPECT_NE(Query<IDOMParseError>(document)->Reason().find(u"entit"), WideString::npos)
        << Utf8FromWide(Query<IDOMParseError>(document)->Reason());
    EXPECT_FALSE(document->HasChildNodes());
    // The full expansion would take gigabytes.
    EXPECT_LT(PeakKilobytes() - before, 256 * 1024);
}

TEST_F(BadInputTest, ExternalEntityIsNotReadUnlessExternalsAreResolved)
{
    auto document = NewDocument();
    // The result is ignored on purpose: with externals unresolved, this test accepts a refusal as
    // well as a load, as long as the entity's content does not appear.
    LoadFile(document, "external-entity.xml");
    EXPECT_EQ(Query<IDOMPersist>(document)->Xml().find(u"SECRET"), WideString::npos);

    // Set on the same document, so the second load differs from the first only in this option.
    Query<IDOMParseOptions>(document)->SetResolveExternals(true);
    ASSERT_TRUE(LoadFile(document, "external-entity.xml")) << Utf8FromWide(Query<IDOMParseError>(document)->Reason());
    EXPECT_NE(Query<IDOMNodeExtension>(document->DocumentElement())->Text().find(u"SECRET-CONTENT"), WideString::npos);
}

TEST_F(BadInputTest, ExternalSubsetIsNotReadEvenWhenValidating)
{
    auto document = NewDocument();
    Query<IDOMParseOptions>(document)->SetValidate(true);
    // The system identifier points at a data file; text from it in the error's reason would show
    // that it had been read.
    WideString source = u"<!DOCTYPE a SYSTEM \"" + WideFromUtf8(DataPath("secret.txt")) + u"\"><a/>";
    // Validation fails for want of declarations; the file is never parsed as a DTD.
    EXPECT_FALSE(Query<IDOMPersist>(document)->LoadXml(source));
    EXPECT_EQ(Query<IDOMParseError>(document)->Reason().find(u"SECRET"), WideString::npos);
}

TEST_F(BadInputTest, HundredThousandLevelsGiveAClearError)
{
    const int depth = 100000;
    WideString source;
    // Three characters for a start tag and four for an end tag make seven a level, 700,000 in all,
    // so the string grows without reallocating.
    source.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        source += u"<a>";
    for (int i = 0; i < depth; ++i)
        source += u"</a>";
    auto document = NewDocument();
    // Either outcome is accepted: a refusal that speaks of depth, or a load that keeps every
    // level.
    bool loaded = Query<IDOMPersist>(document)->LoadXml(source);
    if (!loaded) {
        WideString reason = Query<IDOMParseError>(document)->Reason();
        EXPECT_NE(reason.find(u"depth"), WideString::npos) << Utf8FromWide(reason);
        // This is the name of a libxml2 parser option, which tells a caller of the document
        // interfaces nothing useful.
        EXPECT_EQ(reason.find(u"XML_PARSE_HUGE"), WideString::npos) << Utf8FromWide(reason);
    } else {
        // 700,000 characters in give 700,002 out; losing one level would shorten the text by
        // seven.
        EXPECT_EQ(Query<IDOMPersist>(document)->Xml().size(), source.size() + 2);
    }
}

TEST_F(BadInputTest, Utf16AndLatin1FilesAreDecoded)
{
    auto utf16 = NewDocument();
    ASSERT_TRUE(LoadFile(utf16, "utf16.xml")) << Utf8FromWide(Query<IDOMParseError>(utf16)->Reason());
    EXPECT_EQ(Query<IDOMNodeExtension>(utf16->DocumentElement())->Text(), u"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u00e9t\u00e9");
    // The XML declaration is the document's first child, and its value keeps the encoding named in
    // the file although the text is already decoded.
    EXPECT_EQ(utf16->FirstChild()->NodeValue(), u"version=\"1.0\" encoding=\"UTF-16\"");

    auto latin1 = NewDocument();
    ASSERT_TRUE(LoadFile(latin1, "latin1.xml")) << Utf8FromWide(Query<IDOMParseError>(latin1)->Reason());
    EXPECT_EQ(Query<IDOMNodeExtension>(latin1->DocumentElement())->Text(), u"\u00e9t\u00e9 \u00e0 Z\u00fcrich");
}

// Names are checked for the Name production when elements and attributes are made: plain
// ASCII names are decided at once, every other by libxml2, and both ways must agree with it.
TEST_F(BadInputTest, NamesOfElementsAndAttributesFollowTheNameProduction)
{
    struct NameCase {
        const char16_t* name;
        bool valid;
    };
    // The less obvious rows: a colon alone is a Name, U+00B7 may follow the first character but
    // not be it, and U+00D7 lies in a gap between the permitted ranges.
    const NameCase cases[] = {
        { u"a", true },
        { u"_a-b.c:d9", true },
        { u":", true },
        { u"xs:element", true },
        { u"\u00e9l\u00e8ve", true },
        { u"a\u00b7b", true },
        { u"", false },
        { u"1a", false },
        { u"-a", false },
        { u".a", false },
        { u"a b", false },
        { u"a/b", false },
        { u"a\u00d7b", false },
        { u"\u00b7a", false },
    };
    auto document = NewDocument();
    // One element takes the attributes of all cases; the valid names differ, so none overwrites
    // another.
    auto element = document->CreateElement(u"e");
    for (auto& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.name));
        // Only a DOMException counts as a refusal; any other exception leaves the loop and fails
        // the test.
        bool elementMade = true;
        try {
            document->CreateElement(c.name);
        } catch (const DOMException&) {
            elementMade = false;
        }
        EXPECT_EQ(elementMade, c.valid);
        bool attributeWritten = true;
        try {
            element->SetAttribute(c.name, u"v");
        } catch (const DOMException&) {
            attributeWritten = false;
        }
        EXPECT_EQ(attributeWritten, c.valid);
    }
}

} // namespace
} // namespace xsdmill::testing
