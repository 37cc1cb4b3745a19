// Elements, attributes, compositors and groups: data types, occurrences, value constraints,
// compositor kinds and the content of group references.

#include "SchemaTestSupport.h"

namespace xsdmill::test {
namespace {

using SchemaElements = SchemaTest;

// Declares Address twice, once as a complex and once as a simple type, to test which one a type
// name finds. The type tns:Missing and the group tns:g2 are not declared, but parsing accepts
// both: a reference is looked up when it is used.
Ref<IXMLSchemaDocument> AddressSchema()
{
    return ParseSchema(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:test" targetNamespace="urn:test">
  <xs:complexType name="Address">
    <xs:sequence>
      <xs:element name="street"/>
    </xs:sequence>
  </xs:complexType>
  <xs:simpleType name="Address">
    <xs:restriction base="xs:string"/>
  </xs:simpleType>
  <xs:element name="text" type="xs:string"/>
  <xs:element name="home" type="tns:Address"/>
  <xs:element name="untyped"/>
  <xs:element name="local">
    <xs:complexType/>
  </xs:element>
  <xs:element name="broken" type="tns:Missing"/>
  <xs:group name="g">
    <xs:choice>
      <xs:element name="x"/>
      <xs:element name="y"/>
      <xs:group ref="tns:g2"/>
      <xs:sequence/>
    </xs:choice>
  </xs:group>
  <xs:attributeGroup name="ag">
    <xs:attribute name="a1"/>
  </xs:attributeGroup>
  <xs:complexType name="UsesGroups">
    <xs:group ref="tns:g"/>
    <xs:attributeGroup ref="tns:ag"/>
  </xs:complexType>
</xs:schema>)");
}

// Covers each source of an element's type in turn: a built-in name, a declared type, nothing at
// all, a type written inside the element, and a name that can't be found.
TEST_F(SchemaElements, DataTypeFollowsTypeLocalTypeOrTheStringDefault)
{
    auto document = AddressSchema();
    auto schema = document->SchemaDefinition();
    auto elements = schema->ElementDefs();

    auto text = elements->FindElementDef(u"text");
    EXPECT_EQ(text->TypeName(), u"xs:string");
    EXPECT_TRUE(Query<IXMLSimpleType>(text->DataType())->IsPredefined());

    // A complex type is preferred to a simple type of the same name.
    auto home = elements->FindElementDef(u"home");
    auto address = schema->ComplexTypeDefs()->FindComplexType(u"Address");
    EXPECT_EQ(home->DataType().get(), Ref<IXMLTypeDef>(address).get());
    // Compares pointers, not content: the element hands out the very list of its type, so both see
    // the same elements.
    EXPECT_EQ(home->FlatElementDefs().get(), address->FlatElementDefs().get());

    auto untyped = elements->FindElementDef(u"untyped");
    // An element with neither a type attribute nor a local type is treated as xs:string. Its flat
    // lists are then empty but not null, so they can be counted without a check.
    EXPECT_EQ(untyped->TypeName(), u"xs:string");
    EXPECT_EQ(untyped->FlatElementDefs()->Count(), 0);
    EXPECT_EQ(untyped->FlatAttributeDefs()->Count(), 0);

    auto local = elements->FindElementDef(u"local");
    EXPECT_TRUE(local->DataType()->IsLocalType());
    // A type inside an element carries no name of its own, and the answer here equals the name of
    // the element.
    EXPECT_EQ(local->TypeName(), u"local");

    // The message quotes the reference as written, prefix included.
    EXPECT_EQ(MessageOf<ESchemaParse>([&] { elements->FindElementDef(u"broken")->DataType(); }), u"Unknown datatype \"tns:Missing\"");
}

// An element has one source for its type, so writing a name has to remove the complexType inside
// it. A reference takes its type from its target and can't be given another.
TEST_F(SchemaElements, SetTypeNameReplacesALocalTypeAndRefusesReferences)
{
    auto document = AddressSchema();
    auto schema = document->SchemaDefinition();
    auto local = schema->ElementDefs()->FindElementDef(u"local");
    local->SetTypeName(u"string");
    EXPECT_FALSE(FindByInterface<IXMLTypeDef>(local->ChildList()));
    // The name was passed without a prefix; the setter finds the built-in type and writes
    // "xs:string".
    EXPECT_EQ(local->AttributeValue(u"type").AsText(), u"xs:string");
    EXPECT_EQ(local->TypeName(), u"xs:string");
    // A "type" naming nothing is no obstacle to writing another.
    auto broken = schema->ElementDefs()->FindElementDef(u"broken");
    // The setter must not resolve the old value first, since asking this element for its data type
    // raises an exception.
    broken->SetDataType(local->DataType());
    EXPECT_EQ(broken->AttributeValue(u"type").AsText(), u"xs:string");

    auto type = schema->ComplexTypeDefs()->FindComplexType(u"Address");
    auto reference = type->ElementDefItems()->AppendElementRef(u"text");
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { reference->SetTypeName(u"int"); }), u"DataType cannot be set on a ref item");
    // The refused call changed nothing: the type is still that of the global element text.
    EXPECT_EQ(reference->TypeName(), u"xs:string");
}

