// The schema item collections: typed creation, lookup by name within a schema, across linked
// and sibling schemas, the refusal without content model, and the flat lists they keep current.

#include "SchemaTestSupport.h"

#include "xsdmill/xml/XMLDocument.h"

namespace xsdmill::test {
namespace {

using SchemaCollections = SchemaTest;

// A prefix is resolved to its namespace before names are compared: tns is the target namespace, so
// "tns:note" equals "note", while u and xs are bound to other namespaces and miss the element.
// Names are compared with regard to case.
TEST_F(SchemaCollections, GlobalLookupByNameAndPrefix)
{
    auto document = ParseSchema(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:test" xmlns:u="urn:unlinked" targetNamespace="urn:test">
  <xs:element name="note"/>
</xs:schema>)");
    auto elements = document->SchemaDefinition()->ElementDefs();
    struct Case {
        const char16_t* name;
        bool found;
    };
    for (auto c : { Case { u"note", true }, Case { u"tns:note", true }, Case { u"u:note", false }, Case { u"xs:note", false }, Case { u"Note", false } }) {
        SCOPED_TRACE(Utf8(c.name));
        EXPECT_EQ(static_cast<bool>(elements->FindElementDef(c.name)), c.found);
    }
}

TEST_F(SchemaCollections, WithoutTargetNamespaceAnUnboundPrefixIsAcceptedLikeNone)
{
    auto document = NewSchema(u"", u"");
    auto elements = document->SchemaDefinition()->ElementDefs();
    elements->AppendElementDef(u"note", u"");
    // The prefix p is declared nowhere, yet the lookup by name and the lookup of the index both
    // treat "p:note" as "note".
    EXPECT_TRUE(elements->FindElementDef(u"p:note"));
    EXPECT_EQ(elements->IndexOfSchemaItem(u"p:note"), 0);
}

// An item answers lookups from the name it read once; every way of rewriting it through the
// model, and a refresh after the DOM was changed directly, is seen by the next lookup.
TEST_F(SchemaCollections, LookupsSeeRenamedItems)
{
    auto document = NewSchema();
    auto schema = document->SchemaDefinition();
    auto elements = schema->ElementDefs();
    auto note = elements->AppendElementDef(u"note", u"string");
    auto type = schema->ComplexTypeDefs()->AppendComplexType(u"noteType", cmSequenceGroup);
    ASSERT_TRUE(elements->FindElementDef(u"note"));
    ASSERT_TRUE(schema->ComplexTypeDefs()->FindComplexType(u"noteType"));

    note->SetItemName(u"memo");
    EXPECT_FALSE(elements->FindElementDef(u"note"));
    EXPECT_EQ(elements->FindElementDef(u"memo"), note);
    note->SetAttributeValue(u"name", u"letter");
    EXPECT_EQ(elements->FindElementDef(u"letter"), note);
    EXPECT_EQ(note->ItemName(), u"letter");
    // An empty Variant leaves the element without a name, and it then answers to the empty string.
    // A complex type in the same state makes the lookup throw instead, as the end of this test
    // shows.
    note->SetAttributeValue(u"name", Variant());
    EXPECT_EQ(elements->FindElementDef(u""), note);

    // Writing to the DOM node goes round the model, so the item learns of the new name only
    // through the refresh that follows.
    Query<IDOMElement>(note->UnderlyingNode())->SetAttribute(u"name", u"card");
    note->RefreshFromDom();
    EXPECT_EQ(elements->FindElementDef(u"card"), note);

    type->SetItemName(u"letterType");
    EXPECT_EQ(schema->ComplexTypeDefs()->FindComplexType(u"letterType"), type);
    EXPECT_FALSE(schema->ComplexTypeDefs()->FindComplexType(u"noteType"));

    // A type without a name still fails the lookup that meets it.
    type->SetAttributeValue(u"name", Variant());
    // The name asked for is not the point: the search has to read the name of the type it passes,
    // and that read fails.
    EXPECT_THROW(schema->ComplexTypeDefs()->FindComplexType(u"other"), ESchemaParse);
}

TEST_F(SchemaCollections, SchemaTypesDoNotAnswerBuiltInNamesButSimpleTypeLookupFallsBackToThem)
{
    auto document = NewSchema();
    auto schema = document->SchemaDefinition();
    EXPECT_FALSE(schema->ComplexTypeDefs()->FindComplexType(u"xs:string"));
    EXPECT_FALSE(schema->SimpleTypeDefs()->FindSchemaItem(u"xs:string"));
    // Only FindSimpleType falls back to the built-in types; the general FindSchemaItem above does
    // not. The predefined type is answered without joining the collection, whose count stays 0.
    auto string = schema->SimpleTypeDefs()->FindSimpleType(u"xs:string");
    ASSERT_TRUE(string);
    EXPECT_TRUE(string->IsPredefined());
    EXPECT_EQ(schema->SimpleTypeDefs()->ItemCount(), 0);
}

TEST_F(SchemaCollections, LookupsInALocalCollectionStayThere)
{
    auto document = NewSchema();
    auto schema = document->SchemaDefinition();
    schema->ElementDefs()->AppendElementDef(u"note", u"");
    auto type = schema->ComplexTypeDefs()->AppendComplexType(u"T", cmSequenceGroup);
    auto local = type->ElementDefItems();
    // The schema has a global "note", but a type's own collection does not look there, with or
    // without the prefix of the target namespace.
    EXPECT_FALSE(local->FindElementDef(u"note"));
    EXPECT_FALSE(local->FindElementDef(u"tns:note"));
    local->AppendElementDef(u"inner", u"");
    EXPECT_TRUE(local->FindElementDef(u"inner"));
}

TEST_F(SchemaCollections, SiblingSchemasOfALargerDocumentAnswerForTheirNamespace)
{
    auto document = TXMLDocument::Create();
    document->LoadText(WideString(uR"(<wrapper>
  <xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:b="urn:b" targetNamespace="urn:a">
    <xs:element name="a" type="b:T"/>
  </xs:schema>
  <xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:b="urn:b" targetNamespace="urn:b">
    <xs:complexType name="T"/>
  </xs:schema>
</wrapper>)"));
    auto wrapper = Query<IXMLNodeInternals>(document->RootElement());
    // The root is no schema, so the wrapper has to be told which class to make for schema
    // children. This comes before the child list is read, so that the search below finds schema
    // definitions in it.
    wrapper->RegisterChildNodeClass(u"schema", &TXMLSchemaDefClass, XMLSchemaNamespaceURI);
    auto first = FindByInterface<IXMLSchemaDef>(wrapper->ChildList());
    ASSERT_TRUE(first);
    // The first schema binds b to urn:b, which is not its own target namespace, so the lookup goes
    // on to the sibling schema that has it.
    auto found = first->ComplexTypeDefs()->FindComplexType(u"b:T");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->OwningSchemaDef()->TargetNamespace().AsText(), u"urn:b");
    // Both sides are brought to the same interface, so equal pointers mean that the element's type
    // is the very object the lookup found.
    EXPECT_EQ(first->ElementDefs()->ElementDefAt(0)->DataType().get(), Ref<IXMLTypeDef>(found).get());
}

TEST_F(SchemaCollections, TypedAppendShortcuts)
{
    auto document = NewSchema();
    auto schema = document->SchemaDefinition();
    // With an empty type name an element gets no type attribute, whereas an attribute definition
    // gets one all the same.
    auto untyped = schema->ElementDefs()->AppendElementDef(u"untyped", u"");
    EXPECT_FALSE(untyped->AttributeExists(u"type"));
    auto attribute = schema->AttributeDefs()->AppendAttributeDef(u"lang", u"");
    EXPECT_TRUE(attribute->AttributeExists(u"type"));

    // The flag chooses between a complex type, which starts with a sequence and takes its base
    // from the target namespace (tns:Base), and a simple type, which restricts a built-in one
    // (xs:string).
    auto complex = schema->ElementDefs()->AppendElementWithLocalType(u"c", true, u"Base");
    auto complexType = Query<IXMLComplexTypeDef>(complex->DataType());
    ASSERT_TRUE(complexType);
    EXPECT_EQ(complexType->ContentModel(), cmSequenceGroup);
    EXPECT_EQ(complexType->AttributeValue(u"base").AsText(), u"tns:Base");

    auto simple = schema->ElementDefs()->AppendElementWithLocalType(u"s", false, u"string");
    auto simpleType = Query<IXMLSimpleType>(simple->DataType());
    ASSERT_TRUE(simpleType);
    EXPECT_EQ(simpleType->RestrictionNode()->RestrictionBase(), u"xs:string");

    // For attributes the flag means something else: true makes a local simple type that restricts
    // xs:int, false makes no local type and writes xs:token into the type attribute.
    auto withLocal = schema->AttributeDefs()->AppendAttributeWithLocalType(u"size", true, u"int");
    EXPECT_EQ(Query<IXMLSimpleType>(withLocal->DataType())->RestrictionNode()->RestrictionBase(), u"xs:int");
    EXPECT_EQ(schema->AttributeDefs()->AppendAttributeWithLocalType(u"kind", false, u"token")->RefTargetName(), u"");
    EXPECT_EQ(schema->AttributeDefs()->FindAttributeDef(u"kind")->AttributeValue(u"type").AsText(), u"xs:token");

    EXPECT_EQ(schema->ElementGroups()->AppendElementGroup(u"note")->AttributeValue(u"name").AsText(), u"note");
    auto type = schema->ComplexTypeDefs()->AppendComplexType(u"T", cmSequenceGroup);
    // The same call that declares a named group at schema level makes a reference inside a type:
    // "note" becomes a ref to tns:note, and no name is written.
    auto groupRef = type->ElementGroupItems()->AppendElementGroup(u"note");
    EXPECT_EQ(groupRef->RefTargetName(), u"tns:note");
    EXPECT_FALSE(groupRef->AttributeExists(u"name"));

    auto nested = type->CompositorItems();
    auto choice = nested->AppendCompositor(ckChoice);
    EXPECT_EQ(choice->CompositorKind(), ckChoice);
    // The choice just appended is not counted by this collection, while the sequence made by the
    // next call is, which takes the count from 0 to 1.
    EXPECT_EQ(nested->ItemCount(), 0);
    EXPECT_EQ(nested->InsertCompositorAt(-1)->CompositorKind(), ckSequence);
    EXPECT_EQ(nested->ItemCount(), 1);

    EXPECT_EQ(schema->SchemaImports()->AppendImport(u"a.xsd")->LinkLocation(), u"a.xsd");
    EXPECT_EQ(schema->SchemaIncludes()->AppendInclude(u"b.xsd")->LinkLocation(), u"b.xsd");
    EXPECT_EQ(schema->SchemaIncludes()->IncludeAt(0)->LinkLocation(), u"b.xsd");
    EXPECT_EQ(schema->AnnotationItems()->AppendAnnotation()->LocalPart(), u"annotation");
}

TEST_F(SchemaCollections, NothingIsAddedToATypeWithoutContentModel)
{
    auto document = NewSchema();
    auto type = document->SchemaDefinition()->ComplexTypeDefs()->AppendComplexType(u"T", cmNoContent);
    // Taken before the refused calls, so that the comparison after them shows that a refusal comes
    // before any change to the document.
    std::string before = XMLText(document);
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { type->ElementDefItems()->AppendElementDef(u"a", u""); }), u"ContentModel not set");
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { type->ElementGroupItems()->AppendElementGroup(u"g"); }), u"ContentModel not set");
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { type->CompositorItems()->AppendCompositor(ckAll); }), u"ContentModel not set");
    EXPECT_EQ(XMLText(document), before);
    // Attributes need no content model.
    type->AttributeDefItems()->AppendAttributeDef(u"a", u"string");
    EXPECT_EQ(type->ElementDefItems()->ItemCount(), 0);
}

