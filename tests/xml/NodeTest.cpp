/*
 * Drives XML nodes through small documents and checks attribute and text values, namespaces, child
 * class registration, hosted nodes and change reports. A test builds its document, starts
 * recording with RecordChanges where reports matter, and compares the collected reports after the
 * changes; a completed write leaves one entry before and one after it. The node classes at the top
 * form a chain from TXMLNodeClass through TPartNodeClass to TBoltNodeClass, which lets a test see
 * which class wrapped a DOM node. Tests that rely on optional DOM abilities ask for them first and
 * skip themselves if they are lacking.
 */
#include "XMLTestSupport.h"

namespace xsdmill::test {
namespace {

using NodeTest = XMLLayerTest;

// Node classes of the tests: a base and one derived from it.
class TPartNode : public TXMLNode {
public:
    using TXMLNode::TXMLNode;
};
class TBoltNode : public TPartNode {
public:
    using TPartNode::TPartNode;
};
// The second argument links a class to its base and has to match the C++ inheritance above. The
// constants are compared by address, so each class needs exactly one.
const NodeClass TPartNodeClass { "TPartNode", &TXMLNodeClass, &NodeClass::Construct<TPartNode> };
const NodeClass TBoltNodeClass { "TBoltNode", &TPartNodeClass, &NodeClass::Construct<TBoltNode> };

// A class that registers its child classes in its construction hook.
class TAssemblyNode : public TXMLNode {
public:
    using TXMLNode::TXMLNode;
    // The base hook runs first, then the registration. As this happens during creation, the first
    // bolt appended to a new assembly node is already wrapped as TBoltNode.
    void AfterCreate() override
    {
        TXMLNode::AfterCreate();
        RegisterChildNodeClass(u"bolt", &TBoltNodeClass);
    }
};
const NodeClass TAssemblyNodeClass { "TAssemblyNode", &TXMLNodeClass, &NodeClass::Construct<TAssemblyNode> };

// Returns the class descriptor the node was created with, so comparing two results tests for the
// very same class, not for a common base.
const NodeClass* ClassOf(IXMLNode* node)
{
    return NodeObject(node)->ClassOfNode();
}

// Gives the second interface of the same node, through which the tests reach class registration,
// depth and typed children.
Ref<IXMLNodeInternals> Internals(IXMLNode* node)
{
    return Query<IXMLNodeInternals>(node);
}

TEST_F(NodeTest, MissingAttributesReadAsNullOrEmptyText)
{
    auto document = NewDocument(u"<root present=\"\"/>");
    auto root = document->RootElement();
    EXPECT_TRUE(root->AttributeValue(u"absent").IsNull());
    // An attribute that is present but empty reads as empty text, which is distinct from the Null
    // of an absent one.
    EXPECT_EQ(root->AttributeValue(u"present"), Variant(WideString()));
    EXPECT_FALSE(root->AttributeValue(u"present").IsNull());

    // The option is looked up at each read: the same root now answers with empty text for the
    // absent attribute.
    document->SetOptions(document->Options().Without(doAttrNull));
    EXPECT_EQ(root->AttributeValue(u"absent"), Variant(WideString()));

    // A node without a document always reads Null.
    NodeCreation creation;
    // Only the DOM node is set, no document. The Null below therefore cannot come from doAttrNull,
    // which was switched off just above.
    creation.domNode = root->UnderlyingNode().get();
    auto orphan = CreateNodeObject(&TXMLNodeClass, creation);
    EXPECT_TRUE(orphan->AttributeValue(u"absent").IsNull());
}

TEST_F(NodeTest, AttributeWritesReportAndNullRemoves)
{
    auto document = NewDocument(u"<root/>");
    auto root = document->RootElement();
    RecordChanges(document);

    // Empty text is a value like any other and creates the attribute; it takes a Null variant to
    // remove one.
    root->SetAttributeValue(u"a", Variant(u""));
    EXPECT_TRUE(root->AttributeExists(u"a"));
    // Values are stored as text, so the number 42 reads back as "42" and true as "true".
    root->SetAttributeValue(u"n", Variant(42));
    EXPECT_EQ(root->AttributeValue(u"n"), Variant(u"42"));
    root->SetAttributeValue(u"b", Variant(true));
    EXPECT_EQ(root->AttributeValue(u"b"), Variant(u"true"));
    root->SetAttributeValue(u"a", Variant());
    EXPECT_FALSE(root->AttributeExists(u"a"));
    // Of a, n and b, only n and b are left.
    EXPECT_EQ(root->AttributeList()->Count(), 2);
    // Every write drops the cached attribute list.
    auto before = root->AttributeList();
    root->SetAttributeValue(u"n", Variant(43));
    EXPECT_NE(root->AttributeList(), before);

    // Five writes with two reports each make ten. Removing "a" is the fourth write, so its pair
    // sits at indexes 6 and 7 and carries the deletion code instead of the write code.
    ASSERT_EQ(reports.size(), 10u);
    EXPECT_EQ(reports[0], (ChangeReport { true, u"root", ncAttributeWritten }));
    EXPECT_EQ(reports[1], (ChangeReport { false, u"root", ncAttributeWritten }));
    EXPECT_EQ(reports[6], (ChangeReport { true, u"root", ncAttributeDeleted }));
    EXPECT_EQ(reports[7], (ChangeReport { false, u"root", ncAttributeDeleted }));
}

TEST_F(NodeTest, NamespacedAttributes)
{
    auto document = NewDocument(u"<root xmlns:x=\"urn:x\" x:a=\"1\"/>");
    auto root = document->RootElement();
    // The lookup goes by local part and namespace; the prefix x is not part of the question.
    EXPECT_EQ(root->AttributeValueNS(u"a", u"urn:x"), Variant(u"1"));
    EXPECT_TRUE(root->AttributeValueNS(u"b", u"urn:x").IsNull());
    EXPECT_TRUE(root->AttributeExistsNS(u"a", u"urn:x"));

    // An unprefixed name gets the prefix declared for its namespace.
    root->SetAttributeValueNS(u"b", u"urn:x", Variant(u"2"));
    EXPECT_NE(root->Markup().find(u"x:b=\"2\""), WideString::npos) << Utf8(root->Markup());
    root->SetAttributeValueNS(u"b", u"urn:x", Variant());
    EXPECT_FALSE(root->AttributeExistsNS(u"b", u"urn:x"));

    // A text node has no attributes, so reading one, writing one and asking for the underlying
    // element all fail with the same message.
    auto text = document->NewNode(u"t", TNodeKind::Text);
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { text->AttributeValueNS(u"a", u"urn:x"); }), u"Attributes are not supported on this node type");
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { text->SetAttributeValue(u"a", Variant(u"1")); }), u"Attributes are not supported on this node type");
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { Internals(text)->UnderlyingElement(); }), u"Attributes are not supported on this node type");
}

