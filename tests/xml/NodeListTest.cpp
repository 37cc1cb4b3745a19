/*
 * Checks that a node's child and attribute lists stay in step with the DOM under them. Tests
 * change a list or its node, then compare the list's shape, the answers of the node and often the
 * DOM itself; calling RefreshFromDom and looking again shows whether the DOM got the same order.
 * Refused changes must leave both sides as they were, while a batch changes the list alone on
 * purpose. The later tests switch on automatic indentation, where inserting an element also
 * inserts line breaks and indents as text entries, which count in positions and obey the same
 * rules.
 */
#include "XMLTestSupport.h"

#include <functional>

namespace xsdmill::test {
namespace {

using NodeListTest = XMLLayerTest;

TEST_F(NodeListTest, InsertAndDetachReportBeforeAndAfterAndKeepTheDOMInStep)
{
    auto document = NewDocument(u"<root/>");
    auto root = document->RootElement();
    // Recording starts after loading, so the reports hold only what the calls below cause.
    RecordChanges(document);

    auto child = document->NewElement(u"a");
    auto children = root->ChildList();
    EXPECT_EQ(children->Append(child), 0);
    EXPECT_EQ(child->Parent(), root);
    // The DOM is asked directly, since the list alone could be right while the DOM lacks the
    // element.
    EXPECT_EQ(root->UnderlyingNode()->FirstChild()->NodeName(), u"a");

    EXPECT_EQ(children->Detach(child), 0);
    EXPECT_EQ(children->Count(), 0);
    EXPECT_FALSE(root->HasChildren());
    EXPECT_EQ(child->Parent(), nullptr);
    // Detaching a node that is no longer a member answers -1 instead of raising, and the expected
    // reports show that it announces nothing.
    EXPECT_EQ(children->Detach(child), -1);

    // True marks the report before a change and false the one after it. Each carries the name of
    // the list's owner, not of the child. One insertion and one removal make four entries.
    const std::vector<ChangeReport> expected {
        { true, u"root", ncChildInserted },
        { false, u"root", ncChildInserted },
        { true, u"root", ncChildDeleted },
        { false, u"root", ncChildDeleted },
    };
    EXPECT_EQ(reports, expected);
}

TEST_F(NodeListTest, InsertAtPositionsInTheDOMToo)
{
    auto document = NewDocument(u"<root><a/><c/></root>");
    auto root = document->RootElement();
    // From a, c the first call gives a, b, c, and the second puts "first" ahead of them all.
    root->ChildList()->InsertAt(1, document->NewElement(u"b"));
    root->ChildList()->InsertAt(0, document->NewElement(u"first"));
    EXPECT_TRUE(HasShape(root->ChildList(), { u"first", u"a", u"b", u"c" }));
    // Builds the children again from the DOM. The same shape afterwards proves that the elements
    // went in at the right DOM positions and not just at the end.
    root->RefreshFromDom();
    EXPECT_TRUE(HasShape(root->ChildList(), { u"first", u"a", u"b", u"c" }));
    // With four entries index 9 is out of range. It raises rather than being cut down to the end,
    // and the list still has four.
    EXPECT_EQ(MessageOf([&] { root->ChildList()->InsertAt(9, document->NewElement(u"x")); }), u"List index out of bounds (9)");
    EXPECT_EQ(root->ChildList()->Count(), 4);
}

// A list keeps its first few items in itself and the rest in a block that grows: insertions and
// removals anywhere keep the list and the DOM in the same order on both sides of that line.
TEST_F(NodeListTest, InsertionsAndRemovalsKeepTheOrderAsTheListGrowsAndShrinks)
{
    auto document = NewDocument(u"<root><a/></root>");
    auto root = document->RootElement();
    auto children = root->ChildList();
    // Takes `children` by reference, because the loop below assigns it a new list after each step
    // and later steps have to change that one. Index -1 appends.
    auto insert = [&](int index, const char16_t* name) { children->InsertAt(index, document->NewElement(name)); };
    auto remove = [&](int index) { children->RemoveAt(index); };
    // Steps build on each other: `shape` is the whole list after `change` has run on what the step
    // before left. The last one starts empty and goes x; y, x; y, x, z; y, w, x, z.
    struct Step {
        std::function<void()> change;
        std::vector<WideString> shape;
    } steps[] = {
        { [&] { insert(-1, u"c"); }, { u"a", u"c" } },
        { [&] { insert(1, u"b"); }, { u"a", u"b", u"c" } },
        { [&] { insert(0, u"first"); }, { u"first", u"a", u"b", u"c" } },
        { [&] { insert(2, u"middle"); }, { u"first", u"a", u"middle", u"b", u"c" } },
        { [&] { insert(-1, u"last"); }, { u"first", u"a", u"middle", u"b", u"c", u"last" } },
        { [&] { remove(2); }, { u"first", u"a", u"b", u"c", u"last" } },
        { [&] { remove(0); }, { u"a", u"b", u"c", u"last" } },
        { [&] { insert(0, u"again"); }, { u"again", u"a", u"b", u"c", u"last" } },
        { [&] { remove(4); }, { u"again", u"a", u"b", u"c" } },
        { [&] { remove(0); remove(0); remove(0); }, { u"c" } },
        { [&] { remove(0); }, {} },
        { [&] { insert(0, u"x"); insert(0, u"y"); insert(2, u"z"); insert(1, u"w"); }, { u"y", u"w", u"x", u"z" } },
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].change();
        EXPECT_TRUE(HasShape(children, steps[i].shape));
        // The first check reads the list as changed in place. After this call the list is fetched
        // again and checked once more, now as the DOM has it, and the next step goes on from
        // there.
        root->RefreshFromDom();
        children = root->ChildList();
        EXPECT_TRUE(HasShape(children, steps[i].shape));
    }
}

TEST_F(NodeListTest, RefusedChangeLeavesListAndDOMUnchanged)
{
    auto document = NewDocument(u"<root><a/></root>");
    auto root = document->RootElement();
    auto children = root->ChildList();
    root->SetIsReadOnly(true);
    // Setting the read-only flag does not count as a modification, so the flag seen at the end can
    // only come from the refused changes.
    EXPECT_FALSE(document->IsModified());

    EXPECT_EQ(MessageOf<EXMLDocError>([&] { children->Append(document->NewElement(u"b")); }), u"Node is readonly");
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { children->RemoveAt(0); }), u"Node is readonly");
    EXPECT_EQ(children->Count(), 1);
    EXPECT_EQ(root->UnderlyingNode()->ChildNodes()->Length(), 1);
    // The change was announced to the document before it was refused.
    EXPECT_TRUE(document->IsModified());
}

