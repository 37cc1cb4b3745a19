#include "XMLTestSupport.h"

#include <functional>
#include <memory>

namespace xsdmill::test {
namespace {

// Node objects held from outside while their documents go, in both orders. The sanitizer
// build turns any use after free or leak here into a failure.
class LifetimeTest : public XMLLayerTest {
protected:
    // A document that sets `closed` when it closes, which it does when it is destroyed.
    Ref<TXMLDocument> Watched(const WideString& text, bool& closed, DocumentOwner* owner = nullptr)
    {
        auto document = TXMLDocument::Create({}, owner);
        document->LoadText(text);
        document->SetAfterClose([&closed](TXMLDocument*) { closed = true; });
        return document;
    }
};

TEST_F(LifetimeTest, OutsideReferencesToTheDocumentElementKeepTheDocument)
{
    bool closed = false;
    auto document = Watched(u"<root><a/></root>", closed);
    auto root = document->RootElement();
    auto again = root;
    document = nullptr;
    EXPECT_FALSE(closed);
    ASSERT_TRUE(root->Document());
    EXPECT_TRUE(root->Document()->Active());
    EXPECT_EQ(root->Document()->RootElement(), root);
    again = nullptr;
    EXPECT_FALSE(closed);
    root = nullptr;
    EXPECT_TRUE(closed);
}

TEST_F(LifetimeTest, TheDocumentNodesListDoesNotKeepTheDocument)
{
    bool closed = false;
    auto document = Watched(u"<root/>", closed);
    document->RootElement();
    document = nullptr;
    EXPECT_TRUE(closed);
}

TEST_F(LifetimeTest, NodesOutliveTheirDocument)
{
    bool closed = false;
    auto document = Watched(u"<root><a x=\"1\"><b/></a></root>", closed);
    auto a = document->RootElement()->ChildList()->At(0);
    auto b = a->ChildList()->At(0);
    auto attribute = a->AttributeList()->At(0);
    auto list = a->ChildList();
    document = nullptr;
    EXPECT_TRUE(closed);

    EXPECT_EQ(a->Document(), nullptr);
    EXPECT_EQ(b->Document(), nullptr);
    EXPECT_EQ(attribute->Document(), nullptr);
    // The parent of `a` was released with the document; `b` still has `a`.
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(b->QualifiedName(), u"b");
    EXPECT_EQ(attribute->Value(), Variant(u"1"));
    a->SetAttributeValue(u"y", Variant(u"2"));
    EXPECT_EQ(a->AttributeValue(u"y"), Variant(u"2"));
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->At(0), b);
    a->RefreshFromDom();
    EXPECT_EQ(a->ChildList()->At(0)->QualifiedName(), u"b");
}

TEST_F(LifetimeTest, NodesReleasedBeforeTheirDocument)
{
    bool closed = false;
    auto document = Watched(u"<root><a><b/></a></root>", closed);
    auto b = document->RootElement()->ChildList()->At(0)->ChildList()->At(0);
    auto root = document->RootElement();
    b = nullptr;
    root = nullptr;
    EXPECT_FALSE(closed);
    document = nullptr;
    EXPECT_TRUE(closed);
}

TEST_F(LifetimeTest, HostedCollectionsOutliveTheirHost)
{
    bool closed = false;
    auto document = Watched(u"<root><item/><item/></root>", closed);
    auto collection = Query<IXMLNodeInternals>(document->RootElement())
                          ->CreateHostedCollection(&TXMLNodeCollectionClass, InterfaceIdOf<IXMLNode>(), u"item", {});
    EXPECT_EQ(collection->ItemCount(), 2);
    auto item = collection->ItemAt(0);
    document = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_EQ(Query<IXMLNodeInternals>(collection)->HostNode(), nullptr);
    // The item's collection is still alive; without its host it views the element itself.
    EXPECT_EQ(item->OwningCollection(), collection);
    EXPECT_EQ(collection->ItemCount(), 2);
    collection = nullptr;
    EXPECT_EQ(item->OwningCollection(), nullptr);
}

TEST_F(LifetimeTest, HostAndHostedNodesGoInEitherOrder)
{
    for (bool hostFirst : { true, false }) {
        auto document = NewDocument(u"<root/>");
        auto root = document->RootElement();
        NodeCreation creation;
        creation.host = NodeObject(root);
        auto hosted = CreateNodeObject(&TXMLNodeClass, creation);
        document = nullptr;
        if (hostFirst) {
            root = nullptr;
            EXPECT_EQ(hosted->HostNode(), nullptr);
            hosted = nullptr;
        } else {
            hosted = nullptr;
            EXPECT_EQ(NodeObject(root)->HostedNodeOfClass(&TXMLNodeClass), nullptr);
            root = nullptr;
        }
    }
}

TEST_F(LifetimeTest, OwnedDocumentsLiveAsLongAsTheirOwner)
{
    bool closed = false;
    auto owner = std::make_unique<DocumentOwner>();
    auto document = Watched(u"<root><a/></root>", closed, owner.get());
    TXMLDocument* raw = document.get();
    EXPECT_TRUE(raw->HasOwner());
    document = nullptr;
    EXPECT_FALSE(closed);
    EXPECT_TRUE(raw->Active());
    owner = nullptr;
    EXPECT_TRUE(closed);
}

TEST_F(LifetimeTest, OwnerGoingDetachesNodesHeldFromOutside)
{
    bool closed = false;
    auto owner = std::make_unique<DocumentOwner>();
    auto document = Watched(u"<root><a/></root>", closed, owner.get());
    auto root = document->RootElement();
    auto heldRoot = root;
    auto a = root->ChildList()->At(0);
    owner = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_EQ(a->Document(), nullptr);
    EXPECT_EQ(root->Document(), nullptr);
    // A document still referenced stays usable, closed, until its last reference goes.
    EXPECT_FALSE(document->Active());
    document->LoadText(WideString(u"<again/>"));
    EXPECT_EQ(document->RootElement()->QualifiedName(), u"again");
    document = nullptr;
    heldRoot = nullptr;
    EXPECT_EQ(a->Parent(), root);
}

TEST_F(LifetimeTest, ADocumentElementMovedToAnotherDocument)
{
    bool firstClosed = false;
    bool secondClosed = false;
    auto first = Watched(u"<first/>", firstClosed);
    auto second = Watched(u"<second/>", secondClosed);
    auto moved = first->RootElement();
    second->RootElement()->ChildList()->Append(moved);
    EXPECT_EQ(moved->Document(), Ref<IXMLDocument>(second.get()));
    first = nullptr;
    EXPECT_TRUE(firstClosed);
    EXPECT_EQ(moved->Document(), Ref<IXMLDocument>(second.get()));
    // It was made as a document element, so it holds the document it now belongs to.
    second = nullptr;
    EXPECT_FALSE(secondClosed);
    EXPECT_EQ(moved->Parent()->QualifiedName(), u"second");
    moved = nullptr;
    EXPECT_TRUE(secondClosed);
}

TEST_F(LifetimeTest, ReloadAndDropNodeCacheReleaseOldNodes)
{
    bool closed = false;
    auto document = Watched(u"<root><a/></root>", closed);
    auto a = document->RootElement()->ChildList()->At(0);
    document->DropNodeCache();
    document->LoadText(WideString(u"<other/>"));
    EXPECT_EQ(a->QualifiedName(), u"a");
    EXPECT_EQ(a->Document(), Ref<IXMLDocument>(document.get()));
    document = nullptr;
    EXPECT_TRUE(closed);
}

TEST_F(LifetimeTest, ChildrenAndListsOutliveTheListTheyCameFrom)
{
    // A child held from outside when its parent lets its list go still has its parent.
    bool closed = false;
    auto document = Watched(u"<root><a><b/></a></root>", closed);
    auto a = document->RootElement()->ChildList()->At(0);
    auto b = a->ChildList()->At(0);
    a->RefreshFromDom();
    a = nullptr;
    document = nullptr;
    EXPECT_TRUE(closed);
    ASSERT_TRUE(b->Parent());
    EXPECT_EQ(b->Parent()->QualifiedName(), u"a");
    EXPECT_EQ(b->Parent()->ChildList()->At(0)->QualifiedName(), u"b");
    b = nullptr;

    // A list held from outside when its owner lets it go still reports to its owner.
    document = Watched(u"<root><a><b/></a></root>", closed);
    a = document->RootElement()->ChildList()->At(0);
    auto list = a->ChildList();
    a->RefreshFromDom();
    a = nullptr;
    document = nullptr;
    list->Append(list->At(0)->Duplicate(false));
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->At(1)->Parent(), list->At(0)->Parent());
    EXPECT_EQ(list->At(0)->Parent()->ChildList()->Count(), 2);
}

