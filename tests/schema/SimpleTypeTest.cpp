// Simple types, their restriction and facets, the enumeration collection and the built-in
// types made on demand.

#include "SchemaTestSupport.h"

namespace xsdmill::test {
namespace {

using SimpleTypes = SchemaTest;

// The tests count on this order: simple type 0 is size, and simple type 1 has neither a name nor
// any content. The attribute and the element each hold a nameless local type.
Ref<IXMLSchemaDocument> SizeSchema()
{
    return ParseSchema(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:test" xmlns:foo="urn:foo" targetNamespace="urn:test">
  <xs:simpleType name="size">
    <xs:restriction base="xs:int">
      <xs:maxInclusive value="10"/>
      <xs:enumeration value="1"/>
      <xs:enumeration value="2"/>
    </xs:restriction>
  </xs:simpleType>
  <xs:simpleType/>
  <xs:attribute name="lang">
    <xs:simpleType>
      <xs:restriction base="xs:language"/>
    </xs:simpleType>
  </xs:attribute>
  <xs:element name="e">
    <xs:simpleType>
      <xs:restriction base="xs:string"/>
    </xs:simpleType>
  </xs:element>
</xs:schema>)");
}

TEST_F(SimpleTypes, ARestrictionGivesTheBaseTypeAndHoldsTheFacets)
{
    auto document = SizeSchema();
    auto size = document->SchemaDefinition()->SimpleTypeDefs()->FindSimpleType(u"size");
    ASSERT_TRUE(size);
    // The base is a built-in type that the document doesn't declare, yet it is found and reports
    // itself as predefined.
    auto base = Query<IXMLSimpleType>(size->BaseTypeDef());
    ASSERT_TRUE(base);
    EXPECT_EQ(size->BaseTypeRef(), u"xs:int");
    EXPECT_TRUE(base->IsPredefined());
    EXPECT_EQ(size->MaxInclusiveFacet().AsText(), u"10");
    // A facet that isn't there reads as null, not as zero or empty text.
    EXPECT_TRUE(size->MinLengthFacet().IsNull());
    EXPECT_FALSE(size->IsLocalType());
    EXPECT_FALSE(size->IsComplexDef());

    auto enumerations = size->EnumerationItems();
    EXPECT_FALSE(enumerations->IsReadOnly());
    ASSERT_EQ(enumerations->ItemCount(), 2);
    EXPECT_EQ(enumerations->EnumerationAt(1)->EnumValue().AsText(), u"2");
    enumerations->AppendEnumeration(u"3");
    // The lookup by name gives the first enumeration, still 1 after the append, so the new value
    // was added behind the others.
    EXPECT_EQ(size->RestrictionNode()->ChildList()->FindByName(u"enumeration")->AttributeValue(u"value").AsText(), u"1");
    EXPECT_EQ(enumerations->ItemCount(), 3);
}

TEST_F(SimpleTypes, WritingAFacetTwiceKeepsOneElement)
{
    auto document = NewSchema();
    auto type = document->SchemaDefinition()->SimpleTypeDefs()->AppendSimpleType(u"code", u"string");
    EXPECT_EQ(type->RestrictionNode()->RestrictionBase(), u"xs:string");
    type->SetMaxLengthFacet(5);
    type->SetMaxLengthFacet(8);
    auto restriction = type->RestrictionNode();
    int facets = 0;
    // Counts the elements directly, because MaxLengthFacet() gives one value and would not reveal
    // a second maxLength beside it. The comparison adds 1 for a match and 0 otherwise.
    for (int i = 0; i < restriction->ChildList()->Count(); ++i)
        facets += restriction->ChildList()->At(i)->LocalPart() == u"maxLength";
    EXPECT_EQ(facets, 1);
    EXPECT_EQ(type->MaxLengthFacet().AsText(), u"8");
    // Writing null clears the value but keeps the maxLength element, so the facet reads as null
    // while the element can still be found.
    type->SetMaxLengthFacet(Variant());
    EXPECT_TRUE(type->MaxLengthFacet().IsNull());
    EXPECT_TRUE(restriction->ChildList()->FindByName(u"maxLength"));
}

TEST_F(SimpleTypes, TypesWithoutFacetHolderRefuseFacets)
{
    auto document = NewSchema();
    auto schema = document->SchemaDefinition();
    // An empty base makes a type without a restriction, so there is no element to hold facets.
    // Reading one still gives null; writing one throws.
    auto bare = schema->SimpleTypeDefs()->AppendSimpleType(u"bare", u"");
    EXPECT_TRUE(bare->PatternFacet().IsNull());
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { bare->SetPatternFacet(u"[a-z]"); }), u"Facets and Enumeration not allowed on this kind of datatype \"bare\"");
    auto enumerations = bare->EnumerationItems();
    EXPECT_TRUE(enumerations->IsReadOnly());
    EXPECT_EQ(enumerations->ItemCount(), 0);
    // The text is taken before the failing append and compared after it, which shows that the
    // refused call left no half-made element behind.
    std::string before = XMLText(document);
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { enumerations->AppendEnumeration(u"x"); }), u"Node is readonly");
    EXPECT_EQ(XMLText(document), before);

    // Built-in types have no facet holder either, and the message names them with the prefix they
    // were asked for.
    auto string = schema->BuiltInTypeDefs()->FindSimpleType(u"xs:string");
    EXPECT_TRUE(string->LengthFacet().IsNull());
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { string->SetLengthFacet(1); }), u"Facets and Enumeration not allowed on this kind of datatype \"xs:string\"");
    EXPECT_FALSE(string->BaseTypeDef());
    EXPECT_FALSE(string->IsLocalType());
}

