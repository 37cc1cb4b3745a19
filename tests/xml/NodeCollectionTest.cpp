/*
 * Exercises collections that view some children of an element: those with the item tag whose node
 * objects support the item interface. Tests load a document through Root, which also registers the
 * node classes, put a collection on an element, and read its items back in order by their "n"
 * attribute. What they compare is the collection, its host's child list and at times the DOM
 * beneath, after changes made through either side. Much turns on whether the collection's item
 * list is the child list itself or a separate one, which it becomes once a child that is not an
 * item stands among the children.
 */
#include "XMLTestSupport.h"

namespace xsdmill::test {
namespace {

// Items of the tests support an interface of their own, so that the interface test matters.
class IPart : public virtual IXMLNode { };
// Adds nothing to TXMLNode but the IPart interface, so a node passes a filter on IPart only when
// it was built as this class. Children without a registered class fail that filter even with the
// right tag.
class TPart : public TXMLNode, public IPart {
public:
    using TXMLNode::TXMLNode;
};
// What the tests register for a tag: it names TXMLNodeClass and gives Construct<TPart> as the way
// to build the object.
const NodeClass TPartClass { "TPart", &TXMLNodeClass, &NodeClass::Construct<TPart> };

// Shares the steps that the tests repeat. Root has to run first, since it sets the document and
// yields the host that Collection needs.
class NodeCollectionTest : public XMLLayerTest {
protected:
    // A root whose "part" and "tool" children are TPart objects.
    Ref<IXMLNode> Root(const WideString& text)
    {
        document = NewDocument(text);
        auto root = document->RootElement();
        // Names and classes pair up by position, so both tags get TPart. Children of other names,
        // such as "x" or "other", keep the default class and are never items of an IPart
        // collection.
        Query<IXMLNodeInternals>(root)->RegisterChildNodes({ u"part", u"tool" }, { &TPartClass, &TPartClass });
        return root;
    }
    Ref<IXMLNodeCollection> Collection(IXMLNode* host, const WideString& tag)
    {
        // Asks for IPart rather than IXMLNode, so a child counts only with both the tag and a
        // TPart object behind it. The host may be any node that answers IXMLNodeInternals.
        return Query<IXMLNodeInternals>(host)->CreateHostedCollection(&TXMLNodeCollectionClass, InterfaceIdOf<IPart>(), tag, {});
    }
    // Identifies items by attribute text rather than by node object, so the same expectation holds
    // before and after a rebuild that may replace the objects. A new item therefore gets its "n"
    // right after it is inserted.
    static std::vector<WideString> Items(IXMLNodeCollection* collection)
    {
        std::vector<WideString> names;
        for (int i = 0; i < collection->ItemCount(); ++i)
            names.push_back(collection->ItemAt(i)->AttributeValue(u"n").AsText());
        return names;
    }
    // InsertNewItem and ItemList are called on the class, not through the interface. The pointer
    // owns nothing, so the collection's reference has to outlive its use.
    static TXMLNodeCollection* Object(IXMLNodeCollection* collection) { return dynamic_cast<TXMLNodeCollection*>(collection); }

    // Replaced on each call of Root, as in the loop over cases below. Tests reach it for options
    // and for the change handler.
    Ref<TXMLDocument> document;
};

TEST_F(NodeCollectionTest, UsesTheChildListUntilAChildIsNotAnItem)
{
    auto root = Root(u"<root><part n=\"1\"/><part n=\"2\"/></root>");
    auto parts = Collection(root, u"part");
    EXPECT_EQ(parts->ItemCount(), 2);
    // Both children are parts, so no second list is needed: the collection hands out the very
    // object that the host does.
    EXPECT_EQ(Object(parts)->ItemList(), root->ChildList());
    EXPECT_EQ(root->ChildList()->At(0)->OwningCollection(), parts);

    root->AppendElement(u"other");
    // "other" is no item, so one list can't serve both any longer. The collection moves to a list
    // of its own with two entries, while the child list has three.
    EXPECT_NE(Object(parts)->ItemList(), root->ChildList());
    EXPECT_EQ(parts->ItemCount(), 2);
    EXPECT_EQ(root->ChildList()->Count(), 3);
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"1", u"2" }));
}