TEST_F(SchemaCollections, TypedReadsOutsideTheItemsFailWithTheListError)
{
    auto document = NewSchema();
    // The schema has no elements, so index 0 is already out of range; the read raises the list's
    // error rather than answering null.
    EXPECT_EQ(MessageOf([&] { document->SchemaDefinition()->ElementDefs()->ElementDefAt(0); }), u"List index out of bounds (0)");
}

TEST_F(SchemaCollections, ChangesDirectlyBelowAComplexTypeRebuildItsFlatLists)
{
    auto document = NewSchema();
    auto type = document->SchemaDefinition()->ComplexTypeDefs()->AppendComplexType(u"T", cmSequenceGroup);
    type->AttributeDefItems()->AppendAttributeDef(u"a", u"string");
    // This list is held across the next append to show that a rebuild makes a new list: the type
    // then answers 2 attributes, while the held list still has 1.
    auto attributes = type->FlatAttributeDefs();
    EXPECT_EQ(attributes->Count(), 1);
    type->AttributeDefItems()->AppendAttributeDef(u"b", u"string");
    EXPECT_EQ(type->FlatAttributeDefs()->Count(), 2);
    EXPECT_EQ(attributes->Count(), 1);

    type->ElementDefItems()->AppendElementDef(u"e", u"");
    auto elements = type->FlatElementDefs();
    EXPECT_EQ(elements->Count(), 1);
    // The elements live inside the sequence, whose collection does not drop the list.
    type->ElementDefItems()->AppendElementDef(u"f", u"");
    // Comparing pointers proves that the list was kept and not rebuilt with the same content, so
    // it still has 1 element although the sequence now has two.
    EXPECT_EQ(type->FlatElementDefs().get(), elements.get());
    EXPECT_EQ(type->FlatElementDefs()->Count(), 1);
}

TEST_F(SchemaCollections, AppInfoOfKindFindsOrMakesAnEntry)
{
    auto document = NewSchema();
    auto appInfo = document->SchemaDefinition()->AnnotationItems()->AppendAnnotation()->AppInfoItems();
    // Without a class to make the entry from, the call only searches and answers nothing. With one
    // it adds an entry when none is found, and asking again answers that same entry, so the count
    // stays 1.
    EXPECT_FALSE(appInfo->AppInfoOfKind(InterfaceIdOf<IXMLAppInfoItem>(), nullptr));
    auto made = Query<IXMLAppInfoItem>(appInfo->AppInfoOfKind(InterfaceIdOf<IXMLAppInfoItem>(), &TXMLAnnotationItemClass));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->QualifiedName(), u"xs:appinfo");
    EXPECT_EQ(Query<IXMLAppInfoItem>(appInfo->AppInfoOfKind(InterfaceIdOf<IXMLAppInfoItem>(), &TXMLAnnotationItemClass)).get(), made.get());
    EXPECT_EQ(appInfo->ItemCount(), 1);
}

} // namespace
} // namespace xsdmill::test
