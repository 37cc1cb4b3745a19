/*
 * Drops references in deliberate orders and then uses what is left. Inner blocks let a document
 * variable go out of scope while a node, list, map or error object taken from it is still held,
 * and the checks after the block read through that survivor. The attribute tests apply the same
 * idea one level lower: an attribute node reads and writes its element's slot while attached, and
 * must carry its own value once it is taken off or the element goes.
 */
#include "EngineTest.h"

// These tests are about ownership: under the sanitizer build a leak, a cycle or a dangling
// pointer among them fails the run.

namespace xsdmill::testing {
namespace {

class LifetimeTest : public EngineTest { };

TEST_F(LifetimeTest, ANodeKeepsItsDocumentAlive)
{
    Ref<IDOMElement> element;
    {
        auto document = Parse(u"<r><a x=\"1\"><b/></a></r>");
        element = Query<IDOMElement>(document->DocumentElement()->FirstChild());
    }
    // The document variable is gone, yet the element still reaches its parent and its owner, so
    // one held node keeps the whole tree.
    EXPECT_EQ(element->GetAttribute(u"x"), u"1");
    EXPECT_EQ(element->ParentNode()->NodeName(), u"r");
    auto document = element->OwnerDocument();
    EXPECT_EQ(document->DocumentElement()->TagName(), u"r");
}

TEST_F(LifetimeTest, ARemovedNodeLivesWhileReferenced)
{
    auto document = Parse(u"<r><a><b/></a></r>");
    // The handle returned by RemoveChild is the only one left to "a" once it is out of the tree.
    Ref<IDOMNode> removed = document->DocumentElement()->RemoveChild(document->DocumentElement()->FirstChild());
    auto grandChild = removed->FirstChild();
    removed = nullptr;
    // The child of the freed node is detached, not freed.
    EXPECT_FALSE(grandChild->ParentNode());
    EXPECT_EQ(grandChild->NodeName(), u"b");
    document = nullptr;
    // The detached node still keeps its document, whose one child is "r".
    EXPECT_EQ(grandChild->OwnerDocument()->ChildNodes()->Length(), 1);
}

TEST_F(LifetimeTest, ListsAndMapsHoldTheirNode)
{
    Ref<IDOMNodeList> children;
    Ref<IDOMNamedNodeMap> attributes;
    {
        auto document = Parse(u"<r k=\"v\"><a/></r>");
        children = document->DocumentElement()->ChildNodes();
        attributes = document->DocumentElement()->Attributes();
    }
    // Neither the element nor the document is held by name here; the list and the map alone keep
    // them.
    EXPECT_EQ(children->Item(0)->NodeName(), u"a");
    EXPECT_EQ(attributes->GetNamedItem(u"k")->NodeValue(), u"v");
}

TEST_F(LifetimeTest, UnreferencedNodesAreFreedWithTheirOwners)
{
    auto document = NewDocument();
    // Made and never inserted.
    document->CreateElement(u"loose");
    auto element = document->CreateElement(u"e");
    element->SetAttribute(u"a", u"1");
    // Takes the place of the attribute "a" set just before; the node returned for the old one is
    // dropped at once.
    element->SetAttributeNode(document->CreateAttribute(u"a"));
    element->AppendChild(document->CreateTextNode(u"t"));
    element->RemoveChild(element->FirstChild());
    document->AppendChild(element);
    document->RemoveChild(element);
    // Parse errors are the document itself.
    Query<IDOMPersist>(document)->LoadXml(u"<broken>");
    // Held through this interface, the document lives on after its own variable is cleared, so the
    // error code can still be read.
    Ref<IDOMParseError> error = Query<IDOMParseError>(document);
    document = nullptr;
    EXPECT_NE(error->ErrorCode(), 0);
}

TEST_F(LifetimeTest, LargeTextsAndAttributeTablesAreFreedWithTheirOwners)
{
    // Parsed text and attribute tables too large for the arena's pools, some freed through the
    // arena of another document, one left to the reload that drops its arena.
    WideString text(2000, u'x');
    WideString attributes;
    for (int i = 0; i < 100; ++i)
        attributes += u" a" + WideFromUtf8(std::to_string(i)) + u"=\"" + text + u"\"";
    auto source = Parse(u"<r><m" + attributes + u">" + text + u"</m><k" + attributes + u"/></r>");
    auto target = NewDocument();
    // "m" moves with its 100 attributes and its text, which were allocated while parsing the
    // source, while "k" with an equal load stays behind. Removing "m" afterwards frees it under
    // the target; the reload then discards "k".
    target->AppendChild(source->DocumentElement()->FirstChild());
    EXPECT_EQ(Query<IDOMNodeExtension>(target->DocumentElement())->Text(), text);
    target->RemoveChild(target->DocumentElement());
    Query<IDOMPersist>(source)->LoadXml(u"<r/>");
    EXPECT_EQ(XmlOf(source), u"<r/>\r\n");
}

TEST_F(LifetimeTest, MovedNodesChangeWhichDocumentTheyKeepAlive)
{
    // Before the append the nodes belong to the source, afterwards to the target. The source may
    // then go, and when the target variable is cleared, "moved" must be keeping the target alive
    // and not the old owner.
    auto target = NewDocument();
    Ref<IDOMNode> moved;
    {
        auto source = Parse(u"<s><m><n/></m></s>");
        moved = source->DocumentElement()->FirstChild();
        auto inner = moved->FirstChild();
        target->AppendChild(moved);
        // The owner changes for the descendants too, not just for the node that was passed in.
        EXPECT_EQ(inner->OwnerDocument().get(), target.get());
    }
    EXPECT_EQ(moved->ParentNode().get(), static_cast<IDOMNode*>(target.get()));
    target = nullptr;
    EXPECT_EQ(moved->OwnerDocument()->DocumentElement()->TagName(), u"m");
}

TEST_F(LifetimeTest, ADocumentLetGoWholeFreesEveryKindOfNode)
{
    // Nodes of every kind a load makes, with what they hold outside the arena: a declaration's
    // text, a slot index, the maps of a document type, child lists asked for.
    WideString attributes;
    for (int i = 0; i < 40; ++i)
        attributes += u" a" + WideFromUtf8(std::to_string(i)) + u"=\"" + WideFromUtf8(std::to_string(i)) + u"\"";
    auto document = Parse(u"<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"x\"><!NOTATION n SYSTEM \"n\">"
                          u"<!ENTITY u SYSTEM \"u.bin\" NDATA n><!ATTLIST r d CDATA \"1\">]>"
                          u"<r" + attributes + u"><!--c--><?p d?><![CDATA[<>]]>t&e;<s>&amp;</s></r>");
    auto root = document->DocumentElement();
    // The last of 40 attributes is looked up by name, on an element large enough for an index; "d"
    // comes from the ATTLIST default.
    EXPECT_EQ(root->GetAttribute(u"a39"), u"39");
    EXPECT_EQ(root->GetAttribute(u"d"), u"1");
    // The parsed entity "e" and the unparsed entity "u" both count.
    EXPECT_EQ(document->Doctype()->Entities()->Length(), 2);
    EXPECT_EQ(document->Doctype()->Notations()->Length(), 1);
    EXPECT_GT(root->ChildNodes()->Length(), 3);
    // The XML declaration, the document type and the root element.
    EXPECT_EQ(document->ChildNodes()->Length(), 3);
    EXPECT_EQ(root->LastChild()->ChildNodes()->Length(), 1);
    // Root first, so that clearing the document drops the last reference and the tree goes as a
    // whole.
    root = nullptr;
    document = nullptr;
}

TEST_F(LifetimeTest, AMovedNodeKeepsItsChildList)
{
    auto target = NewDocument();
    Ref<IDOMNodeList> children;
    {
        auto source = Parse(u"<s><m><a/><b/></m></s>");
        auto moved = source->DocumentElement()->FirstChild();
        // Taken before the move. The same list object must be returned afterwards, and it must
        // follow the node into its new document.
        children = moved->ChildNodes();
        EXPECT_EQ(children->Length(), 2);
        target->AppendChild(moved);
        EXPECT_EQ(moved->ChildNodes().get(), children.get());
    }
    // The first item is "a", reached through the list from before the move; "c" lands inside it,
    // as the serialised target shows.
    children->Item(0)->AppendChild(target->CreateElement(u"c"));
    EXPECT_EQ(children->Item(1)->NodeName(), u"b");
    EXPECT_EQ(XmlOf(target), u"<m><a><c/></a><b/></m>\r\n");
    target = nullptr;
    // With the target variable cleared, the list still holds "m" and so its two children.
    EXPECT_EQ(children->Length(), 2);
}

} // namespace
} // namespace xsdmill::testing

