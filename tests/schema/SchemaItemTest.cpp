// Schema items: names and references, annotations, import and include entries, notations.

#include "SchemaTestSupport.h"

namespace xsdmill::test {
namespace {

using SchemaItems = SchemaTest;

// A schema with target prefix tns, a global element note and a type holding local elements.
Ref<IXMLSchemaDocument> NoteSchema()
{
    // The order matters to the tests, which pick elements by index. Global 0 is the plain target,
    // 1 has both a name and a ref, 2 has a ref alone. In T, 0 resolves, 1 and 2 point at a missing
    // element, and 3 has no ref.
    return ParseSchema(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:test" targetNamespace="urn:test">
  <xs:element name="note" type="xs:string"/>
  <xs:element name="top" ref="tns:note"/>
  <xs:element ref="tns:note"/>
  <xs:complexType name="T">
    <xs:sequence>
      <xs:element ref="tns:note"/>
      <xs:element ref="tns:missing"/>
      <xs:element name="named" ref="tns:missing"/>
      <xs:element name="plain"/>
    </xs:sequence>
  </xs:complexType>
</xs:schema>)");
}

// Finds the element by its place among the element items of T, counted from zero; T must exist,
// since the lookup result is used unchecked.
Ref<IXMLElementDef> LocalElement(IXMLSchemaDef* schema, int index)
{
    return schema->ComplexTypeDefs()->FindComplexType(u"T")->ElementDefItems()->ElementDefAt(index);
}

// An element's own name wins over its reference. Without a name, a resolved reference gives the
// target's name, note, while an unresolved one gives the text of ref with its prefix, tns:missing.
// UnqualifiedName() cuts that prefix off.
TEST_F(SchemaItems, NamesOfReferencesResolvedOrNot)
{
    auto document = NoteSchema();
    auto schema = document->SchemaDefinition();
    struct Case {
        Ref<IXMLElementDef> element;
        const char16_t* itemName;
        const char16_t* unqualifiedName;
        bool resolves;
    };
    auto globals = schema->ElementDefs();
    const Case cases[] = {
        { LocalElement(schema, 0), u"note", u"note", true },
        { LocalElement(schema, 1), u"tns:missing", u"missing", false },
        { LocalElement(schema, 2), u"named", u"named", false },
        // Top-level items have no reference scope.
        { globals->ElementDefAt(1), u"top", u"top", false },
        { globals->ElementDefAt(2), u"tns:note", u"note", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Utf8(c.itemName));
        EXPECT_EQ(c.element->ItemName(), c.itemName);
        EXPECT_EQ(c.element->UnqualifiedName(), c.unqualifiedName);
        EXPECT_EQ(static_cast<bool>(c.element->RefTarget()), c.resolves);
    }
    EXPECT_EQ(LocalElement(schema, 0)->RefTargetName(), u"tns:note");
    // The reference leads to the very same object the global collection hands out, not to an equal
    // copy.
    EXPECT_EQ(LocalElement(schema, 0)->RefTarget().get(), globals->ElementDefAt(0).get());
    EXPECT_TRUE(globals->ElementDefAt(0)->IsTopLevel());
    EXPECT_FALSE(LocalElement(schema, 0)->IsTopLevel());
}

// A bare name gets the target prefix, a name with a prefix is kept even if x is not declared, and
// an empty name takes the ref attribute away.
TEST_F(SchemaItems, SetRefTargetNameQualifiesBareNamesWithTheTargetPrefix)
{
    struct Case {
        const char16_t* targetPrefix;
        const char16_t* name;
        const char16_t* written; // null: no "ref"
    };
    const Case cases[] = {
        { u"tns", u"note", u"tns:note" },
        { u"tns", u"x:note", u"x:note" },
        { u"", u"note", u"note" },
        { u"tns", u"", nullptr },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        // The row without a prefix also drops the target namespace, so there is nothing to qualify
        // with and note is written bare.
        auto document = NewSchemaDocument(*c.targetPrefix ? u"urn:test" : u"", c.targetPrefix, u"xs");
        auto type = document->SchemaDefinition()->ComplexTypeDefs()->AppendComplexType(u"T", cmSequenceGroup);
        // The element starts out with a reference, so the row with the empty name shows that an
        // existing ref is removed.
        auto element = type->ElementDefItems()->AppendElementRef(u"first");
        element->SetRefTargetName(c.name);
        EXPECT_EQ(element->AttributeExists(u"ref"), c.written != nullptr);
        if (c.written) {
            EXPECT_EQ(element->RefTargetName(), c.written);
        }
    }
}

// The target is asked for before and after the change, so an answer remembered from the first time
// must not survive the new ref text.
TEST_F(SchemaItems, AReferenceResolvesAgainAfterItsTextChanges)
{
    auto document = NewSchema();
    auto schema = document->SchemaDefinition();
    auto first = schema->ElementDefs()->AppendElementDef(u"first", u"string");
    auto second = schema->ElementDefs()->AppendElementDef(u"second", u"int");
    auto type = schema->ComplexTypeDefs()->AppendComplexType(u"T", cmSequenceGroup);
    auto local = type->ElementDefItems()->AppendElementRef(u"first");
    EXPECT_EQ(local->RefTarget().get(), first.get());
    local->SetRefTargetName(u"second");
    EXPECT_EQ(local->RefTarget().get(), second.get());
    // The type comes from the new target: second was made with int, which was stored with the
    // schema prefix.
    EXPECT_EQ(local->TypeName(), u"xs:int");
}

TEST_F(SchemaItems, OnlyLocalItemsMayBecomeReferences)
{
    auto document = NewSchema();
    auto schema = document->SchemaDefinition();
    auto global = schema->ElementDefs()->AppendElementDef(u"note", u"string");
    auto other = schema->ElementDefs()->AppendElementDef(u"other", u"");
    // The refusal comes before anything is changed: the element keeps its name and gets no ref.
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { other->SetRefTarget(global); }), u"Global scheam items may not contain a ref");
    EXPECT_EQ(other->ItemName(), u"other");
    EXPECT_FALSE(other->AttributeExists(u"ref"));