// Both limits read as 1 on an element that writes neither, as XML Schema defines. The string is
// judged without converting it to a number.
TEST_F(SchemaElements, OccurrencesReadOneWhenAbsentAndOnlyTheFirstCharacterCounts)
{
    auto document = NewSchema();
    auto element = document->SchemaDefinition()->ElementDefs()->AppendElementDef(u"e", u"");
    EXPECT_EQ(element->MaxOccurrence().AsText(), u"1");
    EXPECT_EQ(element->MinOccurrence().AsText(), u"1");
    struct Case {
        const char16_t* maxOccurs;
        bool moreThanOnce;
    };
    // Each value is decided by its first character: "5" and "unbounded" mean more than once, "0"
    // and "1" do not. "10" begins with 1 and so gives false, and the empty string, having no first
    // character, gives false too.
    for (auto c : { Case { u"unbounded", true }, Case { u"0", false }, Case { u"1", false }, Case { u"5", true }, Case { u"10", false }, Case { u"", false } }) {
        // Names the value in a failure message, since all cases share one expectation.
        SCOPED_TRACE(Utf8(c.maxOccurs));
        element->SetMaxOccurrence(c.maxOccurs);
        EXPECT_EQ(element->OccursMoreThanOnce(), c.moreThanOnce);
    }
    element->SetMinOccurrence(u"0");
    EXPECT_EQ(element->MinOccurrence().AsText(), u"0");
}

// XML Schema does not allow a default beside use="required", so setting a value clears the use
// instead of leaving a pair that a processor would reject.
TEST_F(SchemaElements, ADefaultOrFixedValueRemovesTheUse)
{
    auto document = NewSchema();
    auto attributes = document->SchemaDefinition()->AttributeDefs();
    auto attribute = attributes->AppendAttributeDef(u"a", u"string");
    attribute->SetUsage(u"required");
    attribute->SetDefaultValue(u"");
    // An empty default is written to the attribute but does not clear the use; a value with text,
    // as in the next step, does.
    EXPECT_EQ(attribute->Usage().AsText(), u"required");
    EXPECT_TRUE(attribute->AttributeExists(u"default"));
    attribute->SetDefaultValue(u"x");
    EXPECT_TRUE(attribute->Usage().IsNull());
    EXPECT_EQ(attribute->DefaultValue().AsText(), u"x");
    // The use is set again first, so that the next check shows the fixed value removing it and not
    // the earlier default.
    attribute->SetUsage(u"optional");
    attribute->SetFixedValue(u"y");
    EXPECT_TRUE(attribute->Usage().IsNull());
    EXPECT_EQ(attribute->FixedValue().AsText(), u"y");
}

// The choice has four direct children, and each list picks its own kind: x and y as elements, the
// reference to g2 as a group, and the empty sequence as a compositor. Counting does not resolve
// g2, which is not declared.
TEST_F(SchemaElements, CompositorsCountTheirOwnKindsOfChildren)
{
    auto document = AddressSchema();
    auto group = document->SchemaDefinition()->ElementGroups()->FindElementGroup(u"g");
    auto choice = group->ModelCompositor();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->CompositorKind(), ckChoice);
    EXPECT_EQ(choice->ElementDefItems()->ItemCount(), 2);
    EXPECT_EQ(choice->ElementGroupItems()->ItemCount(), 1);
    EXPECT_EQ(choice->CompositorItems()->ItemCount(), 1);
    EXPECT_EQ(choice->MaxOccurrence().AsText(), u"1");
    choice->SetMaxOccurrence(u"unbounded");
    EXPECT_EQ(choice->AttributeValue(u"maxOccurs").AsText(), u"unbounded");
}