TEST_F(NodeListTest, NodesWithoutAttributesRefuseThemThroughTheirAttributeList)
{
    auto document = NewDocument(u"<root a=\"1\">t<![CDATA[c]]><!--n--></root>");
    auto root = document->RootElement();
    auto children = root->ChildList();
    ASSERT_EQ(children->Count(), 3);
    // Text, CDATA, comment, an attribute, and a text node that belongs to no parent: the refusal
    // must not depend on the node being in a tree.
    std::vector<Ref<IXMLNode>> nodes { children->At(0), children->At(1), children->At(2), root->AttributeList()->At(0),
        document->NewNode(u"t", TNodeKind::Text) };
    for (auto& node : nodes) {
        SCOPED_TRACE(static_cast<int>(node->Kind()));
        auto attributes = node->AttributeList();
        EXPECT_EQ(attributes->Count(), 0);
        // The refusal has to come from the list itself, with the same message for each kind of
        // node.
        EXPECT_EQ(MessageOf<EXMLDocError>([&] { attributes->Append(document->NewNode(u"x", TNodeKind::Attribute)); }),
            XMLMessages::AttributesNotSupported);
        // Not even a batch, which leaves the DOM alone, puts anything in it.
        attributes->BeginBatch();
        EXPECT_EQ(MessageOf<EXMLDocError>([&] { attributes->InsertAt(0, document->NewNode(u"y", TNodeKind::Attribute)); }),
            XMLMessages::AttributesNotSupported);
        // The exception was caught inside MessageOf, so the batch is still open here and has to be
        // closed.
        attributes->EndBatch();
        EXPECT_EQ(attributes->Count(), 0);
        // Asking to detach a node that was never in the list is no error, even on a list that
        // can't take anything: it answers -1.
        EXPECT_EQ(attributes->Detach(root), -1);
        EXPECT_EQ(node->AttributeList()->Count(), 0);
    }
    // A read-only node refuses as read-only first.
    auto text = children->At(0);
    text->SetIsReadOnly(true);
    // The same call on the same kind of node now gives the other message, so the read-only check
    // runs ahead of the one for attribute support.
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { text->AttributeList()->Append(document->NewNode(u"z", TNodeKind::Attribute)); }),
        u"Node is readonly");
    EXPECT_EQ(root->UnderlyingNode()->ChildNodes()->Length(), 3);
}