TEST_F(NodeTest, TextAndValue)
{
    auto document = NewDocument(u"<root><empty/><text>abc</text><mixed>a<!--c--></mixed><cdata><![CDATA[x]]></cdata></root>");
    auto children = document->RootElement()->ChildList();
    auto empty = children->At(0);
    // Recording starts before the first read, so the empty report list below proves that the added
    // text child goes unannounced.
    RecordChanges(document);

    // Reading adds an empty text child, without a report.
    EXPECT_TRUE(empty->Value().IsNull());
    EXPECT_TRUE(empty->HasChildren());
    EXPECT_TRUE(empty->HoldsOnlyText());
    EXPECT_TRUE(reports.empty());

    EXPECT_EQ(children->At(1)->ElementText(), u"abc");
    EXPECT_EQ(children->At(1)->Value(), Variant(u"abc"));
    // Child 2 holds a text and a comment, child 3 a CDATA section. Neither is a single text node,
    // so the text read throws while HoldsOnlyText just answers false.
    for (int i : { 2, 3 }) {
        EXPECT_EQ(MessageOf<EXMLDocError>([&] { children->At(i)->ElementText(); }), u"Element does not contain a single text node");
        EXPECT_FALSE(children->At(i)->HoldsOnlyText());
    }

    // Null empties the text and leaves the element in place, unlike a Null written to an
    // attribute.
    children->At(1)->SetValue(Variant());
    EXPECT_EQ(children->At(1)->ElementText(), u"");
    children->At(1)->SetValue(Variant(7));
    EXPECT_EQ(children->At(1)->ElementText(), u"7");
    // Here "text" is the tag name of the element written to. Two writes give two pairs, and the
    // reads between them add nothing.
    const std::vector<ChangeReport> expected {
        { true, u"text", ncValueWritten },
        { false, u"text", ncValueWritten },
        { true, u"text", ncValueWritten },
        { false, u"text", ncValueWritten },
    };
    EXPECT_EQ(reports, expected);
}