TEST_F(SchemaElements, GroupReferencesAnswerTheContentOfTheGroupTheyName)
{
    auto document = AddressSchema();
    auto schema = document->SchemaDefinition();
    auto type = schema->ComplexTypeDefs()->FindComplexType(u"UsesGroups");
    // The reference is recorded when the content model is first determined.
    EXPECT_FALSE(type->GroupRef());
    EXPECT_EQ(type->ContentModel(), cmGroupRef);
    auto groupRef = type->GroupRef();
    ASSERT_TRUE(groupRef);
    // The reference leads to the global group object itself, not to a copy, so pointers can be
    // compared.
    EXPECT_EQ(groupRef->RefTarget().get(), schema->ElementGroups()->FindElementGroup(u"g").get());
    // The reference has no children of its own in the schema; the two elements x and y are those
    // of the choice inside g.
    EXPECT_EQ(groupRef->ElementDefItems()->ItemCount(), 2);
    EXPECT_EQ(type->ElementDefItems()->ElementDefAt(1)->ItemName(), u"y");

    auto attributeGroupRef = type->AttributeGroupItems()->AttributeGroupAt(0);
    auto global = schema->AttributeGroups()->FindAttributeGroup(u"ag");
    // Both names lead to one list object, so an attribute added through the reference lands in the
    // global group.
    EXPECT_EQ(attributeGroupRef->AttributeDefItems().get(), global->AttributeDefItems().get());
    attributeGroupRef->AttributeDefItems()->AppendAttributeDef(u"a2", u"string");
    EXPECT_EQ(global->AttributeDefItems()->ItemCount(), 2);
    // The type writes no attribute itself: a1 and the new a2 both arrive through the reference.
    EXPECT_EQ(type->FlatAttributeDefs()->Count(), 2);

    // A group without compositor has no content to answer.
    auto empty = schema->ElementGroups()->AppendElementGroup(u"empty");
    EXPECT_FALSE(empty->ModelCompositor());
    // The result is null here, unlike the empty list of a complex type with no content, so callers
    // must check it before use.
    EXPECT_FALSE(empty->ElementDefItems());
}

// Turning an element into a reference has to discard the type it had, or the two sources could
// disagree.
TEST_F(SchemaElements, AReferenceGetsTheTypeOfItsTarget)
{
    auto document = NewSchema();
    auto schema = document->SchemaDefinition();
    auto global = schema->ElementDefs()->AppendElementDef(u"G", u"int");
    auto type = schema->ComplexTypeDefs()->AppendComplexType(u"T", cmSequenceGroup);
    // The flag asks for a complex local type, which the next line confirms.
    auto local = type->ElementDefItems()->AppendElementWithLocalType(u"l", true, u"");
    EXPECT_TRUE(local->DataType()->IsComplexDef());
    local->SetRefTarget(global);
    EXPECT_EQ(local->DataType().get(), global->DataType().get());
    EXPECT_EQ(local->TypeName(), u"xs:int");
    // Only the reference is written. XML Schema forbids a type attribute beside ref.
    EXPECT_FALSE(local->AttributeExists(u"type"));
}

// Resolved references and types inside the item they name are linked without a count, so a
// recursive schema is freed with its document (the sanitizer build reports what is not).
TEST_F(SchemaElements, RecursiveSchemasResolveAndAreFreed)
{
    // Two kinds of recursion: node contains a reference to itself inside its own local type, and
    // Tree contains an element whose type is Tree.
    auto document = ParseSchema(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:test" targetNamespace="urn:test">
  <xs:element name="node">
    <xs:complexType>
      <xs:sequence>
        <xs:element ref="tns:node" minOccurs="0"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
  <xs:complexType name="Tree">
    <xs:sequence>
      <xs:element name="child" type="tns:Tree" minOccurs="0"/>
    </xs:sequence>
  </xs:complexType>
</xs:schema>)");
    auto schema = document->SchemaDefinition();
    auto node = schema->ElementDefs()->FindElementDef(u"node");
    auto inner = node->FlatElementDefs()->ElementDefAt(0);
    EXPECT_EQ(inner->RefTarget().get(), node.get());
    // The reference inside node has the local type that encloses it, so the links form a circle.
    EXPECT_EQ(inner->DataType().get(), node->DataType().get());
    auto tree = schema->ComplexTypeDefs()->FindComplexType(u"Tree");
    auto child = tree->ElementDefItems()->ElementDefAt(0);
    EXPECT_EQ(child->DataType().get(), Ref<IXMLTypeDef>(tree).get());
    // The child's type is Tree, whose first flat element is that same child. Flattening follows
    // compositors and groups but not the types of the elements it finds, so it ends here.
    EXPECT_EQ(child->FlatElementDefs()->ElementDefAt(0).get(), child.get());
}

} // namespace
} // namespace xsdmill::test