TEST_F(NodeListTest, ListsNotMadeYetReadAsTheNodesLists)
{
    auto document = NewDocument(u"<root>t<![CDATA[c]]><!--n--><?p d?><e/></root>");
    auto children = document->RootElement()->ChildList();
    // Text, CDATA, comment and processing instruction at 0 to 3 are the leaves of the loop; the
    // element at 4 is used after it.
    ASSERT_EQ(children->Count(), 5);
    // A leaf answers one list, which holds a child appended to it when the DOM takes the
    // child (not every DOM refuses it) and stays empty when the DOM refuses it.
    for (int i = 0; i < 4; ++i) {
        auto leaf = children->At(i);
        SCOPED_TRACE(static_cast<int>(leaf->Kind()));
        auto list = leaf->ChildList();
        // Asking twice has to give the same object, or a caller could append to a list that the
        // node doesn't know.
        EXPECT_EQ(leaf->ChildList(), list);
        EXPECT_EQ(list->Count(), 0);
        auto x = document->NewElement(u"x");
        // Whether a leaf may have a child is left to the DOM in use. An exception means refused,
        // and the list must then be empty; otherwise it must hold exactly x.
        bool taken = true;
        try {
            list->Append(x);
        } catch (const std::exception&) {
            taken = false;
        }
        ASSERT_EQ(list->Count(), taken ? 1 : 0);
        EXPECT_EQ(leaf->ChildList()->Count(), list->Count());
        if (taken) {
            EXPECT_EQ(list->At(0), x);
        }
    }
    // An element's attributes, read before and after they change through the node or the list.
    auto e = children->At(4);
    auto attributes = e->AttributeList();
    EXPECT_EQ(attributes->Count(), 0);
    // On an empty list Front answers null, whereas At raises for an index out of range.
    EXPECT_EQ(attributes->Front(), nullptr);
    e->SetAttributeValue(u"x", Variant(u"1"));
    // The list was fetched while the element had no attributes. It has to show the one set through
    // the node without being fetched again.
    ASSERT_EQ(attributes->Count(), 1);
    EXPECT_EQ(attributes->At(0)->LocalPart(), u"x");
    attributes->Append(document->NewNode(u"y", TNodeKind::Attribute));
    EXPECT_EQ(e->AttributeList()->Count(), 2);
    EXPECT_TRUE(e->AttributeExists(u"y"));
    // Assigning an empty Variant removes the attribute rather than leaving it with an empty value,
    // so the count falls from 2 to 0.
    e->SetAttributeValue(u"x", Variant());
    e->SetAttributeValue(u"y", Variant());
    EXPECT_EQ(attributes->Count(), 0);
    // Read-only, it refuses as read-only.
    e->SetIsReadOnly(true);
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { attributes->Append(document->NewNode(u"z", TNodeKind::Attribute)); }), u"Node is readonly");
    EXPECT_EQ(attributes->Count(), 0);
}

