/*
 * Checks the translator that derives an XML schema from an instance document. The two static
 * guesses, for a simple type and for a type name, are called directly; the other tests go through
 * the factory, whose importer reads a file and adds types to a schema that the test supplies.
 * Those tests write their source to the system's temporary folder, translate it, and read the
 * result back from the schema model. The last one makes no importer: it loads a schema that
 * imports an XML file and follows the link.
 */
#include "xsdmill/base/Exception.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/translators/xmldata/XMLDataImporter.h"
#include "xsdmill/translators/xmldata/XMLDataToSchema.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace xsdmill;

namespace {

// Digits alone give an integer, digits mixed with the separator a decimal, and other text a
// string. Separators are not counted, so "1.2.3" and even "." are decimals. A sign, an exponent, a
// blank or a digit outside ASCII makes the text a string, as does empty text.
TEST(XMLDataImporter, GuessesTheTypeFromDigitsAndTheDecimalSeparator)
{
    struct {
        const char16_t* text;
        char16_t separator;
        const char16_t* type;
    } cases[] = {
        { u"12", u'.', u"integer" },
        { u"007", u'.', u"integer" },
        { u"12.5", u'.', u"decimal" },
        { u"1.2.3", u'.', u"decimal" },
        { u".", u'.', u"decimal" },
        { u"12,5", u'.', u"string" },
        // The separator is the user's: with a comma, the point is no digit.
        { u"12,5", u',', u"decimal" },
        { u"12.5", u',', u"string" },
        { u"", u'.', u"string" },
        { u"-5", u'.', u"string" },
        { u"1e3", u'.', u"string" },
        { u" 7", u'.', u"string" },
        { u"1 000", u'.', u"string" },
        { u"\u0663", u'.', u"string" },
    };
    for (auto& c : cases)
        EXPECT_EQ(TXMLDataImporter::GuessSimpleType(c.text, c.separator), c.type) << Utf8FromWide(c.text);
}

// The suffix is looked for with regard to case: "Ordertype" does not end in "Type" and becomes
// "OrdertypeType". A name that is nothing but the suffix stays as it is.
TEST(XMLDataImporter, AddsTheTypeSuffixOnce)
{
    EXPECT_EQ(TXMLDataImporter::MakeTypeName(u"order"), u"orderType");
    EXPECT_EQ(TXMLDataImporter::MakeTypeName(u"OrderType"), u"OrderType");
    EXPECT_EQ(TXMLDataImporter::MakeTypeName(u"Ordertype"), u"OrdertypeType");
    EXPECT_EQ(TXMLDataImporter::MakeTypeName(u"Type"), u"Type");
}

TEST(XMLDataImporter, IsTheImporterOfXmlFilesAndExportsNothing)
{
    auto factory = MakeXMLDataTranslatorFactory();
    EXPECT_EQ(factory->DescriptionText(), u"XMLData to XML Schema Translator (.xml -> .xsd)");
    EXPECT_TRUE(factory->AcceptsImport(u"Orders.XML"));
    EXPECT_FALSE(factory->AcceptsImport(u"orders.xsd"));
    EXPECT_FALSE(factory->AcceptsExport(u"orders.xml"));
    EXPECT_TRUE(Query<TXMLDataImporter>(factory->CreateImporter()));
}

// A schema that holds a type of an element's name already has that type widened, as one the
// importer made itself would be.
TEST(XMLDataImporter, WidensATypeTheSchemaHadBefore)
{
    auto source = std::filesystem::temp_directory_path() / "xsdmill-xmldata-earlier-type.xml";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the importer reads it.
    std::ofstream(source) << "<rows><row><b>x</b></row></rows>\n";
    Ref<IXMLSchemaDocument> document = NewSchemaDocument(u"", u"", u"xs");
    Ref<IXMLSchemaDef> schema = document->SchemaDefinition();
    // The name must be the one MakeTypeName gives for the element row, or the importer would add a
    // type of its own instead of widening this one.
    Ref<IXMLComplexTypeDef> earlier = schema->ComplexTypeDefs()->AppendComplexType(u"rowType", cmSequenceGroup);
    earlier->ElementDefItems()->AppendElementDef(u"a", u"string");

    Ref<ISchemaTranslator> importer = MakeXMLDataTranslatorFactory()->CreateImporter();
    importer->TranslateFile(WideFromNarrow(source.string()), schema.get());
    std::filesystem::remove(source);

    Ref<IXMLComplexTypeDefs> types = schema->ComplexTypeDefs();
    // Two types, not three: row found the earlier rowType, still in first place, and only rowsType
    // was appended.
    ASSERT_EQ(types->ItemCount(), 2);
    Ref<IXMLElementDefs> elements = types->ComplexTypeAt(0)->ElementDefItems();
    ASSERT_EQ(elements->ItemCount(), 2);
    EXPECT_EQ(elements->ElementDefAt(0)->ItemName(), u"a");
    // The instance's row has no a, so the earlier declaration becomes optional, while b, which the
    // row does hold, is added after it with a minimum of 1.
    EXPECT_EQ(elements->ElementDefAt(0)->MinOccurrence().AsText(), u"0");
    EXPECT_EQ(elements->ElementDefAt(1)->ItemName(), u"b");
    EXPECT_EQ(elements->ElementDefAt(1)->MinOccurrence().AsText(), u"1");
    EXPECT_EQ(types->ComplexTypeAt(1)->ItemName(), u"rowsType");
}

// Attributes met on later elements of a name widen its type: new ones are added in the order
// they are first met, whatever else the element carries beside those already declared.
TEST(XMLDataImporter, DeclaresTheAttributesLaterElementsBring)
{
    struct {
        const char* what;
        const char* source;
        const char16_t* declared;
    } cases[] = {
        { "as many as declared, one of them new", "<r><e a='1' b='x'/><e a='2' c='y'/></r>", u"a b c" },
        { "more than declared", "<r><e a='1'/><e b='x' a='2'/></r>", u"a b" },
        { "fewer, then none, then a new one", "<r><e a='1' b='2'/><e b='3'/><e/><e b='4' d='5'/></r>", u"a b d" },
        { "a declared local name under a prefix", "<r xmlns:p='urn:p'><e a='1'/><e p:a='x'/></r>", u"a" },
        { "a new name under a prefix", "<r xmlns:p='urn:p'><e a='1'/><e p:b='x' a='2'/></r>", u"a b" },
        { "a namespace declaration beside declared ones", "<r><e a='1'/><e xmlns:q='urn:q' a='2'/></r>", u"a" },
        { "an xml: attribute beside declared ones", "<r><e a='1'/><e xml:lang='en' a='2'/></r>", u"a" },
    };
    auto source = std::filesystem::temp_directory_path() / "xsdmill-xmldata-later-attributes.xml";
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening the stream truncates the file, so the cases can share one path without seeing
        // each other's text.
        std::ofstream(source) << c.source << "\n";
        // Each case needs a new schema, since an eType left from the case before would be widened
        // further.
        Ref<IXMLSchemaDocument> document = NewSchemaDocument(u"", u"", u"xs");
        Ref<IXMLSchemaDef> schema = document->SchemaDefinition();
        MakeXMLDataTranslatorFactory()->CreateImporter()->TranslateFile(WideFromNarrow(source.string()), schema.get());
        Ref<IXMLComplexTypeDef> type = schema->ComplexTypeDefs()->FindComplexType(u"eType");
        ASSERT_TRUE(type);
        Ref<IXMLAttributeDefs> attributes = type->AttributeDefItems();
        WideString declared;
        // Joins the names in the order of declaration, so one comparison checks both the set and
        // its order: a and b from the first e, then c from the second, give "a b c".
        for (int i = 0; i < attributes->ItemCount(); ++i) {
            if (i > 0)
                declared += u' ';
            declared += attributes->AttributeDefAt(i)->ItemName();
        }
        EXPECT_EQ(declared, c.declared);
    }
    std::filesystem::remove(source);
}