TEST_F(NodeCollectionTest, ItemsFollowInsertionsIntoTheChildList)
{
    auto root = Root(u"<root><x/><part n=\"1\"/><x/><part n=\"2\"/></root>");
    auto parts = Collection(root, u"part");
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"1", u"2" }));

    Object(parts)->InsertNewItem(0)->SetAttributeValue(u"n", Variant(u"first"));
    Object(parts)->InsertNewItem(-1)->SetAttributeValue(u"n", Variant(u"last"));
    // Here the index counts children, not items. Four children plus two new items make six, and
    // index 3 falls between parts 1 and 2 whichever side of the leading x the item "first" went
    // to.
    auto middle = root->AppendElement(u"part", 3);
    middle->SetAttributeValue(u"n", Variant(u"middle"));
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"first", u"1", u"middle", u"2", u"last" }));
    EXPECT_EQ(middle->OwningCollection(), parts);

    // The item list is rebuilt from the DOM when the child list is.
    root->RefreshFromDom();
    // The same order after the rebuild shows that the insertions had reached the DOM at matching
    // places, attributes included.
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"first", u"1", u"middle", u"2", u"last" }));
}

TEST_F(NodeCollectionTest, RemovingItems)
{
    auto root = Root(u"<root><part n=\"1\"/><x/><part n=\"2\"/><part n=\"3\"/></root>");
    auto parts = Collection(root, u"part");
    // The argument and the answer are item positions. Item 1 is the part with n="2", which stands
    // at child position 2 behind the x; the x stays, so four children become three.
    EXPECT_EQ(parts->RemoveItemAt(1), 1);
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"1", u"3" }));
    EXPECT_EQ(root->ChildList()->Count(), 3);

    // A node that is not an item answers -1 but still leaves the child list.
    auto x = root->ChildList()->At(1);
    EXPECT_EQ(parts->RemoveItem(x), -1);
    EXPECT_EQ(root->ChildList()->Count(), 2);

    // Takes parts 1 and 3 out of the host as well. The x has already gone, so the root ends up
    // with no children at all.
    parts->ClearItems();
    EXPECT_EQ(parts->ItemCount(), 0);
    EXPECT_FALSE(root->HasChildren());
    EXPECT_EQ(MessageOf([&] { parts->ItemAt(0); }), u"List index out of bounds (0)");
}

TEST_F(NodeCollectionTest, TwoCollectionsOnOneElementFollowEveryChange)
{
    // The two collections never share an item, and each has to skip what the other one adds.
    auto root = Root(u"<root><part n=\"p1\"/><tool n=\"t1\"/></root>");
    auto parts = Collection(root, u"part");
    auto tools = Collection(root, u"tool");
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"p1" }));
    EXPECT_EQ(Items(tools), (std::vector<WideString> { u"t1" }));

    Object(parts)->InsertNewItem(-1)->SetAttributeValue(u"n", Variant(u"p2"));
    Object(tools)->InsertNewItem(0)->SetAttributeValue(u"n", Variant(u"t0"));
    root->AppendElement(u"tool")->SetAttributeValue(u"n", Variant(u"t2"));
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"p1", u"p2" }));
    EXPECT_EQ(Items(tools), (std::vector<WideString> { u"t0", u"t1", u"t2" }));

    // Two ways out are tried: t1 leaves through the child list, p1 through its own collection. Of
    // the five children p2, t0 and t2 remain.
    root->ChildList()->Detach(tools->ItemAt(1));
    parts->RemoveItemAt(0);
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"p2" }));
    EXPECT_EQ(Items(tools), (std::vector<WideString> { u"t0", u"t2" }));
    EXPECT_EQ(root->ChildList()->Count(), 3);

    // A new class registration drops the child list; both views follow the rebuilt one.
    Query<IXMLNodeInternals>(root)->RegisterChildNodeClass(u"tool", nullptr);
    // With no class registered the rebuilt tools are no longer TPart objects and fail the IPart
    // filter, though their tag still matches. The parts keep their class and stay.
    EXPECT_EQ(tools->ItemCount(), 0);
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"p2" }));
}

