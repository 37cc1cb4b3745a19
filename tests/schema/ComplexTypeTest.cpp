// Complex types: content holders and derivation, content models, flattening, and the 1999
// format.

#include "SchemaTestSupport.h"

namespace xsdmill::test {
namespace {

using ComplexTypes = SchemaTest;

// Parses the text anew on each call, so a test may change its document without touching another's.
// The schema parses although it holds a complexContent without a derivation, a reference to a
// missing group and two groups that refer to themselves: those errors surface when a type is used,
// which the tests below rely on.
Ref<IXMLSchemaDocument> DerivationSchema()
{
    return ParseSchema(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:test" targetNamespace="urn:test">
  <xs:complexType name="Base">
    <xs:sequence>
      <xs:element name="a"/>
      <xs:element name="b"/>
    </xs:sequence>
  </xs:complexType>
  <xs:complexType name="Extended">
    <xs:complexContent mixed="true">
      <xs:extension base="tns:Base">
        <xs:sequence>
          <xs:element name="c"/>
        </xs:sequence>
        <xs:attribute name="x"/>
      </xs:extension>
    </xs:complexContent>
  </xs:complexType>
  <xs:complexType name="Text">
    <xs:simpleContent mixed="true">
      <xs:restriction base="xs:string">
        <xs:maxLength value="4"/>
      </xs:restriction>
    </xs:simpleContent>
  </xs:complexType>
  <xs:complexType name="Broken">
    <xs:complexContent/>
  </xs:complexType>
  <xs:group name="one">
    <xs:sequence>
      <xs:element name="g1"/>
    </xs:sequence>
  </xs:group>
  <xs:complexType name="Nested">
    <xs:sequence>
      <xs:element name="n1"/>
      <xs:choice>
        <xs:element name="n2"/>
        <xs:element name="n3"/>
      </xs:choice>
      <xs:group ref="tns:one"/>
    </xs:sequence>
  </xs:complexType>
  <xs:complexType name="Unresolved">
    <xs:sequence>
      <xs:group ref="tns:none"/>
    </xs:sequence>
  </xs:complexType>
  <xs:group name="loop">
    <xs:sequence>
      <xs:element name="l"/>
      <xs:group ref="tns:loop"/>
    </xs:sequence>
  </xs:group>
  <xs:complexType name="Looping">
    <xs:group ref="tns:loop"/>
  </xs:complexType>
  <xs:attributeGroup name="attributeLoop">
    <xs:attributeGroup ref="tns:attributeLoop"/>
  </xs:attributeGroup>
  <xs:complexType name="AttributeLooping">
    <xs:attributeGroup ref="tns:attributeLoop"/>
  </xs:complexType>
</xs:schema>)");
}

// Looks the type up by its name without prefix among the global complex types. The result is not
// checked here, and the callers use it directly, so the name must be one that the schema declares.
Ref<IXMLComplexTypeDef> TypeNamed(IXMLSchemaDocument* document, const char16_t* name)
{
    return document->SchemaDefinition()->ComplexTypeDefs()->FindComplexType(name);
}

// The plain case the derived types are measured against: the compositor sits directly in the type,
// so there is neither a base type nor a derivation node.
TEST_F(ComplexTypes, ASequenceWithoutDerivation)
{
    auto document = DerivationSchema();
    auto type = TypeNamed(document, u"Base");
    EXPECT_EQ(type->ContentModel(), cmSequenceGroup);
    EXPECT_EQ(type->Derivation(), dkNone);
    // The direct and the flattened lists agree at two, a and b, because the sequence holds no
    // nested compositor or group.
    EXPECT_EQ(type->ElementDefItems()->ItemCount(), 2);
    EXPECT_EQ(type->FlatElementDefs()->Count(), 2);
    EXPECT_FALSE(type->BaseTypeDef());
    EXPECT_FALSE(type->DerivationNode());
    EXPECT_TRUE(type->IsComplexDef());
}

// With complexContent, attributes and elements are read from inside the extension element, not
// from direct children of complexType.
TEST_F(ComplexTypes, AComplexExtensionHoldsTheContent)
{
    auto document = DerivationSchema();
    auto type = TypeNamed(document, u"Extended");
    // The base type is the first thing asked of a fresh type object.
    EXPECT_EQ(type->BaseTypeDef().get(), Ref<IXMLTypeDef>(TypeNamed(document, u"Base")).get());
    EXPECT_EQ(type->Derivation(), dkComplexExtension);
    // The attribute says "tns:Base", but the reference is answered without the prefix of the
    // target namespace.
    EXPECT_EQ(type->BaseTypeRef(), u"Base");
    EXPECT_EQ(type->AttributeDefItems()->ItemCount(), 1);
    EXPECT_EQ(type->ElementDefItems()->ElementDefAt(0)->ItemName(), u"c");
    // Elements of the base type are not flattened in.
    EXPECT_EQ(type->FlatElementDefs()->Count(), 1);
    EXPECT_EQ(type->DerivationNode()->MixedFlag().AsText(), u"true");
    // The refusal depends on the derivation: a complex extension takes no facets, while the
    // complex restriction in SetDerivationMovesTheContentHolder accepts a minimum length.
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { type->SetMaxLengthFacet(1); }), u"Facets and Enumeration not allowed on this kind of datatype \"Extended\"");
}