TEST_F(NodeListTest, EntryByIndexAndByName)
{
    auto document = NewDocument(u"<p:root xmlns:p=\"urn:p\"><p:a/><p:b/><p:c/></p:root>");
    auto root = document->RootElement();
    auto children = root->ChildList();

    EXPECT_EQ(children->Entry(Variant(1))->LocalPart(), u"b");
    // A boolean is taken as a number, true as 1, and so picks the second child. It is not looked
    // up as a name.
    EXPECT_EQ(children->Entry(Variant(true))->LocalPart(), u"b");
    EXPECT_EQ(MessageOf([&] { children->Entry(Variant(5)); }), u"List index out of bounds (5)");
    // Unlike in InsertAt, -1 has no special meaning here and does not stand for the last entry.
    EXPECT_EQ(MessageOf([&] { children->At(-1); }), u"List index out of bounds (-1)");
    // A name is found with its prefix or without it, here for the same element p:c.
    EXPECT_EQ(children->Entry(Variant(u"p:c"))->LocalPart(), u"c");
    EXPECT_EQ(children->Entry(Variant(u"c"))->LocalPart(), u"c");

    // A missing name creates an element with the parent's prefix and namespace.
    auto created = children->Entry(Variant(u"d"));
    EXPECT_EQ(created->QualifiedName(), u"p:d");
    EXPECT_EQ(created->NamespaceName(), u"urn:p");
    // The new element goes to the end, in the list and in the DOM alike.
    EXPECT_EQ(children->Back(), created);
    EXPECT_EQ(created->Parent(), root);
    EXPECT_EQ(root->UnderlyingNode()->LastChild()->NodeName(), u"p:d");

    document->SetOptions(document->Options().Without(doNodeAutoCreate));
    // With doNodeAutoCreate off a missing name raises instead. The count stays at 4: a, b, c and
    // the d made above.
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { children->Entry(Variant(u"e")); }), u"Node \"e\" not found");
    EXPECT_EQ(children->Count(), 4);
}

TEST_F(NodeListTest, AttributeEntryCreatesTheAttribute)
{
    auto document = NewDocument(u"<root a=\"1\"/>");
    auto root = document->RootElement();
    // An attribute list makes an attribute where a child list would make an element. It exists on
    // the root at once, with empty text as its value.
    auto created = root->AttributeList()->Entry(Variant(u"b"));
    EXPECT_EQ(created->Kind(), TNodeKind::Attribute);
    EXPECT_TRUE(root->AttributeExists(u"b"));
    EXPECT_EQ(root->AttributeValue(u"b"), Variant(WideString()));
}

TEST_F(NodeListTest, LookupsByNameNamespaceAndPosition)
{
    auto document = NewDocument(u"<root xmlns=\"urn:Default\" xmlns:q=\"urn:q\"><a/><q:a/><q:b/></root>");
    auto children = document->RootElement()->ChildList();

    EXPECT_EQ(children->PositionOf(u"a"), 0);
    // Namespace names are compared without regard to case: the document declares urn:Default.
    EXPECT_EQ(children->PositionOf(u"a", u"URN:DEFAULT"), 0);
    EXPECT_EQ(children->PositionOf(u"a", u"urn:q"), 1);
    EXPECT_EQ(children->PositionOf(u"q:b", u"urn:q"), 2);
    // There is a q:b in the list, but without its namespace it is not found. With urn:q given, the
    // name works with or without the prefix.
    EXPECT_EQ(children->PositionOf(u"b"), -1);
    EXPECT_EQ(children->FindByName(u"b", u"urn:q"), children->At(2));
    EXPECT_EQ(children->FindByName(u"b"), nullptr);

    auto first = children->Front();
    auto last = children->Back();
    EXPECT_EQ(children->SiblingOf(first, +1), children->At(1));
    // Stepping off either end answers null, so a walk over siblings can stop on it.
    EXPECT_EQ(children->SiblingOf(first, -1), nullptr);
    EXPECT_EQ(children->SiblingOf(last, +1), nullptr);
    EXPECT_EQ(last->PrecedingSibling(), children->At(1));
    EXPECT_EQ(first->FollowingSibling(), children->At(1));

    // Answers the position the node had, here 1 for q:a; a name that isn't there gives -1 and
    // raises nothing.
    EXPECT_EQ(children->RemoveNamed(u"a", u"urn:q"), 1);
    EXPECT_EQ(children->RemoveNamed(u"zzz"), -1);
    EXPECT_TRUE(HasShape(children, { u"a", u"q:b" }));
}