    auto type = schema->ComplexTypeDefs()->AppendComplexType(u"T", cmSequenceGroup);
    // This element starts with both a name and a type declared inside it, the two things that
    // can't stand beside a ref. Setting the target has to remove them.
    auto local = type->ElementDefItems()->AppendElementWithLocalType(u"local", true, u"");
    local->SetRefTarget(global);
    EXPECT_FALSE(local->AttributeExists(u"name"));
    EXPECT_EQ(local->RefTargetName(), u"tns:note");
    // The name attribute is gone, so the name and the data type are now read from the target.
    EXPECT_EQ(local->ItemName(), u"note");
    EXPECT_FALSE(FindByInterface<IXMLTypeDef>(local->ChildList()));
    EXPECT_EQ(local->DataType()->ItemName(), u"xs:string");

    // A resolved reference refuses a name of its own. The element further down, whose target is
    // missing, accepts one and keeps its ref beside it.
    EXPECT_EQ(MessageOf<ESchemaValidation>([&] { local->SetItemName(u"renamed"); }), u"Name not allowed on a ref item");
    // Passing null takes the reference away; the attribute is removed, not left empty.
    local->SetRefTarget(nullptr);
    EXPECT_FALSE(local->AttributeExists(u"ref"));

    auto unresolved = type->ElementDefItems()->AppendElementRef(u"missing");
    unresolved->SetItemName(u"named");
    EXPECT_EQ(unresolved->AttributeValue(u"name").AsText(), u"named");
    EXPECT_EQ(unresolved->RefTargetName(), u"tns:missing");
}