// A restriction inside simpleContent keeps its facets in the complex type itself, and its base
// resolves to a predefined simple type that no element of the schema declares.
TEST_F(ComplexTypes, ASimpleRestrictionCarriesFacets)
{
    auto document = DerivationSchema();
    auto type = TypeNamed(document, u"Text");
    EXPECT_EQ(type->Derivation(), dkSimpleRestriction);
    // The base comes back as a general type definition, so it is queried for the simple type
    // interface. The assertion stops the test before a null result is dereferenced.
    auto base = Query<IXMLSimpleType>(type->BaseTypeDef());
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->IsPredefined());
    EXPECT_EQ(base->ItemName(), u"xs:string");
    EXPECT_EQ(type->MaxLengthFacet().AsText(), u"4");
    auto wrapper = type->DerivationNode();
    // The schema writes mixed="true" on simpleContent, yet the flag reads as null: it has a
    // meaning on complexContent alone.
    EXPECT_TRUE(wrapper->MixedFlag().IsNull());
    wrapper->SetMixedFlag(u"false");
    // Reading the raw attribute shows that the setter did nothing here: the value is still the
    // "true" from the schema text, not "false".
    EXPECT_EQ(wrapper->AttributeValue(u"mixed").AsText(), u"true");
}

// Finding the type by name succeeds even though its complexContent is empty. The exception comes
// when the content model is asked for, because that needs the extension or restriction inside the
// wrapper.
TEST_F(ComplexTypes, AWrapperWithoutMethodFailsOnFirstUse)
{
    auto document = DerivationSchema();
    auto type = TypeNamed(document, u"Broken");
    EXPECT_EQ(MessageOf<ESchemaParse>([&] { type->ContentModel(); }), u"Invalid complex type derivation: Broken");
}

TEST_F(ComplexTypes, SetContentModelReplacesTheCompositor)
{
    auto document = NewSchema();
    auto type = document->SchemaDefinition()->ComplexTypeDefs()->AppendComplexType(u"T", cmNoContent);
    EXPECT_EQ(type->ContentModel(), cmNoContent);
    // Without a compositor the type still answers an element list, an empty one, so callers can
    // count it without a null check.
    EXPECT_EQ(type->ElementDefItems()->ItemCount(), 0);
    type->SetContentModel(cmSequenceGroup);
    type->ElementDefItems()->AppendElementDef(u"a", u"");
    // The element was appended through the type but is found through the compositor: both lead to
    // the same content.
    EXPECT_EQ(type->ModelCompositor()->ElementDefItems()->ItemCount(), 1);

    type->SetContentModel(cmChoiceGroup);
    EXPECT_EQ(type->ModelCompositor()->CompositorKind(), ckChoice);
    // The old sequence is removed together with its element a, not converted: the new choice
    // starts empty.
    EXPECT_EQ(type->ElementDefItems()->ItemCount(), 0);
    EXPECT_FALSE(type->ChildList()->FindByName(u"sequence"));
    type->SetContentModel(cmNoContent);
    EXPECT_FALSE(FindByInterface<IXMLElementCompositor>(type->ChildList()));
    // A group reference needs the name of a group, which this setter has no parameter for, so the
    // value is refused instead of leaving a reference to nothing.
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { type->SetContentModel(cmGroupRef); }), u"Set the GroupRef property for the cmGroupRef content model");
}