TEST_F(NodeListTest, FindByInterfaceAnswersTheFirstSupportingNode)
{
    auto document = NewDocument(u"<root><a/></root>");
    auto children = document->RootElement()->ChildList();
    // Every node is an IXMLNode, so the first child answers. No child is a collection, so the
    // second search gives null.
    EXPECT_EQ(FindByInterface<IXMLNode>(children), children->At(0));
    EXPECT_EQ(FindByInterface<IXMLNodeCollection>(children), nullptr);
}

TEST_F(NodeListTest, SubstituteOfANonMemberAppends)
{
    auto document = NewDocument(u"<root><a/></root>");
    auto children = document->RootElement()->ChildList();
    auto stranger = document->NewElement(u"stranger");
    auto replacement = document->NewElement(u"b");
    // The first argument comes back even though it was never in the list, so the result doesn't
    // tell whether anything was replaced.
    EXPECT_EQ(children->Substitute(stranger, replacement), stranger);
    EXPECT_TRUE(HasShape(children, { u"a", u"b" }));

    auto c = document->NewElement(u"c");
    // For a member the old node comes back and the new one takes its place: c stands at 0, ahead
    // of b.
    EXPECT_EQ(children->Substitute(children->At(0), c)->QualifiedName(), u"a");
    EXPECT_TRUE(HasShape(children, { u"c", u"b" }));
}

TEST_F(NodeListTest, BatchChangesTheListOnly)
{
    auto document = NewDocument(u"<root/>");
    auto root = document->RootElement();
    auto children = root->ChildList();
    // From here to EndBatch the list changes without the DOM, which is why the root still reports
    // no children while the list counts one.
    children->BeginBatch();
    EXPECT_EQ(children->BatchDepth(), 1);
    children->Append(document->NewElement(u"a"));
    EXPECT_EQ(children->Count(), 1);
    EXPECT_FALSE(root->HasChildren());
    children->EndBatch();
    EXPECT_EQ(children->BatchDepth(), 0);
    children->Append(document->NewElement(u"b"));
    // The list has a and b, the DOM only b: closing the batch does not write afterwards what was
    // added in it.
    EXPECT_EQ(root->UnderlyingNode()->ChildNodes()->Length(), 1);
}

TEST_F(NodeListTest, RemoveAllEmptiesListAndDOM)
{
    auto document = NewDocument(u"<root><a/><b/>text<c/></root>");
    auto root = document->RootElement();
    // Elements and text go alike, and the DOM is emptied with the list.
    root->ChildList()->RemoveAll();
    EXPECT_EQ(root->ChildList()->Count(), 0);
    EXPECT_FALSE(root->HasChildren());
}

TEST_F(NodeListTest, AutoIndentSurroundsElementsWithFormattingText)
{
    auto document = NewDocument();
    document->SetOptions(document->Options().With(doNodeAutoIndent));
    auto root = document->AppendElement(u"R");
    // Nothing is added around the document element.
    EXPECT_EQ(document->TopLevelNodes()->Count(), 1);

    root->AppendElement(u"A");
    root->AppendElement(u"B");
    // A brings break, indent, element and closing break. B goes after that closing break and needs
    // only indent, element and its own break, so four entries become seven.
    EXPECT_TRUE(HasShape(root->ChildList(), { u"[\r\n]", u"[  ]", u"A", u"[\r\n]", u"[  ]", u"B", u"[\r\n]" }));

    // Positions count the formatting texts: A is entry 2 and B entry 5.
    auto a = root->ChildList()->At(2);
    a->AppendElement(u"C");
    // One level down the line breaks carry the indentation of A itself, two spaces, and the
    // separate indent entry adds one more step for C.
    EXPECT_TRUE(HasShape(a->ChildList(), { u"[\r\n  ]", u"[  ]", u"C", u"[\r\n  ]" }));

    // Text and attributes are never formatted.
    auto b = root->ChildList()->At(5);
    b->ChildList()->Append(document->NewNode(u"text", TNodeKind::Text));
    // B's list has just the text, with no line break or indent around it.
    EXPECT_TRUE(HasShape(b->ChildList(), { u"[text]" }));
    b->SetAttributeValue(u"x", Variant(u"1"));
    EXPECT_EQ(b->AttributeList()->Count(), 1);
}