namespace xsdmill::testing {
namespace {

// Attributes are kept in their element; their nodes are made when asked for.
class AttributeNodeTest : public EngineTest { };

TEST_F(AttributeNodeTest, ANodeReadsAndWritesItsElementWhileItBelongsToIt)
{
    auto document = Parse(u"<r a=\"1\"/>");
    auto element = document->DocumentElement();
    auto attribute = element->GetAttributeNode(u"a");
    // While a node is held, asking by name or by position gives that same object and not a second
    // one for the slot.
    EXPECT_EQ(element->GetAttributeNode(u"a").get(), attribute.get());
    EXPECT_EQ(element->Attributes()->Item(0).get(), static_cast<IDOMNode*>(attribute.get()));
    // Writes go both ways: the element's change is seen by the node, and the node's change by the
    // element.
    element->SetAttribute(u"a", u"2");
    EXPECT_EQ(attribute->Value(), u"2");
    attribute->SetValue(u"3");
    EXPECT_EQ(element->GetAttribute(u"a"), u"3");
    EXPECT_EQ(XmlOf(element), u"<r a=\"3\"/>");
}

TEST_F(AttributeNodeTest, ANodeTakenOffKeepsItsValue)
{
    Ref<IDOMAttr> removed;
    Ref<IDOMAttr> orphan;
    {
        auto document = Parse(u"<r a=\"1\" b=\"2\"/>");
        auto element = document->DocumentElement();
        removed = element->GetAttributeNode(u"a");
        // The value has to pass from the slot to the held node here, since the slot is going away.
        element->RemoveAttribute(u"a");
        orphan = element->GetAttributeNode(u"b");
        // The second way to lose an element: "b" is never removed from it, but the element itself
        // is freed when the block ends. An attribute node does not keep its element alive.
        document->RemoveChild(element);
    }
    // The element is gone; both nodes hold their values.
    EXPECT_EQ(removed->Value(), u"1");
    EXPECT_FALSE(removed->OwnerElement());
    EXPECT_EQ(orphan->Value(), u"2");
    EXPECT_FALSE(orphan->OwnerElement());

    auto target = Parse(u"<t/>");
    // Adopting the detached node also changes its owner document to the target's.
    target->DocumentElement()->SetAttributeNode(removed);
    EXPECT_EQ(XmlOf(target->DocumentElement()), u"<t a=\"1\"/>");
    EXPECT_EQ(removed->OwnerDocument().get(), target.get());
}

TEST_F(AttributeNodeTest, EachSlotKeepsItsNodeAsSlotsAndNodesComeAndGo)
{
    auto document = Parse(u"<r a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\"/>");
    auto element = document->DocumentElement();
    auto map = element->Attributes();
    // Nodes made out of order, then slots and nodes taken off and put in before them.
    auto d = map->Item(3);
    // The map starts as a b c d e. Removing "a" and "b" leaves c d e, "x" goes to the end, the new
    // "c" takes over slot 0, and "d" is rewritten in place: c=7 d=8 e=5 x=9. The held nodes for
    // "d" and "e" have moved from slots 3 and 4 to 1 and 2.
    auto b = map->Item(1);
    auto e = map->Item(4);
    element->RemoveAttribute(u"a");
    element->RemoveAttributeNode(Query<IDOMAttr>(b));
    auto x = document->CreateAttribute(u"x");
    x->SetValue(u"9");
    element->SetAttributeNode(x);
    auto c = document->CreateAttribute(u"c");
    c->SetValue(u"7");
    // The replaced "c" is returned and still has its old value.
    EXPECT_EQ(Query<IDOMNodeExtension>(element->SetAttributeNode(c))->Text(), u"3");
    element->SetAttribute(u"d", u"8");

    ASSERT_EQ(map->Length(), 4);
    const char16_t* expected[][2] = { { u"c", u"7" }, { u"d", u"8" }, { u"e", u"5" }, { u"x", u"9" } };
    for (int i = 0; i < 4; ++i) {
        auto node = map->Item(i);
        EXPECT_EQ(node->NodeName(), expected[i][0]);
        EXPECT_EQ(node->NodeValue(), expected[i][1]);
        // Asked twice, a slot answers with the same node, whether by position or by name.
        EXPECT_EQ(map->Item(i).get(), node.get());
        EXPECT_EQ(element->GetAttributeNode(expected[i][0]).get(), node.get());
    }
    EXPECT_EQ(map->Item(0).get(), static_cast<IDOMNode*>(c.get()));
    EXPECT_EQ(map->Item(1).get(), d.get());
    EXPECT_EQ(map->Item(2).get(), e.get());
    EXPECT_EQ(map->Item(3).get(), static_cast<IDOMNode*>(x.get()));
    // The removed node kept its value although other slots have moved into its place.
    EXPECT_EQ(b->NodeValue(), u"2");
    EXPECT_FALSE(Query<IDOMAttr>(b)->OwnerElement());
    EXPECT_EQ(XmlOf(element), u"<r c=\"7\" d=\"8\" e=\"5\" x=\"9\"/>");
}

TEST_F(AttributeNodeTest, ANodeNobodyHoldsGoesAndTheSlotKeepsWhatWasWrittenThroughIt)
{
    auto document = Parse(u"<!DOCTYPE r [<!ATTLIST r k CDATA \"d\">]><r a=\"1\" b=\"2\"/>");
    auto element = document->DocumentElement();
    // The node lives only for this statement, so the new value must already be in the slot when it
    // goes.
    element->GetAttributeNode(u"a")->SetValue(u"3");
    Query<IDOMAttr>(element->Attributes()->Item(1))->SetValue(u"4");
    // The defaulted "k" stands in slot 2, after "a" and "b". Removing those two brings it to slot
    // 0, and this held node has to follow.
    auto held = element->GetAttributeNode(u"k");
    EXPECT_EQ(element->GetAttributeNode(u"k").get(), held.get());
    EXPECT_FALSE(held->Specified());
    // Asked again, a new node reads the slot; the slots move under a node that is held.
    auto a = element->GetAttributeNode(u"a");
    EXPECT_EQ(a->Value(), u"3");
    EXPECT_TRUE(a->Specified());
    EXPECT_EQ(element->GetAttribute(u"b"), u"4");
    element->RemoveAttribute(u"a");
    // The detached node answers from its own copy.
    EXPECT_EQ(a->Value(), u"3");
    EXPECT_FALSE(a->OwnerElement());
    a = nullptr;
    element->RemoveAttribute(u"b");
    EXPECT_EQ(held->Value(), u"d");
    EXPECT_EQ(Query<IDOMElement>(held->OwnerElement()).get(), element.get());
    EXPECT_EQ(XmlOf(element), u"<r k=\"d\"/>");
    document->RemoveChild(element);
    // Nothing holds the element any longer, so the node must have taken over the value "d" and
    // forgotten its owner.
    element = nullptr;
    EXPECT_EQ(held->Value(), u"d");
    EXPECT_FALSE(held->OwnerElement());
}

TEST_F(AttributeNodeTest, DefaultedAttributesAreNotSpecifiedUntilWritten)
{
    auto document = Parse(u"<!DOCTYPE r [<!ATTLIST r k CDATA \"d\">]><r/>");
    auto attribute = document->DocumentElement()->GetAttributeNode(u"k");
    ASSERT_TRUE(attribute);
    EXPECT_FALSE(attribute->Specified());
    // The copy carries over that the value came from the DTD, and is not marked as specified
    // merely by being cloned.
    auto copy = Query<IDOMAttr>(attribute->CloneNode(false));
    EXPECT_FALSE(copy->Specified());
    // Writing a value turns a defaulted attribute into a specified one.
    attribute->SetValue(u"e");
    EXPECT_TRUE(attribute->Specified());
}

} // namespace
} // namespace xsdmill::testing