TEST_F(NodeTest, ChildElementValueReadsByNameAndWritesByIndex)
{
    auto document = NewDocument(u"<root><a>first</a><b>second</b></root>");
    auto root = document->RootElement();
    EXPECT_EQ(root->ChildElementValue(Variant(u"b")), Variant(u"second"));
    // A number reads as Null although <b> sits at index 1. The write below takes the same number
    // as a zero-based position and does reach <b>.
    EXPECT_TRUE(root->ChildElementValue(Variant(1)).IsNull());
    root->SetChildElementValue(Variant(1), Variant(u"changed"));
    EXPECT_EQ(root->ChildElementValue(Variant(u"b")), Variant(u"changed"));
    // A name no child has creates it.
    root->SetChildElementValue(Variant(u"c"), Variant(u"new"));
    EXPECT_EQ(root->ChildElementValue(Variant(u"c")), Variant(u"new"));
    // With automatic creation off, writing to an unknown name throws instead of adding the child.
    document->SetOptions(document->Options().Without(doNodeAutoCreate));
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { root->SetChildElementValue(Variant(u"d"), Variant(u"x")); }), u"Node \"d\" not found");
}

TEST_F(NodeTest, AppendElementTakesTheParentsPrefixOrResolvesItsOwn)
{
    // Prefixes are resolved through xmlns attributes, so these expectations need a DOM that shows
    // them.
    if (!DOMShowsNamespaceDeclarations())
        GTEST_SKIP() << "the DOM does not show namespace declarations as attributes";
    auto document = NewDocument(u"<p:root xmlns:p=\"urn:p\" xmlns:q=\"urn:q\"/>");
    auto root = document->RootElement();
    // A name without a prefix takes over the prefix and the namespace of the parent: "a" below
    // p:root becomes "p:a".
    auto plain = root->AppendElement(u"a");
    EXPECT_EQ(plain->QualifiedName(), u"p:a");
    EXPECT_EQ(plain->NamespaceName(), u"urn:p");
    auto prefixed = root->AppendElement(u"q:b");
    EXPECT_EQ(prefixed->NamespaceName(), u"urn:q");
    EXPECT_EQ(root->ResolveNamespace(u"q"), u"urn:q");
    // A qualified name works as well as a bare prefix; only the part before the colon counts. The
    // declaration is found on the parent, as q:b carries none for p.
    EXPECT_EQ(prefixed->ResolveNamespace(u"p:anything"), u"urn:p");
    // No default namespace is declared here, so the empty prefix gives empty text, the same answer
    // as for the unknown prefix z.
    EXPECT_EQ(root->ResolveNamespace(u""), u"");
    EXPECT_EQ(root->ResolveNamespace(u"z"), u"");
}

TEST_F(NodeTest, AppendElementNSDeclaresAnUndeclaredNamespace)
{
    if (!DOMCreatesNamespacedElementsWithoutAttributes())
        GTEST_SKIP() << "the DOM cannot hand out the attributes of a new namespaced element";
    auto document = NewDocument();
    auto root = document->AppendElement(u"root");

    // Neither a prefix in the name nor a request for a generated one: the new element declares
    // urn:u as its default namespace.
    auto unprefixed = root->AppendElementNS(u"a", u"urn:u");
    EXPECT_EQ(unprefixed->QualifiedName(), u"a");
    EXPECT_EQ(unprefixed->NamespaceName(), u"urn:u");
    EXPECT_EQ(unprefixed->AttributeValueNS(u"xmlns", XmlnsNamespaceURI), Variant(u"urn:u"));

    // The last argument asks for a generated prefix. NS1 is the first one in this document, and
    // its declaration is placed on the new element itself.
    auto generated = root->AppendElementNS(u"b", u"urn:g", true);
    EXPECT_EQ(generated->QualifiedName(), u"NS1:b");
    EXPECT_EQ(generated->NamespaceName(), u"urn:g");
    EXPECT_EQ(generated->ResolveNamespace(u"NS1"), u"urn:g");
    EXPECT_EQ(generated->LookupNamespaceDeclaration(u"urn:g")->LocalPart(), u"NS1");

    // Below a declaration the declared prefix is used and nothing is declared again.
    auto below = generated->AppendElementNS(u"c", u"URN:G", true);
    // "URN:G" matches the declared "urn:g" because the lookup ignores ASCII case. The attribute
    // count of 0 shows that no second declaration was written.
    EXPECT_EQ(below->QualifiedName(), u"NS1:c");
    EXPECT_EQ(below->AttributeList()->Count(), 0);

    // A prefix given in the name is kept and gets declared for the namespace.
    auto explicitPrefix = root->AppendElementNS(u"e:d", u"urn:e");
    EXPECT_EQ(explicitPrefix->QualifiedName(), u"e:d");
    EXPECT_EQ(explicitPrefix->ResolveNamespace(u"e"), u"urn:e");

    // Without this option the element is still created, but no xmlns attribute is added to it.
    document->SetOptions(document->Options().Without(doNamespaceDecl));
    auto undeclared = root->AppendElementNS(u"f", u"urn:f");
    EXPECT_EQ(undeclared->AttributeList()->Count(), 0);
}

