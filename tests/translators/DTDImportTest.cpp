/*
 * Exercises the DTD importer, from the content-model helpers up to whole files. The fixture gives
 * each test a fresh schema document; a test drives a translator against that document's schema
 * definition, by file path or by working text, then counts what was added or compares the failure
 * message. Paths take the platform's folder delimiter first, because the messages quote them and
 * are compared literally.
 */
#include "xsdmill/base/Exception.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/translators/DTDSchema.h"
#include "xsdmill/translators/dtd/DTDImportTranslator.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace xsdmill;
using namespace xsdmill::dtd;

namespace {

// As the translator is given paths: on Windows with the delimiter it takes for folders.
NarrowString TranslatorPath(NarrowString path)
{
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

// Ends in a delimiter, so the tests append a file name directly.
const NarrowString DataFolder = TranslatorPath(XSDMILL_TEST_DATA "/dtd/");

class DTDImport : public testing::Test {
protected:
    void SetUp() override { m_document = NewSchemaDocument(u"", u"", u"xs"); }

    IXMLSchemaDef* Schema() { return m_document->SchemaDefinition(); }

    // Maps a working text as TranslateFile maps the text of a file.
    void TranslateText(std::string_view workingText)
    {
        // The order matters: TranslateFile hands over the target schema, which
        // TranslateDeclarations, given only text, then adds to.
        auto translator = MakeRef<TDTDImportTranslator>();
        translator->TranslateFile(u"", Schema());
        translator->TranslateDeclarations(workingText);
    }

    // Only the library's Exception is turned into text; another type escapes and fails the test.
    // Comparing the result with a message also proves that something was thrown.
    std::string FailureOf(auto&& operation)
    {
        try {
            operation();
        } catch (const Exception& failure) {
            return failure.what();
        }
        return "no failure";
    }

    int ItemsAdded() { return Schema()->ElementDefs()->ItemCount() + Schema()->ComplexTypeDefs()->ItemCount() + Schema()->SimpleTypeDefs()->ItemCount(); }

    Ref<IXMLSchemaDocument> m_document;
};

TEST(DTDContentModel, ScanGroupReportsTheTopLevelSeparatorAndOperator)
{
    // Only separators directly inside the first group count, and text around the group is skipped.
    // In "(a, (b | c)*, d)?" the nested bar and star are passed over, which gives ',' and '?'. In
    // "((b | c))" the bar sits one level too deep to be reported. An unclosed group still reports
    // its separator but has no operator.
    struct {
        const char* text;
        char separator;
        char occurrence;
    } cases[] = {
        { "(a)", None, None },
        { "(a, b)*", ',', '*' },
        { "x (a | b)+ y", '|', '+' },
        { "(a, (b | c)*, d)?", ',', '?' },
        { "((b | c))", None, None },
        { "(a | b, c)", ',', None },
        { "(a, (b | c)", ',', None },
        { "(a b", None, None },
        { "no group", None, None },
    };
    for (auto& c : cases) {
        GroupShape shape = ScanGroup(c.text);
        EXPECT_EQ(shape.separator, c.separator) << c.text;
        EXPECT_EQ(shape.occurrence, c.occurrence) << c.text;
    }
}

TEST(DTDContentModel, ItemOccurrenceCutsTheOperatorAndWhatFollowsHashOrBracket)
{
    // The first operator ends the name, so "a+b+" gives "a" and '+'. A '#' at the start leaves no
    // name at all, which is how "#PCDATA" drops out of the element names.
    struct {
        const char* item;
        const char* name;
        char occurrence;
    } cases[] = {
        { "", "", None },
        { "a", "a", None },
        { "a*", "a", '*' },
        { "a ?", "a", '?' },
        { "a+b+", "a", '+' },
        { "a!", "a", None },
        { "#PCDATA", "", None },
        { "a #x", "a", None },
        { "a[1]", "a", None },
        { "*", "", '*' },
    };
    for (auto& c : cases) {
        auto [name, occurrence] = ItemOccurrence(c.item);
        EXPECT_EQ(name, c.name) << c.item;
        EXPECT_EQ(occurrence, c.occurrence) << c.item;
    }
}

TEST_F(DTDImport, AnAttributeListWithoutElementNameFailsBeforeAnythingIsAdded)
{
    // The ELEMENT declaration comes first and is complete, yet it must not reach the schema. The
    // attribute list's body is only white space, so it has no token 0 to serve as the element
    // name.
    EXPECT_EQ(FailureOf([&] { TranslateText("<!ELEMENT a EMPTY><!ATTLIST \r\n >"); }), "List index out of bounds (0)");
    EXPECT_EQ(ItemsAdded(), 0);
}

TEST_F(DTDImport, ReadFailuresNameTheFileAndAddNothing)
{
    auto translate = [&](const NarrowString& path) {
        return FailureOf([&] { MakeRef<TDTDImportTranslator>()->TranslateFile(WideFromNarrow(path), Schema()); });
    };
    // Only the start of the message is compared; the reason after the last colon is left open. For
    // the second file the message names the entity file that could not be opened, not the DTD that
    // refers to it.
    std::string missing = translate(DataFolder + "missing.dtd");
    EXPECT_TRUE(missing.starts_with("Cannot open file " + DataFolder + "missing.dtd: ")) << missing;
    std::string entity = translate(DataFolder + "missing-entity.dtd");
    EXPECT_TRUE(entity.starts_with("Cannot open file " + DataFolder + "missing.ent: ")) << entity;
    EXPECT_EQ(ItemsAdded(), 0);
}

TEST_F(DTDImport, NothingToTranslateAddsNothing)
{
    auto translator = MakeRef<TDTDImportTranslator>();
    translator->TranslateFile(u"", Schema());
    translator->TranslateFile(WideFromNarrow(DataFolder + "empty.dtd"), Schema());
    EXPECT_EQ(ItemsAdded(), 0);
    EXPECT_EQ(translator->FilePath(), WideFromNarrow(DataFolder + "empty.dtd"));
}

TEST_F(DTDImport, EachLoadReplacesTheLineBuffer)
{
    // One translator is used for both loads. The buffer holds the lines as read, with %inner;
    // still unexpanded, and the second load empties it. The element "m" from the first load stays
    // in the schema, so the count is still 1. The last call sets a bound of 10 bytes, which the
    // file already exceeds.
    auto translator = MakeRef<TDTDImportTranslator>();
    translator->TranslateFile(WideFromNarrow(DataFolder + "module.ent"), Schema());
    EXPECT_EQ(translator->Lines(), (TextList { "<!ENTITY % inner \"x | y\">", "<!ELEMENT m (%inner;)>" }));
    translator->TranslateFile(WideFromNarrow(DataFolder + "empty.dtd"), Schema());
    EXPECT_EQ(translator->Lines(), TextList {});
    EXPECT_EQ(Schema()->ElementDefs()->ItemCount(), 1);
    EXPECT_EQ(FailureOf([&] { translator->LoadLines(DataFolder + "module.ent", 10); }),
        "The DTD " + DataFolder + "module.ent, with its parameter entities expanded, exceeds 10 bytes");
}

TEST_F(DTDImport, GroupsNestedTooDeeplyFailNamingTheElement)
{
    NarrowString path = DataFolder + "deep.dtd";
    EXPECT_EQ(FailureOf([&] { MakeRef<TDTDImportTranslator>()->TranslateFile(WideFromNarrow(path), Schema()); }),
        "The content model of element \"deep\" in " + path + " nests more than 128 groups");
}

TEST(DTDTranslatorFactory, ImportsDTDFilesAndExportsNothing)
{
    // The extension is matched without regard to case, so "orders.DTD" is accepted. Export is
    // refused even for a .dtd name, although the description shows an arrow in both directions.
    Ref<ISchemaTranslatorFactory> factory = MakeDTDTranslatorFactory();
    EXPECT_EQ(factory->DescriptionText(), u"DTD to XML Schema Translator (.dtd <-> .xsd)");
    EXPECT_TRUE(factory->AcceptsImport(u"orders.DTD"));
    EXPECT_FALSE(factory->AcceptsImport(u"orders.xsd"));
    EXPECT_FALSE(factory->AcceptsExport(u"orders.dtd"));
    EXPECT_TRUE(Query<TDTDImportTranslator>(factory->CreateImporter()));
    EXPECT_TRUE(DTDImportTranslatorClass.InheritsFrom(&DTDBaseTranslatorClass));
}

} // namespace