TEST_F(LifetimeTest, EmptyListsOfPlainNodes)
{
    auto document = NewDocument(u"<root><e/></root>");
    auto e = document->RootElement()->ChildList()->At(0);
    // An empty list answered before the first child arrives becomes the list of the node.
    auto children = e->ChildList();
    auto attributes = e->AttributeList();
    auto c = e->AppendElement(u"c");
    EXPECT_EQ(e->ChildList()->At(0), c);
    EXPECT_EQ(children->At(0), c);
    children->Append(document->NewElement(u"d"));
    EXPECT_EQ(e->ChildList()->Count(), 2);
    attributes->Append(document->NewNode(u"x", TNodeKind::Attribute));
    EXPECT_EQ(e->AttributeList()->Count(), 1);
    EXPECT_EQ(e->AttributeValue(u"x"), Variant(u""));

    // One the DOM has moved past is not answered again.
    auto f = e->AppendElement(u"f");
    auto stale = f->ChildList();
    EXPECT_EQ(f->ElementText(), u"");
    EXPECT_EQ(f->ChildList()->Count(), 1);
    EXPECT_EQ(stale->Count(), 0);

    // One that outlives its node still reports to it.
    auto text = document->NewNode(u"t", TNodeKind::Text);
    auto textAttributes = text->AttributeList();
    auto textChildren = text->ChildList();
    text = nullptr;
    EXPECT_EQ(textChildren->Count(), 0);
    EXPECT_EQ(MessageOf([&] { textAttributes->Append(document->NewNode(u"y", TNodeKind::Attribute)); }),
        XMLMessages::AttributesNotSupported);
    EXPECT_EQ(textAttributes->Count(), 0);
}