// Elements made in a namespace are told of by the names they were made with; a collection
// skips those of other names unless its item list is the child list.
TEST_F(NodeCollectionTest, CollectionsOfOtherNamesFollowNewItemsInANamespace)
{
    struct Case {
        // XML placed inside the root. The tags are registered without a prefix, yet r:part and
        // r:tool have to match them.
        const char16_t* children;
        const char16_t* insertedBy;
        std::vector<WideString> parts;
        std::vector<WideString> tools;
        // Expected once the item is in: whether ItemList answers the same object as the host's
        // ChildList, not merely equal contents.
        bool partsViewChildList;
        bool toolsViewChildList;
    };
    // In the last row the tools start out separate, because the existing part is not theirs, and
    // the new tool then separates the parts too, so neither flag holds.
    const Case cases[] = {
        // Both view the empty child list; a new tool makes the parts' item list separate.
        { u"", u"tool", {}, { u"new" }, false, true },
        { u"", u"part", { u"new" }, {}, true, false },
        // Both separate already: only the tools take the new tool, at the end.
        { u"<r:x/><r:tool n=\"t\"/><r:part n=\"p\"/>", u"tool", { u"p" }, { u"t", u"new" }, false, false },
        // The parts view the child list; a new part keeps it so, a new tool does not.
        { u"<r:part n=\"p\"/>", u"part", { u"p", u"new" }, {}, true, false },
        { u"<r:part n=\"p\"/>", u"tool", { u"p" }, { u"new" }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromWide(WideString(c.children) + u" + " + c.insertedBy));
        auto root = Root(u"<r:root xmlns:r=\"urn:r\">" + WideString(c.children) + u"</r:root>");
        auto parts = Collection(root, u"part");
        auto tools = Collection(root, u"tool");
        auto inserting = WideStringView(c.insertedBy) == u"part" ? parts : tools;
        Object(inserting)->InsertNewItem(-1)->SetAttributeValue(u"n", Variant(u"new"));
        EXPECT_EQ(Items(parts), c.parts);
        EXPECT_EQ(Items(tools), c.tools);
        EXPECT_EQ(Object(parts)->ItemList() == root->ChildList(), c.partsViewChildList);
        EXPECT_EQ(Object(tools)->ItemList() == root->ChildList(), c.toolsViewChildList);
        // The new item went in at the end, so it is the last child. Both collections heard of it,
        // but only the one that made it may own it.
        EXPECT_EQ(root->ChildList()->Back()->OwningCollection(), inserting);
    }
}

TEST_F(NodeCollectionTest, AnItemMadeWhileAnotherIsBeingMadeLeavesBothKnown)
{
    auto root = Root(u"<r:root xmlns:r=\"urn:r\"><r:x/></r:root>");
    auto parts = Collection(root, u"part");
    auto tools = Collection(root, u"tool");
    // The first insertion's report makes a tool before the part is in the list.
    bool nested = false;
    // The inner insertion reports ncChildInserted on the root too and so calls this handler again.
    // The flag is set before inserting, or the calls would nest without end.
    document->SetBeforeNodeChange([&](IXMLNode* node, TNodeChange change) {
        if (node == root.get() && change == ncChildInserted && !nested) {
            nested = true;
            Object(tools)->InsertNewItem(-1)->SetAttributeValue(u"n", Variant(u"inner"));
        }
    });
    Object(parts)->InsertNewItem(-1)->SetAttributeValue(u"n", Variant(u"outer"));
    // The handler refers to locals of this test, while the document is a member of the fixture and
    // outlives them, so it is removed here.
    document->SetBeforeNodeChange(nullptr);
    EXPECT_TRUE(nested);
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"outer" }));
    EXPECT_EQ(Items(tools), (std::vector<WideString> { u"inner" }));
    // The x, the inner tool and the outer part: neither insertion replaced or lost the other.
    EXPECT_EQ(root->ChildList()->Count(), 3);
}

TEST_F(NodeCollectionTest, ItemsMustSupportTheInterfaceAndHaveTheTag)
{
    auto root = Root(u"<root><part n=\"1\"/><bolt n=\"2\"/></root>");
    Query<IXMLNodeInternals>(root)->RegisterChildNodeClass(u"bolt", nullptr);
    // Same element and same tag as the next collection; only the interface differs. A plain node
    // is no IPart, so this one counts 0 and the IXMLNode one counts 1.
    auto bolts = Query<IXMLNodeInternals>(root)->CreateHostedCollection(&TXMLNodeCollectionClass, InterfaceIdOf<IPart>(), u"bolt", {});
    EXPECT_EQ(bolts->ItemCount(), 0);
    auto anyBolt = Query<IXMLNodeInternals>(root)->CreateHostedCollection(&TXMLNodeCollectionClass, InterfaceIdOf<IXMLNode>(), u"bolt", {});
    EXPECT_EQ(anyBolt->ItemCount(), 1);
}

TEST_F(NodeCollectionTest, InsertNewItemNeedsAnItemTag)
{
    auto root = Root(u"<root><part/></root>");
    auto untagged = Collection(root, u"");
    // Without a tag there is no name for the new element. The refusal comes before any change, so
    // the one existing child is still alone.
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { Object(untagged)->InsertNewItem(-1); }), u"ItemTag property is not initialized");
    EXPECT_EQ(root->ChildList()->Count(), 1);
}