// The nearest declaration answers, read from the DOM as it is now: through ancestors whose
// attribute lists were never built or were dropped by a write, and again after a declaration
// nearer by comes and goes.
TEST_F(NodeTest, NamespaceDeclarationFollowsTheDeclarationsInScope)
{
    if (!DOMShowsNamespaceDeclarations())
        GTEST_SKIP() << "the DOM does not show namespace declarations as attributes";
    auto document = NewDocument(u"<root xmlns:a=\"urn:x\" k=\"1\"><middle m=\"2\"><leaf/></middle></root>");
    auto middle = document->RootElement()->ChildList()->At(0);
    auto leaf = middle->ChildList()->At(0);
    // Asks the leaf afresh on each call, so each answer reflects the declarations at that moment.
    // The lookup returns null when no declaration matches; "(none)" stands for that in the
    // comparisons.
    auto prefixOf = [&](const char16_t* namespaceURI) {
        auto declaration = leaf->LookupNamespaceDeclaration(namespaceURI);
        return declaration ? declaration->LocalPart() : WideString(u"(none)");
    };
    EXPECT_EQ(prefixOf(u"urn:x"), u"a");
    EXPECT_EQ(prefixOf(u"URN:X"), u"a");
    EXPECT_EQ(prefixOf(u"urn:y"), u"(none)");
    // An unrelated write drops the attribute list of middle just before the nearer declaration is
    // added, so the lookup cannot lean on a list built earlier.
    middle->SetAttributeValue(u"m", Variant(u"3"));
    middle->AddNamespaceDeclaration(u"b", u"urn:x");
    // Both a and b are bound to urn:x now; b wins because middle is closer to the leaf than root
    // is.
    EXPECT_EQ(prefixOf(u"urn:x"), u"b");
    EXPECT_EQ(leaf->AppendElementNS(u"c", u"urn:x")->QualifiedName(), u"b:c");
    // A declaration is an attribute in the xmlns namespace, so a Null write removes it. The lookup
    // then falls back to a on the root.
    middle->SetAttributeValueNS(u"xmlns:b", XmlnsNamespaceURI, Variant());
    EXPECT_EQ(prefixOf(u"urn:x"), u"a");
    EXPECT_EQ(leaf->AppendElementNS(u"d", u"urn:x")->QualifiedName(), u"a:d");
}

TEST_F(NodeTest, NextPrefixSkipsBoundPrefixes)
{
    if (!DOMShowsNamespaceDeclarations())
        GTEST_SKIP() << "the DOM does not show namespace declarations as attributes";
    auto document = NewDocument(u"<root xmlns:NS1=\"urn:taken\"><child/></root>");
    auto child = document->RootElement()->ChildList()->At(0);
    // NS1 is bound on the root and is passed over. The counter moves on with each call, even
    // though nothing has bound NS2 by the time of the second one.
    EXPECT_EQ(document->NextPrefix(child), u"NS2");
    EXPECT_EQ(document->NextPrefix(child), u"NS3");
    // Reopening starts the counter again.
    document->LoadText(WideString(u"<root/>"));
    EXPECT_EQ(document->NextPrefix(document->RootElement()), u"NS1");
}