TEST_F(LifetimeTest, ListsNobodyHoldsAreDroppedAndBuiltAgain)
{
    auto document = NewDocument(u"<root><a x=\"1\"><b>t</b></a><c/></root>");
    auto root = document->RootElement();
    // A grandchild held from outside keeps the lists it came from, and so its parent.
    auto b = root->ChildList()->At(0)->ChildList()->At(0);
    ASSERT_TRUE(b->Parent());
    EXPECT_EQ(b->Parent()->ChildList()->At(0), b);
    EXPECT_EQ(root->ChildList()->At(0), b->Parent());
    b = nullptr;
    // Let go, the lists are built again from the DOM, changes made through them included.
    root->ChildList()->At(0)->AppendElement(u"d")->SetElementText(u"e");
    root->ChildList()->At(0)->AttributeList()->At(0)->SetValue(Variant(u"2"));
    auto a = root->ChildList()->At(0);
    EXPECT_EQ(a->AttributeValue(u"x"), Variant(u"2"));
    ASSERT_EQ(a->ChildList()->Count(), 2);
    EXPECT_EQ(a->ChildList()->At(0)->Value(), Variant(u"t"));
    EXPECT_EQ(a->ChildList()->At(1)->ChildList()->At(0)->Value(), Variant(u"e"));
    // A node that carries something of its own is kept with the lists it is in.
    a->ChildList()->At(1)->SetIsReadOnly(true);
    a = nullptr;
    EXPECT_TRUE(root->ChildList()->At(0)->ChildList()->At(1)->IsReadOnly());
    EXPECT_FALSE(root->ChildList()->At(0)->ChildList()->At(0)->IsReadOnly());
    // Lists dropped under a walk that holds only the nodes it is in.
    std::function<int(IXMLNode*)> walk = [&](IXMLNode* node) {
        int count = 1 + node->AttributeList()->Count();
        auto children = node->ChildList();
        for (int i = 0; i < children->Count(); ++i)
            count += walk(children->At(i));
        return count;
    };
    EXPECT_EQ(walk(document->DocNode()), 9);
    EXPECT_EQ(walk(document->DocNode()), 9);
    root = nullptr;
    document = nullptr;
}

TEST_F(LifetimeTest, ChildNodesMadeForAParentThatGoes)
{
    auto document = NewDocument(u"<root><a/></root>");
    auto root = document->RootElement();
    auto internals = Query<IXMLNodeInternals>(root);
    auto made = internals->NewChildNode(root->ChildList()->At(0)->UnderlyingNode());
    internals = nullptr;
    root = nullptr;
    document = nullptr;
    ASSERT_TRUE(made->Parent());
    EXPECT_EQ(made->Parent()->QualifiedName(), u"root");
}

} // namespace
} // namespace xsdmill::test
