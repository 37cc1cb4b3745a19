/*
 * Builds chains of 100,000 nested elements and runs the engine's whole-tree operations over them:
 * serialising, text collection, search, cloning, importing, moving, normalising and freeing. The
 * fixture makes a fresh chain for a test, so one test may move or consume its tree without
 * touching another's. A recursive walk would show up as a crash from stack exhaustion, so reaching
 * the end of a test is itself part of the check.
 */
#include "EngineTest.h"

// Trees far deeper than the call stack could walk: nothing in the engine may recurse on depth.

namespace xsdmill::testing {
namespace {

constexpr int Depth = 100000;

class DeepTreeTest : public EngineTest {
protected:
    // A chain of Depth elements under the document, with a text at the bottom.
    static Ref<IDOMDocument> DeepDocument()
    {
        auto document = NewDocument();
        Ref<IDOMNode> parent = document;
        for (int i = 0; i < Depth; ++i) {
            Ref<IDOMNode> child = document->CreateElement(u"d");
            parent->AppendChild(child);
            parent = child;
        }
        // Two adjacent texts, so that Text() has something to join and Normalize() something to
        // merge.
        parent->AppendChild(document->CreateTextNode(u"bottom"));
        parent->AppendChild(document->CreateTextNode(u"!"));
        return document;
    }
};

TEST_F(DeepTreeTest, SerialisesTextsAndSearches)
{
    auto document = DeepDocument();
    WideString xml = XmlOf(document);
    // Each level writes "<d>" and "</d>", 3 + 4 = 7 characters; "bottom!" adds 7 and the closing
    // line break 2, which makes 700,009.
    EXPECT_EQ(xml.size(), static_cast<size_t>(Depth) * 7 + 7 + 2);
    EXPECT_EQ(xml.substr(0, 6), u"<d><d>");
    EXPECT_EQ(Query<IDOMNodeExtension>(document->DocumentElement())->Text(), u"bottom!");
    EXPECT_EQ(document->GetElementsByTagName(u"d")->Length(), Depth);
    MemoryStream stream;
    Query<IDOMPersist>(document)->SaveToStream(stream);
    EXPECT_EQ(stream.Bytes().size(), xml.size());
}

TEST_F(DeepTreeTest, ClonesImportsMovesNormalisesAndFrees)
{
    auto document = DeepDocument();
    auto clone = document->DocumentElement()->CloneNode(true);
    EXPECT_EQ(Query<IDOMNodeExtension>(clone)->Text(), u"bottom!");

    auto other = NewDocument();
    auto imported = other->ImportNode(clone, true);
    other->AppendChild(imported);
    EXPECT_EQ(XmlOf(other).size(), XmlOf(document).size());

    auto third = NewDocument();
    // Inserting the root elsewhere takes it out of its old document, which is left without
    // children.
    third->AppendChild(document->DocumentElement());
    EXPECT_FALSE(document->HasChildNodes());

    third->Normalize();
    Ref<IDOMNode> bottom = third->DocumentElement();
    while (bottom->FirstChild() && bottom->FirstChild()->NodeType() == ELEMENT_NODE)
        bottom = bottom->FirstChild();
    // "bottom" and "!" have become one text node.
    EXPECT_EQ(bottom->ChildNodes()->Length(), 1);

    // Documents, clones and the moved chain are all freed here without recursion.
    auto whole = third->CloneNode(true);
    EXPECT_TRUE(Query<IDOMDocument>(whole)->DocumentElement());
}

TEST_F(DeepTreeTest, ReleasingTheDeepestNodeLastFreesEverything)
{
    Ref<IDOMNode> bottom;
    {
        auto document = DeepDocument();
        // The handle walks down to the last element and outlives the document variable, so the
        // chain above it is released only when this one handle goes.
        bottom = document->DocumentElement();
        while (bottom->FirstChild()->NodeType() == ELEMENT_NODE)
            bottom = bottom->FirstChild();
    }
    EXPECT_EQ(bottom->FirstChild()->NodeValue(), u"bottom");
}

} // namespace
} // namespace xsdmill::testing