TEST_F(NodeTest, ChildClassRegistration)
{
    auto document = NewDocument(u"<root><bolt/><nut/></root>");
    auto root = document->RootElement();
    // Kept on purpose: the checks below compare this wrapper with the one made for the same DOM
    // node after the registration.
    auto oldBolt = root->ChildList()->At(0);
    EXPECT_EQ(ClassOf(oldBolt), &TXMLNodeClass);

    Internals(root)->RegisterChildNodeClass(u"bolt", &TBoltNodeClass);
    // Registering makes the child list wrap its nodes anew. A wrapper fetched earlier keeps its
    // old class and is no longer the one in the list, so callers have to fetch children again
    // after a registration.
    auto bolt = root->ChildList()->At(0);
    EXPECT_EQ(ClassOf(bolt), &TBoltNodeClass);
    EXPECT_NE(bolt, oldBolt);
    EXPECT_EQ(ClassOf(oldBolt), &TXMLNodeClass);
    EXPECT_EQ(ClassOf(root->ChildList()->At(1)), &TXMLNodeClass);

    // Registering the same tag again replaces the class; none removes the entry.
    Internals(root)->RegisterChildNodeClass(u"bolt", &TPartNodeClass);
    EXPECT_EQ(Internals(root)->ChildClassTable().size(), 1u);
    EXPECT_EQ(ClassOf(root->ChildList()->At(0)), &TPartNodeClass);
    Internals(root)->RegisterChildNodeClass(u"bolt", nullptr);
    EXPECT_TRUE(Internals(root)->ChildClassTable().empty());

    // New children are wrapped with the registered class too.
    Internals(root)->RegisterChildNodes({ u"nut", u"bolt" }, { &TPartNodeClass, &TBoltNodeClass });
    EXPECT_EQ(ClassOf(root->AppendElement(u"bolt")), &TBoltNodeClass);
    EXPECT_EQ(ClassOf(root->ChildList()->At(1)), &TPartNodeClass);

    // The class passed here wins over TPartNodeClass, which is registered for nut.
    auto typed = Internals(root)->AppendTypedElement(u"nut", u"", &TAssemblyNodeClass, -1);
    EXPECT_EQ(ClassOf(typed), &TAssemblyNodeClass);
    // This bolt gets its class from the table that TAssemblyNode filled in AfterCreate, as the new
    // parent is the typed node and not root.
    EXPECT_EQ(ClassOf(typed->AppendElement(u"bolt")), &TBoltNodeClass);
}

TEST_F(NodeTest, MismatchedRegistrationRegistersNothing)
{
    auto document = NewDocument(u"<root/>");
    auto root = Internals(document->RootElement());
    // Three tags meet two classes. The sizes are compared before anything is stored, so not even
    // the pairs that would fit are registered.
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { root->RegisterChildNodes({ u"a", u"b", u"c" }, { &TPartNodeClass, &TBoltNodeClass }); }),
        u"Mismatched paramaters to RegisterChildNodes");
    EXPECT_TRUE(root->ChildClassTable().empty());
}

TEST_F(NodeTest, ReadOnlyNodesRefuseEveryChange)
{
    auto document = NewDocument(u"<root a=\"1\">text</root>");
    auto root = document->RootElement();
    root->SetIsReadOnly(true);
    RecordChanges(document);
    // Eight routes to a change: through the node's own setters, through a new child and through
    // its two lists. The lists must refuse too, since they change the same DOM node.
    const std::function<void()> changes[] = {
        [&] { root->SetAttributeValue(u"a", Variant(u"2")); },
        [&] { root->SetAttributeValue(u"a", Variant()); },
        [&] { root->SetAttributeValueNS(u"b", u"urn:b", Variant(u"2")); },
        [&] { root->SetElementText(u"other"); },
        [&] { root->SetValue(Variant(u"other")); },
        [&] { root->AppendElement(u"child"); },
        [&] { root->ChildList()->RemoveAll(); },
        [&] { root->AttributeList()->Detach(root->AttributeList()->At(0)); },
    };
    for (auto& change : changes)
        EXPECT_EQ(MessageOf<EXMLDocError>(change), u"Node is readonly");
    // Each change was announced before it was refused, and none was carried out.
    EXPECT_EQ(reports.size(), std::size(changes));
    EXPECT_TRUE(std::all_of(reports.begin(), reports.end(), [](auto& r) { return r.before; }));
    EXPECT_EQ(root->AttributeValue(u"a"), Variant(u"1"));
    EXPECT_EQ(root->ElementText(), u"text");
    EXPECT_FALSE(Internals(root)->ChildElementExists(u"child"));
}

