// Text carved from a document's arena: given back when it is replaced or its owner goes, so
// that rewriting texts while the document lives reuses the arena's memory.

#include "EngineTest.h"

#include "xsdmill/xml/dom/CompactText.h"
#include "xsdmill/xml/dom/NodeArena.h"

namespace xsdmill::testing {
namespace {

using dom::CompactText;
using dom::NodeArena;

TEST(ArenaTextTest, TextGivenBackIsReusedForTheNextOfItsSize)
{
    struct Case {
        const char* what;
        WideString first;
        WideString second;
    };
    const Case cases[] = {
        { "Latin-1", u"caf\u00e9 au lait", u"the rewritten" },
        { "beyond Latin-1", u"\u4e2d\u6587 text", u"\u65e5\u672c text" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto arena = MakeRef<NodeArena>();
        CompactText text(c.first, *arena);
        const void* first = text.Is8Bit() ? static_cast<const void*>(text.Characters8()) : text.Characters16();
        text.Assign(c.second, *arena);
        const void* second = text.Is8Bit() ? static_cast<const void*>(text.Characters8()) : text.Characters16();
        EXPECT_EQ(first, second);
        EXPECT_TRUE(text.Equals(c.second));
        // The parsed text of the arena is given back too.
        // Long enough to need a block: a shorter one is kept in the text itself.
        text = CompactText::FromUtf8("parsed from the source", arena.get());
        const void* parsed = text.Characters8();
        text.Release(*arena);
        EXPECT_TRUE(text.IsEmpty());
        CompactText again(u"parsed by the writer", *arena);
        EXPECT_EQ(static_cast<const void*>(again.Characters8()), parsed);
        again.Release(*arena);
    }
}

// Short Latin-1 texts are kept in the text itself, longer ones and any beyond Latin-1 in a
// block: every way of making, copying and moving one keeps its characters, on either side of
// the inline capacity.
TEST(ArenaTextTest, ShortAndLongTextsKeepTheirCharactersThroughCopiesAndMoves)
{
    const size_t capacity = CompactText::InlineCapacity;
    const WideString texts[] = {
        u"a",
        WideString(capacity, u'x'),
        WideString(capacity + 1, u'y'),
        WideString(capacity - 1, u'z') + u"\u00e9",
        u"\u4e2d",
        u"\u00e9\u00e8\u00ea",
    };
    auto arena = MakeRef<NodeArena>();
    for (const auto& text : texts) {
        SCOPED_TRACE(Utf8FromWide(text));
        const std::string utf8 = Utf8FromWide(text);
        CompactText made[] = {
            CompactText(text),
            CompactText(text, *arena),
            CompactText::FromUtf8(utf8),
            CompactText::FromUtf8(utf8, arena.get()),
        };
        for (auto& original : made) {
            EXPECT_EQ(original.Length(), text.size());
            EXPECT_EQ(original.ToWide(), text);
            EXPECT_TRUE(original.Equals(text));
            CompactText copy(original);
            CompactText arenaCopy = CompactText::CopyOf(original, *arena);
            CompactText moved(std::move(copy));
            EXPECT_TRUE(copy.IsEmpty());
            WideString appended = u"<";
            moved.AppendTo(appended);
            arenaCopy.AppendTo(appended);
            EXPECT_EQ(appended, u"<" + text + text);
            original = std::move(moved);
            EXPECT_EQ(original.ToWide(), text);
            original.Release(*arena);
            arenaCopy.Release(*arena);
            EXPECT_TRUE(original.IsEmpty());
            EXPECT_EQ(original.Length(), 0u);
        }
    }
}

// A shared block is never given back by a text that uses it: a text rewritten or released
// leaves the others as they were, even where the arena would hand the block out again.
TEST(ArenaTextTest, SharedTextsKeepTheirCharactersWhenOneIsRewrittenOrReleased)
{
    const WideString indent = u"\r\n            ";
    const WideString other = u"the same size!";
    ASSERT_EQ(indent.size(), other.size());
    auto arena = MakeRef<NodeArena>();
    auto shared = CompactText::MakeShared(indent, *arena);
    CompactText first = shared.Share();
    CompactText second = shared.Share();
    EXPECT_EQ(first.Characters8(), shared.Characters8());
    first.Assign(other, *arena);
    second.Release(*arena);
    CompactText reused(other, *arena);
    EXPECT_TRUE(first.Equals(other));
    EXPECT_TRUE(reused.Equals(other));
    EXPECT_TRUE(shared.Equals(indent));
    EXPECT_TRUE(shared.Share().Equals(indent));
    first.Release(*arena);
    reused.Release(*arena);
}

class ArenaTextLifetimeTest : public EngineTest { };

// Texts an element appends as fresh ones share their characters in the document: each stays
// its own node, written, split, moved and outliving its document alone.
TEST_F(ArenaTextLifetimeTest, AppendedTextsSharingCharactersChangeAlone)
{
    const WideString indent = u"\r\n        ";
    auto target = NewDocument();
    Ref<IDOMNode> moved;
    {
        auto source = Parse(u"<r><a/></r>");
        auto root = source->DocumentElement();
        auto first = root->AppendNewText(indent);
        auto second = root->AppendNewText(indent);
        auto third = root->FirstChild()->AppendNewText(indent);
        EXPECT_EQ(root->LastChild(), second);
        EXPECT_EQ(second->PreviousSibling(), first);
        EXPECT_EQ(third->ParentNode(), root->FirstChild());
        first->SetNodeValue(u"rewritten");
        Query<IDOMText>(second)->SplitText(2);
        EXPECT_EQ(second->NodeValue(), u"\r\n");
        EXPECT_EQ(third->NodeValue(), indent);
        root->RemoveChild(first);
        moved = root->FirstChild();
        target->AppendChild(moved);
    }
    EXPECT_EQ(moved->FirstChild()->NodeValue(), indent);
    // A document node takes no text: it refuses one as AppendChild does.
    EXPECT_THROW(target->AppendNewText(u"x"), DOMException);
    EXPECT_EQ(target->ChildNodes()->Length(), 1);
}

// A document hands out memory that texts moved in from another document gave back; a shared
// text made from it lives as long as the document that keeps that memory.
TEST_F(ArenaTextLifetimeTest, SharedTextInMemoryOfABorrowedArena)
{
    const WideString indent = u"\r\n            ";
    auto target = Parse(u"<t/>");
    {
        auto source = Parse(u"<r>the same size!</r>");
        ASSERT_EQ(source->DocumentElement()->FirstChild()->NodeValue().size(), indent.size());
        auto text = source->DocumentElement()->FirstChild();
        target->DocumentElement()->AppendChild(text);
        target->DocumentElement()->RemoveChild(text);
    }
    auto shared = target->DocumentElement()->AppendNewText(indent);
    target->DocumentElement()->AppendNewText(indent);
    EXPECT_EQ(shared->NodeValue(), indent);
}

// Texts and attribute values written in memory, small and too large for the arena's pools,
// replaced, copied, moved to another document and outliving the one that made them: the
// sanitizer build sees any block given back twice or to the wrong place.
TEST_F(ArenaTextLifetimeTest, WrittenTextsFollowTheirNodesWhereverTheyGo)
{
    const WideString values[] = { u"v", WideString(3000, u'y'), u"\u4e2d" };
    for (const auto& value : values) {
        Ref<IDOMNode> survivor;
        Ref<IDOMAttr> detached;
        auto target = NewDocument();
        {
            auto source = Parse(u"<r a=\"parsed\">parsed text</r>");
            auto root = source->DocumentElement();
            root->SetAttribute(u"a", value);
            root->SetAttribute(u"b", value);
            root->SetAttribute(u"b", value + u"!");
            auto text = source->CreateTextNode(value);
            root->AppendChild(text);
            text->SetData(value + value);
            Query<IDOMCharacterData>(root->FirstChild())->SetData(value);
            root->AppendChild(source->CreateComment(value));
            root->AppendChild(text->CloneNode(false));
            detached = root->GetAttributeNode(u"a");
            root->RemoveAttribute(u"a");
            Query<IDOMText>(text)->SplitText(1);
            auto copy = root->CloneNode(true);
            survivor = root;
            target->AppendChild(root);
            source->AppendChild(copy);
        }
        // The source has gone; its texts live on in the target's nodes and the attribute node.
        EXPECT_EQ(detached->Value(), value);
        auto root = target->DocumentElement();
        EXPECT_EQ(root->GetAttribute(u"b"), value + u"!");
        EXPECT_EQ(Query<IDOMCharacterData>(root->FirstChild())->Data(), value);
        root->SetAttribute(u"b", u"rewritten in the target");
        Query<IDOMNodeExtension>(root)->SetText(value);
        EXPECT_EQ(Query<IDOMNodeExtension>(root)->Text(), value);
        target->RemoveChild(root);
        root = nullptr;
        survivor = nullptr;
        target = nullptr;
        EXPECT_EQ(detached->Value(), value);
    }
}

} // namespace
} // namespace xsdmill::testing