// Asking IsAnnotated() makes nothing. The annotation element appears once documentation is added,
// and it must precede the sequence that the type already has, as XML Schema requires.
TEST_F(SchemaItems, TheAnnotationIsMadeAsTheFirstChildOnDemand)
{
    auto document = NewSchema();
    auto type = document->SchemaDefinition()->ComplexTypeDefs()->AppendComplexType(u"T", cmSequenceGroup);
    EXPECT_FALSE(type->IsAnnotated());
    auto documentation = type->DocumentationItems()->AppendDocumentation();
    documentation->SetElementText(u"An order.");
    documentation->SetSourceUri(u"urn:doc");
    EXPECT_TRUE(type->IsAnnotated());
    auto firstElement = FindByInterface<IXMLAnnotation>(type->ChildList());
    ASSERT_TRUE(firstElement);
    // Formatting text may come first; the annotation comes before the sequence.
    auto children = type->ChildList();
    EXPECT_LT(children->PositionOf(firstElement), children->PositionOf(type->ModelCompositor()));
    EXPECT_TRUE(firstElement->ContainsDocumentation());
    EXPECT_FALSE(firstElement->ContainsAppInfo());
    EXPECT_EQ(type->DocumentationItems()->DocumentationAt(0)->SourceUri().AsText(), u"urn:doc");
}

// DropAnnotation() acts on an annotation that the item has already looked up. With true it drops
// an empty one alone, with false it drops whatever is there.
TEST_F(SchemaItems, DropAnnotationActsOnTheAnnotationLookedUpBefore)
{
    auto document = ParseSchema(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="a"><xs:annotation><xs:documentation>text</xs:documentation></xs:annotation></xs:element>
  <xs:element name="b"><xs:annotation/></xs:element>
</xs:schema>)");
    auto elements = document->SchemaDefinition()->ElementDefs();
    auto a = elements->ElementDefAt(0);
    a->DropAnnotation(false);
    EXPECT_TRUE(a->IsAnnotated()); // never looked up
    // The result is not used; the call is here for its lookup, after which the item knows its
    // annotation.
    a->DocumentationItems();
    a->DropAnnotation(true);
    EXPECT_TRUE(a->IsAnnotated()); // not empty
    a->DropAnnotation(false);
    EXPECT_FALSE(a->IsAnnotated());

    auto b = elements->ElementDefAt(1);
    // Asking for the appinfo items counts as a lookup too. This annotation has no children, so
    // even the careful form removes it.
    b->AppInfoItems();
    b->DropAnnotation(true);
    EXPECT_FALSE(b->IsAnnotated());
}

// The first appinfo is tied to urn:app by its attribute app:kind, for the element itself is in the
// schema namespace. The second has no such attribute and keeps the usual class.
TEST_F(SchemaItems, AppInfoContentGetsTheClassRegisteredForItsNamespace)
{
    auto document = ParseSchema(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:app="urn:app">
  <xs:annotation>
    <xs:appinfo app:kind="x"/>
    <xs:appinfo source="plain"/>
  </xs:annotation>
</xs:schema>)");
    auto schema = document->SchemaDefinition();
    auto annotation = schema->AnnotationItems()->AnnotationAt(0);
    // Nothing is registered yet, so the first entry still has the usual annotation item class.
    EXPECT_EQ(NodeObject(annotation->AppInfoItems()->AppInfoAt(0))->ClassOfNode(), &TXMLAnnotationItemClass);

    schema->RegisterAppInfoNamespace(u"urn:app", u"app", &TXMLSchemaNodeClass);
    // Registering doesn't change nodes that exist. They have to be made again from the DOM, and
    // the annotation is then fetched anew because the old reference belongs to the earlier nodes.
    schema->RefreshFromDom();
    auto fresh = schema->AnnotationItems()->AnnotationAt(0);
    auto children = fresh->ChildList();
    auto first = FindByInterface<IXMLSchemaNode>(children);
    ASSERT_TRUE(first);
    EXPECT_EQ(NodeObject(first)->ClassOfNode(), &TXMLSchemaNodeClass);
    // The node with the registered class is no longer among the appinfo items, so the plain entry
    // moves from index 1 to index 0.
    ASSERT_EQ(fresh->AppInfoItems()->ItemCount(), 1);
    EXPECT_EQ(fresh->AppInfoItems()->AppInfoAt(0)->SourceUri().AsText(), u"plain");
}