// The elements of such a type belong to a shared global group, so a change of model must drop the
// reference and never clear the group's own content.
TEST_F(ComplexTypes, ChangingAGroupReferenceContentModelLeavesTheGroupAlone)
{
    auto document = DerivationSchema();
    auto type = TypeNamed(document, u"Looping");
    auto group = document->SchemaDefinition()->ElementGroups()->FindElementGroup(u"loop");
    EXPECT_EQ(type->ContentModel(), cmGroupRef);
    type->SetContentModel(cmSequenceGroup);
    EXPECT_FALSE(FindByInterface<IXMLElementGroup>(type->ChildList()));
    EXPECT_FALSE(type->GroupRef());
    // The list now comes from the new, empty sequence and no longer from the group.
    EXPECT_EQ(type->ElementDefItems()->ItemCount(), 0);
    // One is the element l. The reference to loop inside the group is not an element and is not
    // counted.
    EXPECT_EQ(group->ElementDefItems()->ItemCount(), 1);
}

// Follows the content from complexType into a complexContent wrapper and back out again.
TEST_F(ComplexTypes, SetDerivationMovesTheContentHolder)
{
    auto document = NewSchema();
    auto type = document->SchemaDefinition()->ComplexTypeDefs()->AppendComplexType(u"T", cmSequenceGroup);
    type->SetDerivation(dkComplexRestriction);
    EXPECT_EQ(type->Derivation(), dkComplexRestriction);
    auto wrapper = type->DerivationNode();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->LocalPart(), u"complexContent");
    type->SetBaseTypeRef(u"Base");
    // The base is written on the restriction inside the wrapper, and the setter adds the target
    // namespace prefix, so "Base" is stored as "tns:Base".
    EXPECT_EQ(wrapper->ChildList()->FindByName(u"restriction")->AttributeValue(u"base").AsText(), u"tns:Base");
    type->SetMinLengthFacet(2);
    EXPECT_EQ(type->MinLengthFacet().AsText(), u"2");
    // The sequence the type was created with is not carried into the restriction, so the model
    // reads as no content until it is set again.
    EXPECT_EQ(type->ContentModel(), cmNoContent);

    type->SetDerivation(dkNone);
    EXPECT_FALSE(type->DerivationNode());
    EXPECT_EQ(type->Derivation(), dkNone);
    type->SetContentModel(cmAllGroup);
    type->ElementDefItems()->AppendElementDef(u"a", u"");
    EXPECT_EQ(type->ModelCompositor()->LocalPart(), u"all");
    // Once the derivation is gone, a new compositor must be a direct child of complexType. One
    // left under a wrapper would no longer be part of the type's content.
    EXPECT_EQ(type->ModelCompositor()->Parent()->LocalPart(), u"complexType");
}

// Order matters as well as membership: n1 comes first, then n2 and n3 from the nested choice, then
// g1 from the group that the reference names.
TEST_F(ComplexTypes, FlatElementsFollowCompositorsAndGroupsInDocumentOrder)
{
    auto document = DerivationSchema();
    auto flat = TypeNamed(document, u"Nested")->FlatElementDefs();
    std::vector<WideString> names;
    for (int i = 0; i < flat->Count(); ++i)
        names.push_back(flat->ElementDefAt(i)->ItemName());
    EXPECT_EQ(names, (std::vector<WideString> { u"n1", u"n2", u"n3", u"g1" }));

    // A flat list with a gap would hide the error, so a group that can't be resolved raises an
    // exception. The message names the type being flattened, not the group.
    EXPECT_EQ(MessageOf<ESchemaParse>([&] { TypeNamed(document, u"Unresolved")->FlatElementDefs(); }), u"Invalid group declaration in \"Unresolved\"");
}

