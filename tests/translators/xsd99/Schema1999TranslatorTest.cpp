#include "Schema1999TestSupport.h"

#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/translators/xsd99/XMLSchema1999Translator.h"
#include "xsdmill/xml/idom/DOMVendor.h"

using namespace xsdmill;
using namespace xsdmill::test;

namespace {

class Schema1999Translation : public ::testing::Test {
protected:
    // Translates the fixture into a new schema with the target namespace and prefix.
    void Translate(const char* fixture, const WideString& targetNamespace = {}, const WideString& targetPrefix = {})
    {
        target = NewSchemaDocument(targetNamespace, targetPrefix, u"xs");
        TXMLSchema1999TranslatorClass.Create()->TranslateFile(Fixture(fixture), target->SchemaDefinition().get());
    }
    std::string SavedTarget() { return Utf8(Saved(target.get())); }

    Ref<IXMLSchemaDocument> target;
};

TEST_F(Schema1999Translation, RefusesWhatItCannotTranslate)
{
    // Each failure arrives as the model raises it: the kind of exception and its message.
    EXPECT_EQ(Utf8(MessageOf<EInterfaceNotSupported>([&] { Translate("not-a-schema.xsd"); })), "Interface not supported");
    EXPECT_EQ(Utf8(MessageOf<ESchemaValidation>([&] { Translate("group-only.xsd"); })), "Set the GroupRef property for the cmGroupRef content model");
    EXPECT_EQ(Utf8(MessageOf<ESchemaParse>([&] { Translate("unknown-type.xsd"); })), "Unknown datatype \"Address\"");
}

TEST_F(Schema1999Translation, AFileThatDoesNotParseFailsAsItsLoadFails)
{
    EXPECT_THROW(Translate("malformed.xsd"), EDOMParseError);
}

TEST_F(Schema1999Translation, KeepsWhatWasAddedBeforeAFailure)
{
    EXPECT_ANY_THROW(Translate("unknown-type.xsd"));
    auto types = target->SchemaDefinition()->ComplexTypeDefs();
    ASSERT_EQ(types->ItemCount(), 1);
    EXPECT_EQ(Utf8(types->ComplexTypeAt(0)->ItemName()), "Order");
    EXPECT_EQ(types->ComplexTypeAt(0)->ElementDefItems()->ItemCount(), 1);
}

TEST_F(Schema1999Translation, MovesOnlyTheTypesOfThe1999PrefixToTheTargetPrefix)
{
    // po is declared on the 1999 schema element, which is not copied: without a target
    // namespace po stays undeclared in the result.
    Translate("foreign-prefix.xsd");
    auto schema = target->SchemaDefinition();
    auto elements = schema->ElementDefs();
    ASSERT_EQ(elements->ItemCount(), 2);
    EXPECT_EQ(Utf8(elements->ElementDefAt(0)->AttributeValue(u"type").AsText()), "po:Address");
    EXPECT_EQ(Utf8(elements->ElementDefAt(1)->AttributeValue(u"type").AsText()), "xs:string");
    EXPECT_TRUE(schema->TargetNamespace().IsNull());
    std::string saved = SavedTarget();
    EXPECT_EQ(saved.find("urn:po"), std::string::npos) << saved;
}

TEST_F(Schema1999Translation, TheTargetKeepsItsOwnNamespace)
{
    Translate("foreign-prefix.xsd", u"urn:new", u"n");
    auto schema = target->SchemaDefinition();
    EXPECT_EQ(Utf8(schema->TargetNamespace().AsText()), "urn:new");
    std::string saved = SavedTarget();
    EXPECT_EQ(saved.find("urn:po"), std::string::npos) << saved;
    // The element type inside a complex type is qualified by the target schema.
    auto address = schema->ComplexTypeDefs()->FindComplexType(u"Address");
    ASSERT_TRUE(address);
    EXPECT_EQ(Utf8(address->ElementDefItems()->ElementDefAt(0)->TypeName()), "xs:string");
}

// A schema that imports or includes a 1999 schema gets it translated while it loads, through
// the factory the library registered at start-up.
TEST_F(Schema1999Translation, ALinked1999SchemaIsTranslatedOnLoad)
{
    WideString linking = TemporaryFile("linking.xsd");
    std::string location = Utf8(Fixture("foreign-prefix.xsd"));
    WriteFile(linking,
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
        "<xs:import schemaLocation=\"" + location + "\"/>"
        "<xs:include schemaLocation=\"" + location + "\"/>"
        "</xs:schema>");
    auto document = LoadSchemaDocument(linking);
    EXPECT_FALSE(document->ImportedOnLoad());
    auto schema = document->SchemaDefinition();
    Ref<IXMLSchemaDef> linked[] = {
        schema->SchemaImports()->ImportAt(0)->LinkedSchema(),
        schema->SchemaIncludes()->IncludeAt(0)->LinkedSchema(),
    };
    for (auto& linkedSchema : linked) {
        ASSERT_TRUE(linkedSchema);
        EXPECT_TRUE(linkedSchema->SchemaDocument()->ImportedOnLoad());
        EXPECT_EQ(Utf8(linkedSchema->NamespaceName()), "http://www.w3.org/2001/XMLSchema");
        EXPECT_TRUE(linkedSchema->ComplexTypeDefs()->FindComplexType(u"Address"));
        EXPECT_EQ(linkedSchema->ElementDefs()->ItemCount(), 2);
    }
    std::remove(Utf8(linking).c_str());
}

} // namespace
