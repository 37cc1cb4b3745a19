/*
 * Loads small hostile or awkward documents and checks two things: that what is saved can be loaded
 * again with the same content, and that the work stays in proportion to the input. The round-trip
 * tests compare a document's own serialisation with that of its saved and reparsed copy. The cost
 * tests generate their source in a loop, and for entities the loader must refuse an expansion that
 * outgrows its allowance. The parameterised suites take their inputs from the tables above them.
 */
#include "EngineTest.h"

#include "xsdmill/base/Stream.h"

namespace xsdmill::testing {
namespace {

// Inputs a fuzzing run of load, walk, clone, save and reload found: documents that did not
// survive their own save, and small inputs that cost seconds.
class FuzzFindingTest : public EngineTest {
protected:
    // Saves, parses the result into a new document and serialises that one. Comparing it with
    // XmlOf of the original shows whether anything was lost or changed; a save that does not load
    // fails inside Parse.
    static WideString Reloaded(IDOMDocument* document)
    {
        WideString saved = Query<IDOMPersist>(document)->Xml();
        return XmlOf(Parse(saved));
    }
};

TEST_F(FuzzFindingTest, AdjacentCDATASectionsStayApart)
{
    auto document = Parse(u"<r><![CDATA[a]]><![CDATA[b]]>t<![CDATA[]]]><![CDATA[>]]></r>");
    auto children = document->DocumentElement()->ChildNodes();
    // The five are "a", "b", the text "t", "]" and ">". Were the last two joined, their content
    // would be "]>" in one section, and other splits of this kind could form the "]]>" that ends a
    // section early.
    ASSERT_EQ(children->Length(), 5);
    EXPECT_EQ(children->Item(0)->NodeValue(), u"a");
    EXPECT_EQ(children->Item(1)->NodeValue(), u"b");
    EXPECT_EQ(children->Item(3)->NodeValue(), u"]");
    EXPECT_EQ(XmlOf(document), u"<r><![CDATA[a]]><![CDATA[b]]>t<![CDATA[]]]><![CDATA[>]]></r>\r\n");
}

TEST_F(FuzzFindingTest, ManyAdjacentCDATASectionsAreReadOneByOne)
{
    // Joining each section to the one before copied the whole run each time: 120,000 took
    // seconds. Kept apart, they are read in linear time.
    constexpr int Sections = 50000;
    WideString source = u"<r>";
    for (int i = 0; i < Sections; ++i)
        source += u"<![CDATA[abcdefghij]]>";
    source += u"</r>";
    auto document = Parse(source);
    EXPECT_EQ(document->DocumentElement()->ChildNodes()->Length(), Sections);
}

struct LiteralCase {
    const char* name;
    const char16_t* source;
    const char16_t* saved;
};

// A literal is written between the quote it does not hold.
const LiteralCase LiteralCases[] = {
    { "SystemLiteral", u"<!DOCTYPE r SYSTEM 'a\"b'><r/>", u"<!DOCTYPE r SYSTEM 'a\"b'>\r\n<r/>\r\n" },
    { "SystemLiteralAfterPublic", u"<!DOCTYPE r PUBLIC \"p\" 'a\"b'><r/>", u"<!DOCTYPE r PUBLIC \"p\" 'a\"b'>\r\n<r/>\r\n" },
    { "SingleQuoteStaysDoubleQuoted", u"<!DOCTYPE r SYSTEM \"a'b\"><r/>", u"<!DOCTYPE r SYSTEM \"a'b\">\r\n<r/>\r\n" },
    { "Notation", u"<!DOCTYPE r [<!NOTATION n SYSTEM 'a\"b'>]><r/>", u"<!DOCTYPE r [<!NOTATION n SYSTEM 'a\"b'>]>\r\n<r/>\r\n" },
    { "NotationWithPublicAndSystem", u"<!DOCTYPE r [<!NOTATION n PUBLIC \"p\" 'a\"b'>]><r/>", u"<!DOCTYPE r [<!NOTATION n PUBLIC \"p\" 'a\"b'>]>\r\n<r/>\r\n" },
};

class QuotedLiteralTest : public FuzzFindingTest, public ::testing::WithParamInterface<LiteralCase> { };

TEST_P(QuotedLiteralTest, IsSavedSoThatItLoadsAgain)
{
    // The exact saved text fixes the choice of quote, and the reload shows that the chosen quote
    // does not cut the literal short.
    auto document = Parse(GetParam().source);
    EXPECT_EQ(Query<IDOMPersist>(document)->Xml(), GetParam().saved);
    EXPECT_EQ(Reloaded(document), XmlOf(document));
}

INSTANTIATE_TEST_SUITE_P(Literals, QuotedLiteralTest, ::testing::ValuesIn(LiteralCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FuzzFindingTest, ALiteralHoldingBothQuotesCannotBeWritten)
{
    auto document = NewDocument();
    // The type can be created with such an identifier; the failure comes only on saving, because
    // neither quote could enclose it.
    document->AppendChild(document->Implementation()->CreateDocumentType(u"r", u"", u"a\"b'c"));
    try {
        Query<IDOMPersist>(document)->Xml();
        ADD_FAILURE() << "written";
    } catch (const DOMException& failure) {
        EXPECT_EQ(Utf8FromWide(failure.Message()), "The identifier \"a\"b'c\" holds both kinds of quote and cannot be written");
    }
}

// A large entity used many times: 30,000 characters used 10,000 times would make 300 million.
WideString EntityUses(int entityLength, int uses, bool inAttribute)
{
    WideString source = u"<!DOCTYPE r [<!ENTITY e \"" + WideString(static_cast<size_t>(entityLength), u'x') + u"\">]>\n";
    WideString references;
    for (int i = 0; i < uses; ++i)
        references += u"&e;";
    source += inAttribute ? u"<r a=\"" + references + u"\"/>" : u"<r>\n" + references + u"</r>";
    return source;
}

struct ExpansionCase {
    const char* name;
    int entityLength;
    int uses;
    bool inAttribute;
    bool loads;
};

// The first case asks for 300 million characters from a source of about 60,000, the second for 30
// million from about 33,000. The third makes 500,000 from about 2,500, far over ten times its
// source, and still loads because it is small in itself. The last makes 1,000,000 from about
// 150,000, which stays under ten times.
const ExpansionCase ExpansionCases[] = {
    { "LargeEntityUsedOften", 30000, 10000, false, false },
    { "LargeEntityUsedOftenInAnAttribute", 30000, 1000, true, false },
    { "ModerateUseWithinTheAllowance", 1000, 500, false, true },
    { "ManySmallUsesWithinTenTimesTheSource", 20, 50000, false, true },
};

class EntityExpansionTest : public FuzzFindingTest, public ::testing::WithParamInterface<ExpansionCase> { };

TEST_P(EntityExpansionTest, IsBoundedByTheSourceSize)
{
    const ExpansionCase& parameter = GetParam();
    auto document = NewDocument();
    bool loaded = Query<IDOMPersist>(document)->LoadXml(EntityUses(parameter.entityLength, parameter.uses, parameter.inAttribute));
    ASSERT_EQ(loaded, parameter.loads) << Utf8FromWide(Query<IDOMParseError>(document)->Reason());
    if (loaded)
        return;
    auto error = Query<IDOMParseError>(document);
    // A refused load leaves no partial tree behind.
    EXPECT_FALSE(document->HasChildNodes());
    // For an attribute only the refusal and the empty document are checked, not the wording or the
    // line.
    if (!parameter.inAttribute) {
        EXPECT_NE(Utf8FromWide(error->Reason()).find("Entity references expand the document to more than"), std::string::npos) << Utf8FromWide(error->Reason());
        EXPECT_EQ(error->Line(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Expansions, EntityExpansionTest, ::testing::ValuesIn(ExpansionCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace xsdmill::testing