// From Looping the walk enters loop, takes l and then meets loop again. Without a check for groups
// already entered it would recurse without end. Attribute groups need the same check in their own
// walk.
TEST_F(ComplexTypes, AGroupThatRefersToItselfStopsTheWalk)
{
    auto document = DerivationSchema();
    EXPECT_EQ(MessageOf<ESchemaParse>([&] { TypeNamed(document, u"Looping")->FlatElementDefs(); }), u"Group \"loop\" refers to itself");
    EXPECT_EQ(MessageOf<ESchemaParse>([&] { TypeNamed(document, u"AttributeLooping")->FlatAttributeDefs(); }), u"Attribute group \"attributeLoop\" refers to itself");
}

// An XML Schema boolean may be written as a word or a digit. The setter writes "true", and an
// absent attribute reads as false.
TEST_F(ComplexTypes, AbstractReadsTheSchemaBooleans)
{
    auto document = NewSchema();
    auto type = document->SchemaDefinition()->ComplexTypeDefs()->AppendComplexType(u"T", cmNoContent);
    EXPECT_FALSE(type->IsAbstractType());
    type->SetAbstractType(true);
    EXPECT_EQ(type->AttributeValue(u"abstract").AsText(), u"true");
    EXPECT_TRUE(type->IsAbstractType());
    // Goes past the typed setter to store the digit form, which must read as false although the
    // attribute is present.
    type->SetAttributeValue(u"abstract", u"0");
    EXPECT_FALSE(type->IsAbstractType());
}

// In this format the elements are direct children of complexType, and base and derivedBy are
// attributes of the type, so the same questions must be answered without any wrapper or compositor
// element.
TEST_F(ComplexTypes, The1999FormatWritesElementsAndTheBaseInsideTheType)
{
    auto document = ParseSchema(R"(<xsd:schema xmlns:xsd="http://www.w3.org/1999/XMLSchema">
  <xsd:complexType name="Base"/>
  <xsd:complexType name="Extended" base="Base" derivedBy="extension">
    <xsd:element name="a"/>
    <xsd:element name="b"/>
  </xsd:complexType>
  <xsd:complexType name="Restricted" base="Base"/>
  <xsd:simpleType name="s" base="xsd:string">
    <xsd:maxLength value="3"/>
  </xsd:simpleType>
</xsd:schema>)");
    auto extended = TypeNamed(document, u"Extended");
    // No sequence element is written, but the two bare elements are reported as a sequence.
    EXPECT_EQ(extended->ContentModel(), cmSequenceGroup);
    EXPECT_EQ(extended->Derivation(), dkComplexExtension);
    EXPECT_EQ(extended->ElementDefItems()->ItemCount(), 2);
    EXPECT_EQ(extended->BaseTypeRef(), u"Base");
    // A base without derivedBy counts as a restriction; without a base, as on the type Base, there
    // is no derivation at all.
    EXPECT_EQ(TypeNamed(document, u"Restricted")->Derivation(), dkComplexRestriction);
    EXPECT_EQ(TypeNamed(document, u"Base")->Derivation(), dkNone);

    auto simple = document->SchemaDefinition()->SimpleTypeDefs()->FindSimpleType(u"s");
    EXPECT_EQ(simple->MaxLengthFacet().AsText(), u"3");
    // The prefix stays on a built-in type, unlike the plain "Base" above. The facet before it is
    // read straight from simpleType, with no restriction element between.
    EXPECT_EQ(simple->BaseTypeRef(), u"xsd:string");
}

} // namespace
} // namespace xsdmill::test