TEST_F(NodeCollectionTest, NewItemsTakeTheItemNamespaceAndTheHostsClasses)
{
    auto root = Root(u"<r:root xmlns:r=\"urn:r\"/>");
    Query<IXMLNodeInternals>(root)->RegisterChildNodeClass(u"part", &TPartClass);
    auto parts = Collection(root, u"part");
    // Collection passes no namespace of its own, and the answer is the host's. The new element
    // then takes the host's prefix as well, which gives r:part.
    EXPECT_EQ(Object(parts)->ItemNamespace(), u"urn:r");
    auto item = Object(parts)->InsertNewItem(-1);
    EXPECT_EQ(item->QualifiedName(), u"r:part");
    EXPECT_EQ(item->Parent(), root);
    EXPECT_EQ(parts->ItemCount(), 1);
}

TEST_F(NodeCollectionTest, ReadOnlyCollectionRefusesChangesBeforeTheDOMChanges)
{
    auto root = Root(u"<root><part n=\"1\"/></root>");
    auto parts = Collection(root, u"part");
    // Only the collection is read-only, not the root. Even so, the root's own AppendElement below
    // is refused, since it would change children that the collection views.
    parts->SetIsReadOnly(true);
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { Object(parts)->InsertNewItem(-1); }), u"Node is readonly");
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { root->AppendElement(u"x"); }), u"Node is readonly");
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { parts->RemoveItemAt(0); }), u"Node is readonly");
    EXPECT_EQ(root->ChildList()->Count(), 1);
    // Counts are compared on three levels, child list, DOM and items, so a change that was half
    // done before the refusal would show.
    EXPECT_EQ(root->UnderlyingNode()->ChildNodes()->Length(), 1);
    EXPECT_EQ(parts->ItemCount(), 1);
}

TEST_F(NodeCollectionTest, AutoIndentedItemsKeepTheFormattingOutOfTheItems)
{
    auto root = Root(u"<root/>");
    document->SetOptions(document->Options().With(doNodeAutoIndent));
    auto parts = Collection(root, u"part");
    Object(parts)->InsertNewItem(-1)->SetAttributeValue(u"n", Variant(u"1"));
    Object(parts)->InsertNewItem(-1)->SetAttributeValue(u"n", Variant(u"2"));
    EXPECT_EQ(Items(parts), (std::vector<WideString> { u"1", u"2" }));
    // The first insertion into the empty list adds four entries: break, indent, part, break. The
    // second adds indent, part and break, which makes seven, of which the collection counts two.
    EXPECT_TRUE(HasShape(root->ChildList(), { u"[\r\n]", u"[  ]", u"part", u"[\r\n]", u"[  ]", u"part", u"[\r\n]" }));
}

TEST_F(NodeCollectionTest, AReadOnlyCollectionRefusesTheFormattingOfAnInsertion)
{
    // The item list is separate, so the texts could not change it; refused all the same.
    auto root = Root(u"<root><x/><part n=\"1\"/></root>");
    document->SetOptions(document->Options().With(doNodeAutoIndent));
    auto parts = Collection(root, u"part");
    EXPECT_EQ(parts->ItemCount(), 1);
    parts->SetIsReadOnly(true);
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { root->AppendElement(u"x"); }), u"Node is readonly");
    // The x and the part only: no line break or indent slipped in ahead of the refused element.
    EXPECT_EQ(root->ChildList()->Count(), 2);
    EXPECT_EQ(root->UnderlyingNode()->ChildNodes()->Length(), 2);
}

TEST_F(NodeCollectionTest, ACollectionThatIsAnElementViewsItsOwnChildren)
{
    auto root = Root(u"<root><list><part n=\"1\"/><x/></list></root>");
    // Registers the collection class for the element itself, so "list" is a collection without
    // being hosted on another node.
    Query<IXMLNodeInternals>(root)->RegisterChildNodeClass(u"list", &TXMLNodeCollectionClass);
    auto list = Query<IXMLNodeCollection>(root->ChildList()->At(0));
    ASSERT_TRUE(list);
    auto* collection = Object(list);
    collection->SetItemInterface(InterfaceIdOf<IXMLNode>());
    collection->SetItemTag(u"part");
    // The node was built before it had a tag or an item interface. Reading the children again
    // applies both, and only then is the part told apart from the x.
    collection->RefreshFromDom();
    EXPECT_EQ(Items(list), (std::vector<WideString> { u"1" }));
    collection->InsertNewItem(0)->SetAttributeValue(u"n", Variant(u"0"));
    EXPECT_EQ(Items(list), (std::vector<WideString> { u"0", u"1" }));
    // The new part, the old one and the x. The view filters its items, but its own child list
    // still has everything.
    EXPECT_EQ(list->ChildList()->Count(), 3);
}

} // namespace
} // namespace xsdmill::test