TEST_F(SchemaItems, NotationsKeepTheirIdentifiers)
{
    auto document = ParseSchema(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:notation name="gif" public="image/gif"/></xs:schema>)");
    auto notation = Query<IXMLNotation>(FindByInterface<IXMLNotation>(document->SchemaDefinition()->ChildList()));
    ASSERT_TRUE(notation);
    EXPECT_EQ(notation->ItemName(), u"gif");
    EXPECT_EQ(notation->PublicIdentifier().AsText(), u"image/gif");
    // An identifier that is absent reads as null, which differs from an empty one.
    EXPECT_TRUE(notation->SystemIdentifier().IsNull());
    notation->SetSystemIdentifier(u"viewer.exe");
    EXPECT_EQ(notation->SystemIdentifier().AsText(), u"viewer.exe");
}

TEST_F(SchemaItems, AnImportWithoutLocationLinksNothingAndTriesAgain)
{
    auto document = NewSchema();
    auto entry = document->SchemaDefinition()->SchemaImports()->AppendImport(u"");
    // An empty location is no error: both calls give null, and neither throws.
    EXPECT_FALSE(entry->LinkedSchema());
    EXPECT_FALSE(entry->LinkedSchema());
    EXPECT_EQ(entry->LinkLocation(), u"");
}

TEST_F(SchemaItems, TypesAndReferencesAreFoundInImportedSchemasLoadedOnce)
{
    auto document = LoadSchemaDocument(SchemaDataFile("importing.xsd"));
    auto schema = document->SchemaDefinition();
    auto order = schema->ElementDefs()->FindElementDef(u"order");
    // The type is found in the imported schema, as its owner's namespace urn:other shows. The
    // assertion guards the uses below.
    auto address = Query<IXMLComplexTypeDef>(order->DataType());
    ASSERT_TRUE(address);
    EXPECT_EQ(address->ItemName(), u"Address");
    EXPECT_EQ(address->OwningSchemaDef()->TargetNamespace().AsText(), u"urn:other");
    EXPECT_EQ(order->FlatElementDefs()->Count(), 1);

    auto entry = schema->SchemaImports()->ImportAt(0);
    auto linked = entry->LinkedSchema();
    // Loading happens once per entry: the second call returns the same schema object. Comparing
    // pointers would reveal a second load.
    EXPECT_EQ(entry->LinkedSchema().get(), linked.get());
    // The schema imported back is the one that imported it, not a second copy.
    EXPECT_EQ(linked->SchemaImports()->ImportAt(0)->LinkedSchema().get(), schema.get());

    auto shared = schema->ComplexTypeDefs()->FindComplexType(u"Local")->ElementDefItems()->ElementDefAt(0);
    EXPECT_EQ(shared->ItemName(), u"shared");
    EXPECT_EQ(shared->TypeName(), u"xs:string");
    // A name that neither schema has ends the search instead of going round between them.
    EXPECT_FALSE(schema->ComplexTypeDefs()->FindComplexType(u"o:Missing"));
    EXPECT_FALSE(linked->ComplexTypeDefs()->FindComplexType(u"i:Missing"));

    // The location is read once.
    entry->SetLinkLocation(u"elsewhere.xsd");
    // The entry was linked before its location changed, so it keeps the schema it has and doesn't
    // look for elsewhere.xsd.
    EXPECT_EQ(entry->LinkedSchema().get(), linked.get());
}

TEST_F(SchemaItems, AMissingImportedSchemaFailsTheLookupThatNeedsIt)
{
    auto document = NewSchema();
    auto schema = document->SchemaDefinition();
    // The prefix has to resolve, so that m:T is taken as a name of another namespace and the
    // search goes on into the imports.
    schema->AddNamespaceDeclaration(u"m", u"urn:missing");
    // Adding the import succeeds although the file is absent, since the folder has just been
    // emptied. The load is put off until a lookup needs it, and that is where the exception
    // appears.
    schema->SchemaImports()->AppendImport(WideFromUtf8(TemporaryFolder() + "/absent.xsd"));
    EXPECT_THROW(schema->ComplexTypeDefs()->FindComplexType(u"m:T"), Exception);
}

} // namespace
} // namespace xsdmill::test