TEST_F(NodeListTest, FormattingTextIsReportedAndBatchedAsEveryInsertion)
{
    auto document = NewDocument(u"<R><A/></R>");
    document->SetOptions(document->Options().With(doNodeAutoIndent));
    auto a = document->RootElement()->ChildList()->At(0);
    RecordChanges(document);
    // Into the empty list: line break, indent, the element, line break.
    a->AppendElement(u"B");
    std::vector<ChangeReport> expected;
    // Four insertions, each with a report before and one after, all naming A as the changed node.
    for (int i = 0; i < 4; ++i) {
        expected.push_back({ true, u"A", ncChildInserted });
        expected.push_back({ false, u"A", ncChildInserted });
    }
    EXPECT_EQ(reports, expected);

    // In a batch the list changes and the DOM does not, formatting included.
    // (The DOM's own count is compared with itself: some DOMs merge adjacent texts.)
    auto children = a->ChildList();
    // Taken before the batch and compared after it, so the check holds whatever number the DOM in
    // use gives.
    int domChildren = a->UnderlyingNode()->ChildNodes()->Length();
    children->BeginBatch();
    a->AppendElement(u"C");
    children->EndBatch();
    // Four entries from B, then indent, C and break from the batch.
    EXPECT_EQ(children->Count(), 7);
    EXPECT_EQ(a->UnderlyingNode()->ChildNodes()->Length(), domChildren);

    // A read-only node refuses its formatting as it refuses the element.
    a->SetIsReadOnly(true);
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { a->AppendElement(u"D"); }), u"Node is readonly");
    // The formatting comes ahead of the element, so an unchanged count shows that nothing of it
    // was added before the refusal.
    EXPECT_EQ(children->Count(), 7);
}

// A formatting text is answered as a node the first time somebody asks the list for it, and as
// the same node from then on: a child of the list's owner, found where it stands, that the DOM
// holds as its own text. A list held past its owner answers its texts still.
TEST_F(NodeListTest, FormattingTextsAreNodesOfTheListWhenAskedFor)
{
    auto document = NewDocument();
    document->SetOptions(document->Options().With(doNodeAutoIndent));
    auto root = document->AppendElement(u"R");
    auto a = root->AppendElement(u"A");
    a->AppendElement(u"B");
    a->AppendElement(u"C");
    auto children = a->ChildList();
    ASSERT_EQ(children->Count(), 7);
    // Break, indent, B, break, indent, C, break: the texts take up positions though nobody has
    // asked for them as nodes yet.
    EXPECT_EQ(children->PositionOf(u"C"), 5);

    auto last = children->Back();
    // Back, At, SiblingOf and PositionOf must agree on one object for the same entry, not make a
    // new node each time.
    EXPECT_EQ(last, children->At(6));
    EXPECT_EQ(last, children->SiblingOf(children->At(5), 1));
    EXPECT_EQ(children->PositionOf(last), 6);
    EXPECT_EQ(last->Parent(), a);
    EXPECT_EQ(last->Kind(), TNodeKind::Text);
    EXPECT_EQ(last->UnderlyingNode()->NodeValue(), a->UnderlyingNode()->LastChild()->NodeValue());
    // Inserting before a text the list holds alone puts the new nodes before its DOM text.
    a->AppendElement(u"D", 4);
    EXPECT_TRUE(HasShape(children, { u"[\r\n  ]", u"[  ]", u"B", u"[\r\n  ]", u"D", u"[\r\n    ]", u"[  ]", u"C", u"[\r\n  ]" }));
    // D and its line break made seven entries nine, so the last text moved from 6 to 8. The node
    // handed out earlier is still recognised there.
    EXPECT_EQ(children->Detach(last), 8);
    EXPECT_EQ(last->Parent(), nullptr);
    // The DOM text went with the entry, which leaves C as the last child.
    EXPECT_EQ(a->UnderlyingNode()->LastChild()->NodeName(), u"C");

    auto e = root->AppendElement(u"E");
    e->AppendElement(u"F");
    Ref<IXMLNodeList> held = e->ChildList();
    // Takes E out of the tree and then lets go of it, so only the list is left. Its entries stay,
    // and its texts answer no parent.
    root->ChildList()->Detach(e);
    e = nullptr;
    ASSERT_EQ(held->Count(), 4);
    EXPECT_TRUE(HasShape(held, { u"[\r\n  ]", u"[  ]", u"F", u"[\r\n  ]" }));
    EXPECT_EQ(held->Front()->Parent(), nullptr);
}