TEST_F(NodeTest, HostedNodesShareTheHostsListsAndClasses)
{
    auto document = NewDocument(u"<root><bolt/></root>");
    auto root = document->RootElement();
    NodeCreation creation;
    // No DOM node is given; the hosted node takes it from its host.
    creation.host = NodeObject(root);
    auto hosted = CreateNodeObject(&TPartNodeClass, creation);
    NodeCreation second;
    // Hosting on a node that is itself hosted does not build a chain: alsoHosted ends up with root
    // as its host.
    second.host = hosted.get();
    auto alsoHosted = CreateNodeObject(&TBoltNodeClass, second);

    EXPECT_EQ(hosted->HostNode(), NodeObject(root));
    EXPECT_EQ(alsoHosted->HostNode(), NodeObject(root));
    EXPECT_EQ(hosted->UnderlyingNode(), root->UnderlyingNode());
    EXPECT_EQ(hosted->ChildList(), root->ChildList());
    EXPECT_EQ(hosted->AttributeList(), root->AttributeList());
    EXPECT_EQ(hosted->Parent(), root->Parent());

    // The entry goes into the host's table, so root hands out bolts of the new class as well, and
    // their parent is root, not the hosted node.
    hosted->RegisterChildNodeClass(u"bolt", &TBoltNodeClass);
    EXPECT_EQ(Internals(root)->ChildClassTable().size(), 1u);
    EXPECT_EQ(ClassOf(hosted->ChildList()->At(0)), &TBoltNodeClass);
    EXPECT_EQ(hosted->ChildList()->At(0)->Parent(), root);

    auto* rootInternals = NodeObject(root);
    // Both hosted nodes would fit, as TBoltNode derives from TPartNode; the one hosted first
    // answers.
    EXPECT_EQ(rootInternals->HostedNodeOfClass(&TPartNodeClass), hosted);
    EXPECT_EQ(rootInternals->HostedNodeOfClass(&TBoltNodeClass), alsoHosted);
    EXPECT_EQ(rootInternals->HostedNodeOfClass(&TAssemblyNodeClass), nullptr);
    // The host does not keep hosted nodes alive. Once this reference is gone, the search for
    // TPartNodeClass goes on to alsoHosted, which matches through its base class.
    hosted = nullptr;
    EXPECT_EQ(rootInternals->HostedNodeOfClass(&TPartNodeClass), alsoHosted);
}

TEST_F(NodeTest, HostedNodesHearTheHostsListReports)
{
    auto document = NewDocument(u"<root a=\"1\"/>");
    auto root = document->RootElement();
    NodeCreation creation;
    creation.host = NodeObject(root);
    auto hosted = CreateNodeObject(&TXMLNodeClass, creation);
    std::vector<std::pair<TNodeListOperation, bool>> heard;
    // The handler is called twice for each operation, and the flag tells the call before the
    // change from the one after it.
    hosted->SetHostChildListHandler([&](TNodeListOperation operation, Ref<IXMLNode>&, bool before, const Variant&) {
        heard.emplace_back(operation, before);
    });
    int attributeReports = 0;
    hosted->SetHostAttributeListHandler([&](TNodeListOperation, Ref<IXMLNode>&, bool, const Variant&) { ++attributeReports; });

    auto child = root->AppendElement(u"child");
    root->ChildList()->Detach(child);
    // Only the attribute handler hears this, once before and once after; the child handler stays
    // at its four entries.
    root->AttributeList()->Append(document->NewNode(u"b", TNodeKind::Attribute));
    const std::vector<std::pair<TNodeListOperation, bool>> expected {
        { nloInsert, true }, { nloInsert, false }, { nloRemove, true }, { nloRemove, false },
    };
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(attributeReports, 2);
    EXPECT_TRUE(root->AttributeExists(u"b"));
}

