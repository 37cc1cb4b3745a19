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
    EXPECT_EQ(element->GetAttribute(u"x"), u"1");
    EXPECT_EQ(element->ParentNode()->NodeName(), u"r");
    auto document = element->OwnerDocument();
    EXPECT_EQ(document->DocumentElement()->TagName(), u"r");
}

TEST_F(LifetimeTest, ARemovedNodeLivesWhileReferenced)
{
    auto document = Parse(u"<r><a><b/></a></r>");
    Ref<IDOMNode> removed = document->DocumentElement()->RemoveChild(document->DocumentElement()->FirstChild());
    auto grandChild = removed->FirstChild();
    removed = nullptr;
    // The child of the freed node is detached, not freed.
    EXPECT_FALSE(grandChild->ParentNode());
    EXPECT_EQ(grandChild->NodeName(), u"b");
    document = nullptr;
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
    element->SetAttributeNode(document->CreateAttribute(u"a"));
    element->AppendChild(document->CreateTextNode(u"t"));
    element->RemoveChild(element->FirstChild());
    document->AppendChild(element);
    document->RemoveChild(element);
    // Parse errors are the document itself.
    Query<IDOMPersist>(document)->LoadXml(u"<broken>");
    Ref<IDOMParseError> error = Query<IDOMParseError>(document);
    document = nullptr;
    EXPECT_NE(error->ErrorCode(), 0);
}

TEST_F(LifetimeTest, MovedNodesChangeWhichDocumentTheyKeepAlive)
{
    auto target = NewDocument();
    Ref<IDOMNode> moved;
    {
        auto source = Parse(u"<s><m><n/></m></s>");
        moved = source->DocumentElement()->FirstChild();
        auto inner = moved->FirstChild();
        target->AppendChild(moved);
        EXPECT_EQ(inner->OwnerDocument().get(), target.get());
    }
    EXPECT_EQ(moved->ParentNode().get(), static_cast<IDOMNode*>(target.get()));
    target = nullptr;
    EXPECT_EQ(moved->OwnerDocument()->DocumentElement()->TagName(), u"m");
}

} // namespace
} // namespace xsdmill::testing