TEST_F(NodeListTest, AutoIndentAtAnIndexIndentsByTheOwnersDepth)
{
    auto document = NewDocument();
    document->SetOptions(document->Options().With(doNodeAutoIndent));
    auto root = document->AppendElement(u"R");
    root->AppendElement(u"A");
    root->AppendElement(u"B", 2);
    // B took place 2, behind the existing indent, so it gets none of its own. The break after it
    // carries two spaces instead, which now indent A.
    EXPECT_TRUE(HasShape(root->ChildList(), { u"[\r\n]", u"[  ]", u"B", u"[\r\n  ]", u"A", u"[\r\n]" }));

    // Into an empty list, index 1 is the place after the leading line break; the range is
    // checked against the list as that break leaves it, before anything changes.
    auto empty = root->AppendElement(u"E");
    // Counted with its leading break the list would have one entry, so 0 and 1 are valid and 2 is
    // not. The count of 0 below shows that the break was not left behind.
    EXPECT_EQ(MessageOf([&] { empty->AppendElement(u"X", 2); }), u"List index out of bounds (2)");
    EXPECT_EQ(empty->ChildList()->Count(), 0);
    empty->AppendElement(u"C", 1);
    // E is one level below the root, so the text after C has four spaces: two for E and two for a
    // child of it.
    EXPECT_TRUE(HasShape(empty->ChildList(), { u"[\r\n  ]", u"C", u"[\r\n    ]" }));
}

TEST_F(NodeListTest, AutoIndentedDocumentSavesIndented)
{
    auto document = NewDocument();
    document->SetOptions(document->Options().With(doNodeAutoIndent));
    auto root = document->AppendElement(u"R");
    // C is added inside A before B exists, so the formatting of a nested level must not disturb
    // that of the outer one.
    root->AppendElement(u"A")->AppendElement(u"C");
    root->AppendElement(u"B");
    // The formatting texts contain \r\n, while the expected string is written with \n alone.
    WideString saved = SavedWithLineFeeds(document);
    EXPECT_NE(saved.find(u"<R>\n  <A>\n    <C/>\n  </A>\n  <B/>\n</R>"), WideString::npos) << Utf8(saved);
}

TEST_F(NodeListTest, AutoIndentFollowsTheIndentStringAndAnyDepth)
{
    auto document = NewDocument();
    document->SetOptions(document->Options().With(doNodeAutoIndent));
    auto root = document->AppendElement(u"R");
    root->AppendElement(u"A");
    // A new indent string counts from the next insertion on, also for depths met before.
    document->SetNodeIndentStr(u"\t");
    // Each element keeps the indent that was in force when it was added: A two spaces, B a tab,
    // and C none.
    root->AppendElement(u"B");
    document->SetNodeIndentStr(u"");
    root->AppendElement(u"C");
    // Deep below, every level still gets its own number of indents.
    document->SetNodeIndentStr(u" ");
    Ref<IXMLNode> node = root;
    // Makes 99 nested D elements, so the innermost is at depth 99 and the E added to it at depth
    // 100.
    for (int depth = 1; depth < 100; ++depth)
        node = node->AppendElement(u"D");
    node->AppendElement(u"E");

    // Compared as saved: not every DOM keeps adjacent text nodes apart.
    WideString saved = SavedWithLineFeeds(document);
    EXPECT_NE(saved.find(u"<R>\n  <A/>\n\t<B/>\n<C/>\n <D>"), WideString::npos) << Utf8(saved);
    // With one space per level E follows 100 spaces, and the closing tag of the innermost D
    // follows 99.
    WideString deepest = u"<D>\n" + WideString(100, u' ') + u"<E/>\n" + WideString(99, u' ') + u"</D>";
    EXPECT_NE(saved.find(deepest), WideString::npos) << Utf8(saved);
}

} // namespace
} // namespace xsdmill::test
