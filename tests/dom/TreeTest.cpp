/*
 * Checks the tree operations of the DOM engine registered as "xsdmill" through the IDOM
 * interfaces: creating, inserting, moving, replacing, cloning and normalizing nodes, and reading
 * them back. The tests build or parse a small document through the helpers of EngineTest, change
 * it, and compare the outcome by object identity, by list length or by the serialized text from
 * XmlOf. Refused operations are gathered in a parameter table, whose single test body parses a
 * fresh document for each entry and expects a DOMException. The child list test with its table of
 * steps works differently: its steps share one tree, so their order matters.
 */
#include "EngineTest.h"

#include <functional>
#include <vector>

namespace xsdmill::testing {
namespace {

class TreeTest : public EngineTest { };

TEST_F(TreeTest, FollowsMSXMLConventions)
{
    auto document = NewDocument();
    auto element = document->CreateElement(u"a");
    EXPECT_EQ(element->NodeValue(), u"");
    // GetAttribute alone cannot tell a missing attribute from an empty one, since both read as
    // empty text; HasAttribute makes the difference.
    EXPECT_EQ(element->GetAttribute(u"missing"), u"");
    EXPECT_FALSE(element->HasAttribute(u"missing"));

    // appendChild answers the very object passed in; childNodes is one object.
    Ref<IDOMNode> appended = document->AppendChild(element);
    // The cast brings both sides to IDOMNode*, so that two pointers of the same base type are
    // compared.
    EXPECT_EQ(appended.get(), static_cast<IDOMNode*>(element.get()));
    EXPECT_EQ(document->ChildNodes().get(), document->ChildNodes().get());
    EXPECT_EQ(element->Attributes().get(), element->Attributes().get());

    // An empty reference node is not "append".
    EXPECT_THROW(element->InsertBefore(document->CreateTextNode(u"x"), nullptr), DOMException);
    EXPECT_THROW(element->AppendChild(nullptr), DOMException);
    // No XSLT or XPath yet: the failure names the vendor.
    try {
        Query<IDOMNodeQuery>(element)->SelectNodes(u"//a");
        // FAIL returns from the test at once, so the createDocument check below does not run if
        // the query is answered.
        FAIL();
    } catch (const DOMException& e) {
        EXPECT_EQ(e.Message(), u"Property or Method \"selectNodes\" is not supported by DOM Vendor \"xsdmill\"");
    }
    // createDocument ignores its arguments, as the document layer expects.
    auto created = ImplementationByVendorName("xsdmill")->CreateDocument(u"urn:x", u"x:root", nullptr);
    // The qualified name x:root made no root element; a caller has to append one itself.
    EXPECT_FALSE(created->HasChildNodes());
}

// One refused operation. The action has to let the DOMException escape, because the test body is
// what catches it.
struct HierarchyCase {
    // Becomes the suffix of the test's name through the generator at the end of the table, so it
    // must be unique there and made of letters and digits.
    const char* name;
    // The pointer is borrowed from the Ref held in the test body and is valid for the length of
    // the call.
    std::function<void(IDOMDocument*)> action;
};

class HierarchyTest : public EngineTest, public ::testing::WithParamInterface<HierarchyCase> { };

TEST_P(HierarchyTest, RefusedWithDOMException)
{
    // The table relies on this shape: the doctype makes a second one refusable, r is the document
    // element, and its single child c serves as the descendant and as the second owner of an
    // attribute.
    auto document = Parse(u"<!DOCTYPE r><r><c/></r>");
    // Just the exception type is compared, not the message. A setup call inside an action would
    // satisfy this too if it threw, so keep the setup to calls that are expected to succeed.
    EXPECT_THROW(GetParam().action(document), DOMException);
}

// In the cases that are less plain, insertBeforeNonChild passes the document itself as the
// reference node, which is the parent of r and not its child; substringOutside starts at offset 4
// of the three units "abc", past the end; removeForeignAttribute names an attribute that was
// created but not set on r.
INSTANTIATE_TEST_SUITE_P(Cases, HierarchyTest,
    ::testing::Values(
        HierarchyCase { "secondDocumentElement", [](IDOMDocument* d) { d->AppendChild(d->CreateElement(u"x")); } },
        HierarchyCase { "secondDocumentType", [](IDOMDocument* d) { d->AppendChild(ImplementationByVendorName("xsdmill")->CreateDocumentType(u"y", u"", u"")); } },
        HierarchyCase { "textAtDocumentLevel", [](IDOMDocument* d) { d->AppendChild(d->CreateTextNode(u"words")); } },
        HierarchyCase { "ancestorIntoDescendant", [](IDOMDocument* d) { d->DocumentElement()->FirstChild()->AppendChild(d->DocumentElement()); } },
        HierarchyCase { "intoItself", [](IDOMDocument* d) { d->DocumentElement()->AppendChild(d->DocumentElement()); } },
        HierarchyCase { "attributeAsChild", [](IDOMDocument* d) { d->DocumentElement()->AppendChild(d->CreateAttribute(u"x")); } },
        HierarchyCase { "documentAsChild", [](IDOMDocument* d) { d->DocumentElement()->AppendChild(d); } },
        HierarchyCase { "childOfText", [](IDOMDocument* d) { d->CreateTextNode(u"t")->AppendChild(d->CreateElement(u"x")); } },
        HierarchyCase { "removeNonChild", [](IDOMDocument* d) { d->DocumentElement()->RemoveChild(d->CreateElement(u"x")); } },
        HierarchyCase { "replaceNonChild", [](IDOMDocument* d) { d->DocumentElement()->ReplaceChild(d->CreateElement(u"x"), d->CreateElement(u"y")); } },
        HierarchyCase { "insertBeforeNonChild", [](IDOMDocument* d) { d->DocumentElement()->InsertBefore(d->CreateElement(u"x"), d); } },
        HierarchyCase { "invalidName", [](IDOMDocument* d) { d->CreateElement(u"1a"); } },
        HierarchyCase { "prefixWithoutNamespace", [](IDOMDocument* d) { d->CreateElementNS(u"", u"p:a"); } },
        HierarchyCase { "xmlPrefixElsewhere", [](IDOMDocument* d) { d->CreateAttributeNS(u"urn:x", u"xml:lang"); } },
        // A name is checked once for each use; passing as an element's name says nothing
        // about an attribute's, and a failed check is not remembered as passed.
        HierarchyCase { "xmlnsElementNameAsAttribute", [](IDOMDocument* d) {
            // Puts the pair through the check for element names first, so that the next line uses
            // the same namespace and name as an attribute after they have already passed for
            // another use.
            d->CreateElementNS(u"urn:x", u"xmlns:a");
            d->DocumentElement()->SetAttributeNS(u"urn:x", u"xmlns:a", u"v");
        } },
        HierarchyCase { "invalidNameRefusedAgain", [](IDOMDocument* d) {
            // The first two refusals are caught here, so that the action goes on; the third one,
            // by way of SetAttribute, has to escape to the test body.
            EXPECT_THROW(d->CreateElement(u"1a"), DOMException);
            EXPECT_THROW(d->CreateElementNS(u"", u"1a"), DOMException);
            d->DocumentElement()->SetAttribute(u"1a", u"v");
        } },
        HierarchyCase { "attributeInUse", [](IDOMDocument* d) {
            auto r = d->DocumentElement();
            r->SetAttribute(u"k", u"v");
            // The attribute k still belongs to r when it is offered to c. It would have to be
            // removed from r before another element could take it.
            Query<IDOMElement>(r->FirstChild())->SetAttributeNode(r->GetAttributeNode(u"k"));
        } },
        HierarchyCase { "removeForeignAttribute", [](IDOMDocument* d) { d->DocumentElement()->RemoveAttributeNode(d->CreateAttribute(u"k")); } },
        HierarchyCase { "substringOutside", [](IDOMDocument* d) { d->CreateTextNode(u"abc")->SubstringData(4, 1); } },
        HierarchyCase { "doctypeMapIsReadOnly", [](IDOMDocument* d) { d->Doctype()->Attributes()->RemoveNamedItem(u"SYSTEM"); } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeTest, ReplacingTheDocumentElementIsAllowed)
{
    auto document = Parse(u"<r/>");
    auto replacement = document->CreateElement(u"s");
    // A second document element is refused when appended, as the table above shows, so the check
    // made for a replacement must leave the outgoing element out of its count.
    document->ReplaceChild(replacement, document->DocumentElement());
    EXPECT_EQ(document->DocumentElement()->TagName(), u"s");
    auto third = document->CreateElement(u"t");
    document->SetDocumentElement(third);
    EXPECT_EQ(document->DocumentElement()->TagName(), u"t");
    // Both ways of replacing swapped the element instead of adding one: r gave way to s, and s to
    // t.
    EXPECT_EQ(document->ChildNodes()->Length(), 1);
}

TEST_F(TreeTest, InsertingANodeOfAnotherDocumentMovesItThere)
{
    // The prefixed attribute comes before the declaration of its prefix here; the text expected
    // below has the declaration first.
    auto source = Parse(u"<s><item p:k=\"v\" xmlns:p=\"urn:p\"><leaf>text</leaf></item></s>");
    auto target = Parse(u"<t/>");
    auto item = source->DocumentElement()->FirstChild();
    auto answer = target->DocumentElement()->AppendChild(item);
    EXPECT_EQ(answer.get(), item.get());
    EXPECT_EQ(item->OwnerDocument().get(), target.get());
    // The new owner must reach the whole subtree, not just the node that was passed in.
    EXPECT_EQ(item->FirstChild()->OwnerDocument().get(), target.get());
    EXPECT_FALSE(source->DocumentElement()->HasChildNodes());
    // The text of a document ends in a line break, while that of a single element, as for the
    // imported node below, does not.
    EXPECT_EQ(XmlOf(target), u"<t><item xmlns:p=\"urn:p\" p:k=\"v\"><leaf>text</leaf></item></t>\r\n");
    // The source document may go; the moved nodes do not depend on it.
    source = nullptr;
    EXPECT_EQ(Query<IDOMElement>(item)->GetAttributeNS(u"urn:p", u"k"), u"v");

    // The Ref to the parsed document is a temporary that goes at the end of this statement, so the
    // checks that follow depend on the import being a copy of its own.
    auto imported = target->ImportNode(Parse(u"<x a=\"1\"><y/></x>")->DocumentElement(), true);
    EXPECT_EQ(XmlOf(imported), u"<x a=\"1\"><y/></x>");
    EXPECT_EQ(imported->OwnerDocument().get(), target.get());
}

TEST_F(TreeTest, FragmentsInsertTheirChildren)
{
    auto document = Parse(u"<r><z/></r>");
    auto fragment = document->CreateDocumentFragment();
    fragment->AppendChild(document->CreateElement(u"a"));
    fragment->AppendChild(document->CreateTextNode(u"b"));
    // The children go in before z in their own order, which gives a, the text b, then z. The
    // fragment is left empty and can be filled again.
    document->DocumentElement()->InsertBefore(fragment, document->DocumentElement()->FirstChild());
    EXPECT_FALSE(fragment->HasChildNodes());
    EXPECT_EQ(XmlOf(document->DocumentElement()), u"<r><a/>b<z/></r>");
}

TEST_F(TreeTest, ChildListStaysLiveAcrossChanges)
{
    auto document = Parse(u"<r><a/><b/><c/></r>");
    auto root = document->DocumentElement();
    auto children = root->ChildNodes();
    EXPECT_EQ(children->Item(2)->NodeName(), u"c");
    // Removing b at index 1 moves c from index 2 to index 1, and the d appended next takes index
    // 2. The list was fetched once, before the changes.
    root->RemoveChild(children->Item(1));
    EXPECT_EQ(children->Length(), 2);
    EXPECT_EQ(children->Item(1)->NodeName(), u"c");
    root->AppendChild(document->CreateElement(u"d"));
    EXPECT_EQ(children->Item(2)->NodeName(), u"d");
    // An index outside the list answers an empty reference and does not throw, for 3 in a list of
    // three as well as for -1.
    EXPECT_FALSE(children->Item(3));
    EXPECT_FALSE(children->Item(-1));
}

// A child list counts its children once and then follows every change: each writer of the
// children must tell it. The length is checked against the sibling links after each step, and
// the links backwards from the last child against those forwards from the first.
TEST_F(TreeTest, ChildListLengthAndSiblingLinksFollowEveryChange)
{
    auto document = Parse(u"<r><a/>t<b><x/></b><c/></r>");
    auto root = document->DocumentElement();
    // Steps from a over the text t to b, whose single child x makes the second list.
    auto other = root->FirstChild()->NextSibling()->NextSibling();
    auto children = root->ChildNodes();
    auto otherChildren = other->ChildNodes();
    // Asking for both lengths here makes the lists take their counts before the first step, so
    // that the loop tests how the counts are kept up and not a first count.
    ASSERT_EQ(children->Length(), 4);
    ASSERT_EQ(otherChildren->Length(), 1);
    struct Step {
        const char* what;
        std::function<void()> action;
    };
    // Each step works on what the one before left. The root's length goes 4, 5, 6, 8, 8, 7, 7, 6,
    // 7, 8, 8, 0 and that of b goes to 2 and back to 1 in the two moves. When a node moves into b,
    // the root's first child is the text t; after that it is b itself, which could not be appended
    // to itself, so the order must stay.
    const Step steps[] = {
        { "append", [&] { root->AppendChild(document->CreateElement(u"d")); } },
        { "insert before the first", [&] { root->InsertBefore(document->CreateTextNode(u"u"), root->FirstChild()); } },
        { "insert a fragment", [&] {
             auto fragment = document->CreateDocumentFragment();
             fragment->AppendChild(document->CreateElement(u"f"));
             fragment->AppendChild(document->CreateElement(u"g"));
             root->InsertBefore(fragment, root->LastChild());
         } },
        { "replace", [&] { root->ReplaceChild(document->CreateElement(u"h"), root->LastChild()); } },
        { "remove", [&] { root->RemoveChild(root->FirstChild()); } },
        { "move within the list", [&] { root->AppendChild(root->FirstChild()); } },
        { "move into another list", [&] { other->AppendChild(root->FirstChild()); } },
        { "move out of another list", [&] { root->AppendChild(other->FirstChild()); } },
        { "normalize merges texts", [&] {
             // v and w land side by side after the element x, so nine children become eight once
             // they are merged.
             root->AppendChild(document->CreateTextNode(u"v"));
             root->AppendChild(document->CreateTextNode(u"w"));
             root->Normalize();
         } },
        { "text replaces the children", [&] { Query<IDOMNodeExtension>(other)->SetText(u"only"); } },
        { "remove the last", [&] {
             // Runs down to an empty list, where the first and the last link must both be cleared.
             // b stays usable through its own Ref and keeps its one text.
             while (root->HasChildNodes())
                 root->RemoveChild(root->LastChild());
         } },
    };
    auto walked = [](IDOMNode* parent) {
        std::vector<IDOMNode*> forwards;
        for (auto child = parent->FirstChild(); child; child = child->NextSibling())
            forwards.push_back(child.get());
        std::vector<IDOMNode*> backwards;
        // Inserting at the front turns the walk from last to first into document order, so the two
        // vectors can be compared directly.
        for (auto child = parent->LastChild(); child; child = child->PreviousSibling())
            backwards.insert(backwards.begin(), child.get());
        EXPECT_EQ(forwards, backwards);
        return static_cast<int>(forwards.size());
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        EXPECT_EQ(children->Length(), walked(root));
        // Both lists are checked after each step, since a move changes the list a node leaves as
        // well as the one it enters.
        EXPECT_EQ(otherChildren->Length(), walked(other));
    }
}

TEST_F(TreeTest, AttributesByNameAndNamespace)
{
    auto document = NewDocument();
    auto element = document->CreateElement(u"e");
    element->SetAttribute(u"a", u"1");
    element->SetAttributeNS(u"urn:n", u"n:b", u"2");
    // The namespace and the local name identify the attribute, not the prefix: n:b becomes m:b
    // with the value 3 and the length stays at 2.
    element->SetAttributeNS(u"urn:n", u"m:b", u"3");
    EXPECT_EQ(element->Attributes()->Length(), 2);
    EXPECT_EQ(element->GetAttributeNS(u"urn:n", u"b"), u"3");
    EXPECT_EQ(element->GetAttributeNodeNS(u"urn:n", u"b")->Prefix(), u"m");
    EXPECT_TRUE(element->HasAttributeNS(u"urn:n", u"b"));

    auto replacement = document->CreateAttribute(u"a");
    replacement->SetValue(u"9");
    auto old = element->SetAttributeNode(replacement);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->Value(), u"1");
    // The attribute that was replaced comes back without an owner, so it is free to be set
    // elsewhere.
    EXPECT_FALSE(old->OwnerElement());
    EXPECT_EQ(replacement->OwnerElement().get(), element.get());
    // The replacement takes the place of the old a at index 0 and is not moved behind m:b.
    EXPECT_EQ(element->Attributes()->Item(0)->NodeValue(), u"9");

    auto map = element->Attributes();
    EXPECT_EQ(map->RemoveNamedItemNS(u"urn:n", u"b")->NodeValue(), u"3");
    // Removing by an absent name answers nothing through the map and is silently accepted by the
    // element; neither throws.
    EXPECT_FALSE(map->RemoveNamedItem(u"absent"));
    element->RemoveAttribute(u"absent");
    element->RemoveAttribute(u"a");
    EXPECT_EQ(map->Length(), 0);

    // xmlns attributes belong to the xmlns namespace however they are made.
    element->SetAttribute(u"xmlns:q", u"urn:q");
    EXPECT_EQ(element->GetAttributeNode(u"xmlns:q")->NamespaceURI(), u"http://www.w3.org/2000/xmlns/");
}

TEST_F(TreeTest, CharacterDataWorksInUtf16Units)
{
    auto document = NewDocument();
    auto text = document->CreateTextNode(u"h\u00e9llo \U0001F600");
    // Six units for the letters and the space, and two for the surrogate pair of the emoji.
    EXPECT_EQ(text->Length(), 8);
    text->ReplaceData(1, 1, u"e");
    text->InsertData(0, u"\u20AC");
    // With the euro sign put in front, the space is at index 6, so this deletes just the space.
    text->DeleteData(6, 1);
    EXPECT_EQ(text->Data(), u"\u20AChello\U0001F600");
    // A count that runs past the end is cut to what is there; an offset past the end is refused,
    // as substringOutside shows.
    EXPECT_EQ(text->SubstringData(1, 100), u"hello\U0001F600");

    auto parent = document->CreateElement(u"p");
    parent->AppendChild(text);
    auto tail = text->SplitText(3);
    EXPECT_EQ(text->Data(), u"\u20AChe");
    EXPECT_EQ(tail->Data(), u"llo\U0001F600");
    EXPECT_EQ(text->NextSibling().get(), static_cast<IDOMNode*>(tail.get()));

    parent->AppendChild(document->CreateTextNode(u""));
    parent->AppendChild(document->CreateCDATASection(u"c"));
    parent->Normalize();
    // Four children become two: the split halves join again, the empty text is dropped, and the
    // CDATA section is not merged into the text before it.
    EXPECT_EQ(parent->ChildNodes()->Length(), 2);
    EXPECT_EQ(parent->FirstChild()->NodeValue(), u"\u20AChello\U0001F600");
}

TEST_F(TreeTest, CloneCopiesWithoutTheParent)
{
    auto document = Parse(u"<r><e a=\"1\"><f>t</f></e></r>");
    auto element = document->DocumentElement()->FirstChild();
    auto shallow = element->CloneNode(false);
    // A shallow copy leaves out the children but keeps the attributes.
    EXPECT_EQ(XmlOf(shallow), u"<e a=\"1\"/>");
    auto deep = element->CloneNode(true);
    EXPECT_EQ(XmlOf(deep), u"<e a=\"1\"><f>t</f></e>");
    EXPECT_FALSE(deep->ParentNode());
    EXPECT_EQ(deep->OwnerDocument().get(), document.get());

    auto copy = document->CloneNode(true);
    EXPECT_EQ(XmlOf(copy), XmlOf(document));
    // Equal text is not enough here: the copy must have a document element of its own.
    EXPECT_NE(Query<IDOMDocument>(copy)->DocumentElement().get(), document->DocumentElement().get());
}

TEST_F(TreeTest, TextOfNodes)
{
    auto document = Parse(u"<r>a<b>b<!--c-->d</b><![CDATA[e]]><?p f?></r>");
    // Collects a, b, d and e: text at any depth and CDATA count, the comment c and the data of the
    // processing instruction do not.
    EXPECT_EQ(Query<IDOMNodeExtension>(document->DocumentElement())->Text(), u"abde");
    auto extension = Query<IDOMNodeExtension>(document->DocumentElement());
    extension->SetText(u"new");
    EXPECT_EQ(XmlOf(document->DocumentElement()), u"<r>new</r>");
}

} // namespace
} // namespace xsdmill::testing