TEST_F(NodeTest, DuplicateKeepsTheClassWithoutParent)
{
    auto document = NewDocument(u"<root><bolt size=\"3\"><thread/></bolt></root>");
    auto root = document->RootElement();
    Internals(root)->RegisterChildNodeClass(u"bolt", &TBoltNodeClass);
    auto bolt = root->ChildList()->At(0);
    // A copy has no parent but still belongs to the document, so it can be appended later. The
    // flag decides whether the children are copied.
    auto deep = bolt->Duplicate(true);
    auto shallow = bolt->Duplicate(false);
    EXPECT_EQ(ClassOf(deep), &TBoltNodeClass);
    EXPECT_EQ(deep->Parent(), nullptr);
    EXPECT_EQ(deep->Document(), Ref<IXMLDocument>(document.get()));
    EXPECT_EQ(deep->ChildList()->Count(), 1);
    EXPECT_FALSE(shallow->HasChildren());
    root->ChildList()->Append(deep);
    EXPECT_EQ(deep->Parent(), root);
    // The original bolt and the deep copy; the shallow copy was never inserted.
    EXPECT_EQ(root->ChildList()->Count(), 2);
}

TEST_F(NodeTest, DepthAndChildElementExists)
{
    auto document = NewDocument(u"<root xmlns=\"urn:r\"><a><b/></a><x:c xmlns:x=\"urn:x\"/></root>");
    auto root = document->RootElement();
    auto a = root->ChildList()->At(0);
    // Depth counts the steps down from the document node: root is 1, a is 2 and b is 3.
    EXPECT_EQ(Internals(document->DocNode())->Depth(), 0);
    EXPECT_EQ(Internals(root)->Depth(), 1);
    EXPECT_EQ(Internals(a->ChildList()->At(0))->Depth(), 3);
    EXPECT_TRUE(Internals(root)->ChildElementExists(u"a"));
    // Only direct children count, and b is a grandchild.
    EXPECT_FALSE(Internals(root)->ChildElementExists(u"b"));
    // c lies in urn:x, while a shares urn:r with root. It is found only when its namespace is
    // given, and then with or without its prefix.
    EXPECT_FALSE(Internals(root)->ChildElementExists(u"c"));
    EXPECT_TRUE(Internals(root)->ChildElementExistsNS(u"c", u"urn:x"));
    EXPECT_TRUE(Internals(root)->ChildElementExistsNS(u"x:c", u"urn:x"));
}

TEST_F(NodeTest, MergeTextNodesRebuildsTheChildList)
{
    if (!DOMNormalizesElements())
        GTEST_SKIP() << "the DOM does not normalise elements";
    auto document = NewDocument(u"<root/>");
    auto root = document->RootElement();
    // Two text nodes appended in a row stay separate children until they are merged. ElementText
    // accepts only a single text node, so it works here only after the merge.
    root->ChildList()->Append(document->NewNode(u"a", TNodeKind::Text));
    root->ChildList()->Append(document->NewNode(u"b", TNodeKind::Text));
    EXPECT_EQ(root->ChildList()->Count(), 2);
    root->MergeTextNodes();
    EXPECT_EQ(root->ChildList()->Count(), 1);
    EXPECT_EQ(root->ElementText(), u"ab");
}

TEST_F(NodeTest, ConstructionNeedsADOMNode)
{
    // With neither a DOM node nor a host in the creation data there is nothing to wrap, and
    // creation throws.
    EXPECT_EQ(MessageOf<EXMLDocError>([] { CreateNodeObject(&TXMLNodeClass, {}); }), u"IDOMNode required");
}

TEST_F(NodeTest, KindsAndTheirNames)
{
    auto document = NewDocument(u"<?xml version=\"1.0\"?><!--c--><root a=\"1\">t<![CDATA[d]]><?pi data?></root>");
    auto root = document->RootElement();
    EXPECT_EQ(document->DocNode()->Kind(), TNodeKind::Document);
    EXPECT_EQ(root->AttributeList()->At(0)->Kind(), TNodeKind::Attribute);
    std::vector<WideString> names;
    for (int i = 0; i < root->ChildList()->Count(); ++i)
        names.push_back(NodeKindName(root->ChildList()->At(i)->Kind()));
    // Text, CDATA section and processing instruction remain three children in document order;
    // adjoining text and CDATA are not joined.
    EXPECT_EQ(names, (std::vector<WideString> { u"Text", u"CDATASection", u"ProcessingInstr" }));
    // The markup above yields neither of these two kinds, so their names are asked for directly.
    EXPECT_EQ(WideString(NodeKindName(TNodeKind::EntityRef)), u"EntityRef");
    EXPECT_EQ(WideString(NodeKindName(TNodeKind::DocumentFragment)), u"DocumentFragment");
}

} // namespace
} // namespace xsdmill::test