TEST_F(SimpleTypes, LocalTypesAreNamedByTheirHolder)
{
    auto document = SizeSchema();
    auto schema = document->SchemaDefinition();
    // The local type has no name of its own and answers with that of its attribute, lang.
    auto inAttribute = schema->AttributeDefs()->FindAttributeDef(u"lang")->DataType();
    EXPECT_EQ(inAttribute->ItemName(), u"lang");
    EXPECT_TRUE(inAttribute->IsLocalType());
    // Inside an attribute the type accepts a name and writes it to its own element. Inside an
    // element the same call is refused and nothing is written.
    inAttribute->SetItemName(u"named");
    EXPECT_EQ(inAttribute->AttributeValue(u"name").AsText(), u"named");

    auto inElement = schema->ElementDefs()->FindElementDef(u"e")->DataType();
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { inElement->SetItemName(u"named"); }), u"Local type declarations cannot have a name.  Element: e");
    EXPECT_FALSE(inElement->AttributeExists(u"name"));

    auto nameless = schema->SimpleTypeDefs()->SimpleTypeAt(1);
    EXPECT_EQ(MessageOf<ESchemaParse>([&] { nameless->ItemName(); }), u"Missing Type name");
    // The type can hold no facet, but the error is about the missing name: the refusal would have
    // to quote the name, and there is none.
    EXPECT_EQ(MessageOf<ESchemaParse>([&] { nameless->SetLengthFacet(1); }), u"Missing Type name");
}

TEST_F(SimpleTypes, BuiltInTypesAreMadeOnDemandForValidNames)
{
    auto document = SizeSchema();
    auto schema = document->SchemaDefinition();
    auto builtIns = schema->BuiltInTypeDefs();
    EXPECT_EQ(schema->BuiltInTypeDefs().get(), builtIns.get());
    struct Case {
        const char16_t* name;
        bool strict;
        bool found;
    };
    // The rows share one collection, so their order matters. The strict timeInstant finds nothing,
    // the next row makes it without the setting, and the third then finds it although strict
    // again. foo:decimal fails because foo is bound to another namespace, and String because case
    // counts.
    const Case cases[] = {
        { u"xs:decimal", false, true },
        { u"decimal", false, true },
        { u"foo:decimal", false, false },
        // Once made, a type is found whatever the setting.
        { u"timeInstant", true, false },
        { u"timeInstant", false, true },
        { u"timeInstant", true, true },
        { u"ur-type", true, true },
        { u"anySimpleType", true, true },
        { u"String", false, false },
        { u"notAType", false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name) + (c.strict ? " strict" : ""));
        schema->SetStrictTypeNames(c.strict);
        auto type = builtIns->FindSimpleType(c.name);
        EXPECT_EQ(static_cast<bool>(type), c.found);
        if (type) {
            // The type is named exactly as it was asked for, so xs:decimal and decimal are two
            // entries.
            EXPECT_EQ(type->ItemName(), c.name);
            EXPECT_TRUE(type->IsPredefined());
        }
    }
    // Each name asked for is stored as asked, once.
    int count = builtIns->ItemCount();
    // A repeated lookup returns the stored entry and doesn't add another, so the count stays as it
    // was.
    builtIns->FindSimpleType(u"xs:decimal");
    EXPECT_EQ(builtIns->ItemCount(), count);
    // A lookup gives null for an invalid name, whereas appending one throws.
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { builtIns->AppendSimpleType(u"notAType", u""); }), u"Invalid built-in type name \"notAType\"");
    // Built-in types never reach the document.
    EXPECT_EQ(XMLText(document).find("schemaTypes"), std::string::npos);
}

} // namespace
} // namespace xsdmill::test