// A schema that imports an instance document has it translated when the import is followed.
TEST(XMLDataImporter, TranslatesAnInstanceASchemaImports)
{
    auto folder = std::filesystem::temp_directory_path() / "xsdmill-xmldata-import";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "orders.xml") << "<o:orders xmlns:o=\"urn:o\"><o:order id=\"1\"/></o:orders>\n";
    std::ofstream(folder / "main.xsd") << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:o=\"urn:o\">\n"
                                          "  <xs:import namespace=\"urn:o\" schemaLocation=\"orders.xml\"/>\n"
                                          "</xs:schema>\n";
    Ref<IXMLSchemaDocument> document = LoadSchemaDocument(WideFromNarrow((folder / "main.xsd").string()));
    Ref<IXMLSchemaDef> imported = document->SchemaDefinition()->SchemaImports()->ImportAt(0)->LinkedSchema();
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->TargetNamespace().AsText(), u"urn:o");
    EXPECT_TRUE(imported->ComplexTypeDefs()->FindComplexType(u"ordersType"));
    // The importing schema finds the translated element by its qualified name, through the prefix
    // o that main.xsd binds to the same namespace as the instance.
    EXPECT_TRUE(document->SchemaDefinition()->ElementDefs()->FindElementDef(u"o:orders"));
    // Both references are dropped before the folder goes, so the test holds no schema whose files
    // have been deleted.
    document = nullptr;
    imported = nullptr;
    std::filesystem::remove_all(folder);
}

} // namespace
