// The behaviour of the IDOM interfaces that the node and document layers rely on, whatever
// vendor stands behind them: natively the DOM engine "xsdmill", on Windows "MSXML". A test that
// only holds for one vendor says so and is skipped on the other.

#include "xsdmill/base/Stream.h"
#include "xsdmill/xml/idom/DOMInterfaces.h"
#include "xsdmill/xml/idom/DOMMessages.h"
#include "xsdmill/xml/idom/DOMVendor.h"
#include "xsdmill/xml/idom/Namespaces.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace xsdmill;

namespace {

// The tests compare in UTF-8, so that expected values can be plain literals and gtest prints
// readable text when they differ.
std::string U8(const WideString& text)
{
    return Utf8FromWide(text);
}

// Goes by the default vendor, which is also the one the fixture works with, since it asks for the
// empty name.
bool VendorIsMSXML()
{
    return DefaultVendorName() == "MSXML";
}

// Wine's MSXML stands in for Microsoft's under Wine and lacks some of it; where it does, the test
// says so and checks what the adapter controls instead.
bool RunningUnderWine()
{
#ifdef _WIN32
    // Wine's own ntdll exports wine_get_version, so finding that export tells it apart.
    // GetModuleHandleW adds no reference to the module, so there is nothing to release.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// Expands to a bare if whose body returns from the enclosing function, so it belongs at the top
// level of a test body: in a helper it would leave just the helper, and an else after it would
// attach to the hidden if.
#define SKIP_UNLESS_MSXML() \
    if (!VendorIsMSXML())   \
    GTEST_SKIP() << "holds for the vendor MSXML only"

// Runs `operation` and answers the message of the DOMException it raised.
std::string DOMFailureOf(const std::function<void()>& operation)
{
    // The handler for DOMException comes first, so that it is chosen even where the exception is a
    // std::exception as well.
    try {
        operation();
    } catch (const DOMException& failure) {
        return U8(failure.Message());
    } catch (const std::exception& failure) {
        // The prefix marks a failure of the wrong type. Callers compare with an exact message or
        // search for this prefix, so its wording must match the one in ExpectWineMSXMLFailure.
        return std::string("not a DOMException: ") + failure.what();
    }
    // Callers test for this exact text, so it must not be changed here alone.
    return "no failure";
}

// Builds the adapter's own refusal for comparison, with the member's name first and the default
// vendor second. For the vendor "xsdmill" and the member normalize it names both in quotes.
std::string NotSupportedMessage(const char16_t* member)
{
    return U8(Format(DOMMessages::NotSupported, member, WideFromNarrow(DefaultVendorName())));
}

// A member Wine's MSXML does not implement: the adapter still asks MSXML, whose failure comes
// back as a DOMException, rather than refusing the member itself.
void ExpectWineMSXMLFailure(const std::function<void()>& operation, const char16_t* member)
{
    // The operation runs once and its outcome is judged three times: it failed at all, it was not
    // refused by the adapter's own message, and what came out was a DOMException.
    std::string failure = DOMFailureOf(operation);
    EXPECT_NE(failure, "no failure") << U8(member);
    EXPECT_NE(failure, NotSupportedMessage(member));
    EXPECT_EQ(failure.find("not a DOMException"), std::string::npos) << failure;
}

// Gives each test a new implementation object reference and an empty document of the default
// vendor. BuildRoot fills that document, while Parse and NewDocument make others beside it.
class DOMContract : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before the implementation is asked for any document. The variable lives outside the
        // fixture and is not put back afterwards, so the value stays for tests that run later in
        // the same process.
        DOMDocumentClassID = MSXML40DocumentClassID;
        implementation = ImplementationByVendorName("");
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests may use
        // both members without checking them.
        ASSERT_TRUE(implementation);
        document = implementation->CreateDocument(u"", u"", nullptr);
        ASSERT_TRUE(document);
    }

    // A document separate from the fixture's own, for loading into or for a second tree.
    Ref<IDOMDocument> NewDocument() { return implementation->CreateDocument(u"", u"", nullptr); }

    // A document parsed from text without validation or external resources.
    Ref<IDOMDocument> Parse(const WideString& text)
    {
        // The options are set before the load because they govern it; with async off, the tree is
        // complete when LoadXml returns.
        auto parsed = NewDocument();
        auto options = Query<IDOMParseOptions>(parsed);
        options->SetAsync(false);
        options->SetValidate(false);
        options->SetResolveExternals(false);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that answers one. After a failed parse the caller still gets the
        // document, without the tree it expects.
        EXPECT_TRUE(Query<IDOMPersist>(parsed)->LoadXml(text)) << U8(text) << ": " << U8(Query<IDOMParseError>(parsed)->Reason());
        return parsed;
    }

    // <root a="1"><first/>text<last/></root>, appended to the fixture's document.
    Ref<IDOMElement> BuildRoot()
    {
        // Call it once in a test: the document takes a single root. Many tests count on the three
        // children, with the text in the middle, and on the one attribute.
        auto root = document->CreateElement(u"root");
        document->AppendChild(root);
        root->SetAttribute(u"a", u"1");
        root->AppendChild(document->CreateElement(u"first"));
        root->AppendChild(document->CreateTextNode(u"text"));
        root->AppendChild(document->CreateElement(u"last"));
        return root;
    }

    std::filesystem::path TemporaryFile(const char* name)
    {
        auto path = std::filesystem::temp_directory_path() / (std::string("xsdmill-domcontract-") + name);
        // Clears what an earlier run may have left, so that one test can rely on the file being
        // absent and another can take its existence as proof of the save. Removing a file that is
        // not there is no error.
        std::filesystem::remove(path);
        return path;
    }

    // Set by SetUp through the empty vendor name and used by the helpers above to make further
    // documents.
    Ref<IDOMImplementation> implementation;
    // Empty until a test adds something; BuildRoot appends its root here.
    Ref<IDOMDocument> document;
};

// The vendor registry.

TEST(DOMVendorRegistry, AnEmptyNameAnswersTheDefaultVendor)
{
#ifdef _WIN32
    EXPECT_EQ(DefaultVendorName(), "MSXML");
#else
    EXPECT_EQ(DefaultVendorName(), "xsdmill");
#endif
    EXPECT_EQ(VendorByName("")->VendorDescription(), DefaultVendorName());
    // Compares the registered objects themselves, so the empty name must lead to the same vendor
    // and not to an equal one.
    EXPECT_EQ(VendorByName(DefaultVendorName()), VendorByName(""));
}

TEST(DOMVendorRegistry, NamesAreComparedWithCase)
{
    NarrowString name = DefaultVendorName();
    // The other spelling must differ from the real name for either vendor: "MSXML" becomes
    // "msxml", while "xsdmill" is lowercase already and goes through the loop below to become
    // "XSDMILL".
    NarrowString otherCase = U8(AsciiLowercase(WideFromNarrow(name)));
    if (otherCase == name) {
        for (auto& c : otherCase)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    try {
        VendorByName(otherCase);
        // FAIL ends the test by returning, so the handler below sees nothing but the exception
        // from VendorByName.
        FAIL() << otherCase << " was found";
    } catch (const Exception& failure) {
        EXPECT_EQ(U8(failure.Message()), "No matching DOM Vendor");
    }
}

// Carries the name of the vendor already registered and nothing else: it answers no
// implementation, so it is of no use beyond the attempt to add it.
class ImpostorVendor final : public TDOMVendor {
public:
    NarrowString VendorDescription() override { return DefaultVendorName(); }
    Ref<IDOMImplementation> CreateImplementation() override { return nullptr; }
};

TEST(DOMVendorRegistry, ASecondVendorOfTheSameNameIsRefused)
{
    // Kept to show at the end that the refused attempt did not displace the vendor that was there.
    TDOMVendor* registered = VendorByName("");
    ImpostorVendor impostor;
    try {
        AddVendor(&impostor);
        // Reached if the second vendor is accepted after all. It must leave the registry again,
        // because impostor lives on the stack and the pointer would outlast it.
        RemoveVendor(&impostor);
        FAIL() << "a second vendor was added";
    } catch (const Exception& failure) {
        EXPECT_EQ(U8(failure.Message()), "\"" + DefaultVendorName() + "\" DOMImplementation already registered");
    }
    EXPECT_EQ(VendorByName(""), registered);
}

// Documents and values.

TEST_F(DOMContract, CreateDocumentIgnoresItsArgumentsAndAnswersAnEmptyDocument)
{
    auto created = implementation->CreateDocument(u"urn:orders", u"o:orders", nullptr);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->NodeType(), DOCUMENT_NODE);
    // Although a namespace and a qualified name were given, there is no root element; code that
    // wants one creates and appends it.
    EXPECT_FALSE(created->DocumentElement());
    EXPECT_FALSE(created->HasChildNodes());
    EXPECT_FALSE(created->Doctype());
}

TEST_F(DOMContract, ImplementationKnowsTheXMLFeature)
{
    EXPECT_TRUE(implementation->HasFeature(u"XML", u"1.0"));
    // A document leads back to an implementation, so code holding just the document can still make
    // others.
    EXPECT_TRUE(document->Implementation());
}

TEST_F(DOMContract, AbsentValuesReadAsEmptyText)
{
    auto root = BuildRoot();
    EXPECT_EQ(U8(root->NodeValue()), "");
    EXPECT_EQ(U8(document->NodeValue()), "");
    EXPECT_EQ(U8(root->GetAttribute(u"missing")), "");
    EXPECT_EQ(U8(root->GetAttributeNS(u"urn:none", u"missing")), "");
    // Text getters answer empty text for what is absent; a getter for a node answers an empty
    // reference, which is how absence can be told from an empty value.
    EXPECT_FALSE(root->GetAttributeNode(u"missing"));
    // An element made by CreateElement has neither a namespace nor a prefix, and both read as
    // empty text.
    EXPECT_EQ(U8(root->NamespaceURI()), "");
    EXPECT_EQ(U8(root->Prefix()), "");
}

TEST_F(DOMContract, NodeValuesOfTheValuedKinds)
{
    auto root = BuildRoot();
    std::vector<Ref<IDOMNode>> nodes {
        document->CreateTextNode(u"t"),
        document->CreateComment(u"c"),
        document->CreateCDATASection(u"d"),
        document->CreateProcessingInstruction(u"pi", u"p"),
        document->CreateAttribute(u"at"),
    };
    for (auto& node : nodes) {
        // The value is plain text, not markup: the characters <&> come back as they were set, with
        // no escaping at this level.
        node->SetNodeValue(u"changed <&>");
        EXPECT_EQ(U8(node->NodeValue()), "changed <&>") << U8(node->NodeName());
    }
}

// The node kinds, each through its own interface.

TEST_F(DOMContract, EveryNodeKindAnswersItsTypeNameAndInterface)
{
    struct Case {
        Ref<IDOMNode> node;
        int type;
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        bool (*hasInterface)(IDOMNode*);
    };
    // Entities and notations: DocumentTypeEntitiesAndNotations.
    auto parsed = Parse(u"<!DOCTYPE r [<!ENTITY e 'v'>]><r/>");
    // The doctype comes from a parsed document because createDocumentType is not supported under
    // MSXML; see MembersMSXMLDoesNotSupport.
    auto doctype = parsed->Doctype();
    ASSERT_TRUE(doctype);
    // The interface checks also fix how the kinds relate: a CDATA section is a text as well, a
    // comment is not, and the document carries loading, parse options and the parse error on the
    // same object.
    Case cases[] = {
        { document->CreateElement(u"e"), ELEMENT_NODE, "e", [](IDOMNode* n) { return bool(Query<IDOMElement>(n)); } },
        { document->CreateAttribute(u"a"), ATTRIBUTE_NODE, "a", [](IDOMNode* n) { return bool(Query<IDOMAttr>(n)); } },
        { document->CreateTextNode(u"t"), TEXT_NODE, "#text", [](IDOMNode* n) { return Query<IDOMText>(n) && Query<IDOMCharacterData>(n); } },
        { document->CreateCDATASection(u"c"), CDATA_SECTION_NODE, "#cdata-section", [](IDOMNode* n) { return Query<IDOMCDATASection>(n) && Query<IDOMText>(n); } },
        { document->CreateEntityReference(u"r"), ENTITY_REFERENCE_NODE, "r", [](IDOMNode* n) { return bool(Query<IDOMEntityReference>(n)); } },
        { document->CreateProcessingInstruction(u"pi", u"d"), PROCESSING_INSTRUCTION_NODE, "pi", [](IDOMNode* n) { return bool(Query<IDOMProcessingInstruction>(n)); } },
        { document->CreateComment(u"c"), COMMENT_NODE, "#comment", [](IDOMNode* n) { return Query<IDOMComment>(n) && !Query<IDOMText>(n); } },
        { document, DOCUMENT_NODE, "#document", [](IDOMNode* n) { return Query<IDOMDocument>(n) && Query<IDOMPersist>(n) && Query<IDOMParseOptions>(n) && Query<IDOMParseError>(n); } },
        { doctype, DOCUMENT_TYPE_NODE, "r", [](IDOMNode* n) { return bool(Query<IDOMDocumentType>(n)); } },
        { document->CreateDocumentFragment(), DOCUMENT_FRAGMENT_NODE, "#document-fragment", [](IDOMNode* n) { return bool(Query<IDOMDocumentFragment>(n)); } },
    };
    for (auto& c : cases) {
        // Stops at an empty node before the lines below use it, with the expected name to tell
        // which entry it was.
        ASSERT_TRUE(c.node) << c.name;
        EXPECT_EQ(c.node->NodeType(), c.type) << c.name;
        EXPECT_EQ(U8(c.node->NodeName()), c.name) << c.type;
        EXPECT_TRUE(c.hasInterface(c.node)) << c.name;
        // Asked of each kind in the table, whatever its own interface is.
        EXPECT_TRUE(Query<IDOMNodeExtension>(c.node)) << c.name;
    }
}

// The same objects come back where the node layer keeps them.

TEST_F(DOMContract, AppendChildAnswersTheNodeItWasGiven)
{
    auto root = document->CreateElement(u"root");
    // Checks identity, not equality: the caller may go on using either reference for the same
    // node.
    EXPECT_EQ(document->AppendChild(root).get(), static_cast<IDOMNode*>(root.get()));
    auto child = document->CreateElement(u"child");
    EXPECT_EQ(root->AppendChild(child).get(), static_cast<IDOMNode*>(child.get()));
}

TEST_F(DOMContract, ListsMapsAndTheOwnerDocumentAreKeptPerNode)
{
    auto root = BuildRoot();
    // Two separate calls must give one object, so that a list or map can be kept and compared by
    // pointer.
    EXPECT_EQ(root->ChildNodes().get(), root->ChildNodes().get());
    EXPECT_EQ(root->Attributes().get(), root->Attributes().get());
    EXPECT_EQ(root->OwnerDocument().get(), root->OwnerDocument().get());
    // Wine's MSXML has no entities or notations maps (see DocumentTypeEntitiesAndNotations).
    if (RunningUnderWine())
        return;
    // The Ref to the parsed document is a temporary that ends with this statement, so the doctype
    // has to stay usable through its own reference.
    auto doctype = Parse(u"<!DOCTYPE r [<!ENTITY e 'v'>]><r/>")->Doctype();
    ASSERT_TRUE(doctype);
    EXPECT_EQ(doctype->Entities().get(), doctype->Entities().get());
    EXPECT_EQ(doctype->Notations().get(), doctype->Notations().get());
}

TEST_F(DOMContract, AChildListFollowsTheTree)
{
    auto root = BuildRoot();
    auto children = root->ChildNodes();
    EXPECT_EQ(children->Length(), 3);
    // The list was fetched before this call, so the new length and the comment at index 3 show
    // that it follows the tree and is no snapshot.
    root->AppendChild(document->CreateComment(u"c"));
    EXPECT_EQ(children->Length(), 4);
    EXPECT_EQ(U8(children->Item(3)->NodeName()), "#comment");
    // Index 4 is one past the end of four children. Both ends of the range answer an empty
    // reference and do not throw.
    EXPECT_FALSE(children->Item(4));
    EXPECT_FALSE(children->Item(-1));
}

TEST_F(DOMContract, NodesWithoutAttributesAnswerNoMap)
{
    // An element without attributes still has a map, though an empty one; texts and comments have
    // no map at all, so test the reference before using it.
    EXPECT_TRUE(document->CreateElement(u"e")->Attributes());
    EXPECT_FALSE(document->CreateTextNode(u"t")->Attributes());
    EXPECT_FALSE(document->CreateComment(u"c")->Attributes());
}

// HasAttributes answers what the attribute map counts, and false where no map is asked for;
// HasAttributeWithPrefix whether the map holds an attribute of the prefix.
TEST_F(DOMContract, HasAttributesAnswersWhatTheMapCounts)
{
    // The children in order are e, d, p:q, the text, the comment, the processing instruction and
    // s, so the table below reaches the three that are not elements as items 3, 4 and 5.
    auto parsed = Parse(u"<r a='1'><e/><d xmlns='urn:d'/><p:q xmlns:p='urn:p'/>t<!--c--><?pi data?><s xmlns:p='urn:p' p:b='2'/></r>");
    auto root = parsed->DocumentElement();
    struct Case {
        const char* name;
        Ref<IDOMNode> node;
        bool expected;
        // Whether some attribute has the prefix xmlns. The declaration xmlns='urn:d' has no prefix
        // and does not count, while xmlns:p does.
        bool declaresPrefix;
        // Whether some attribute has the prefix p. It is true for s alone, through p:b; the
        // element name p:q and the declaration xmlns:p do not count.
        bool hasPrefixP;
    } cases[] = {
        { "an element with an attribute", root, true, false, false },
        { "an element without", root->FirstChild(), false, false, false },
        { "an element with only a default declaration", root->FirstChild()->NextSibling(), true, false, false },
        { "an element with only a prefix declaration", root->FirstChild()->NextSibling()->NextSibling(), true, true, false },
        { "an element with a prefixed attribute", root->LastChild(), true, true, true },
        { "a text", root->ChildNodes()->Item(3), false, false, false },
        { "a comment", root->ChildNodes()->Item(4), false, false, false },
        { "a processing instruction", root->ChildNodes()->Item(5), false, false, false },
        { "the document", parsed, false, false, false },
        { "an attribute", Query<IDOMElement>(root)->GetAttributeNode(u"a"), false, false, false },
    };
    for (auto& hasCase : cases) {
        SCOPED_TRACE(hasCase.name);
        ASSERT_TRUE(hasCase.node);
        EXPECT_EQ(hasCase.node->HasAttributes(), hasCase.expected);
        EXPECT_EQ(hasCase.node->HasAttributeWithPrefix(u"xmlns"), hasCase.declaresPrefix);
        EXPECT_EQ(hasCase.node->HasAttributeWithPrefix(u"p"), hasCase.hasPrefixP);
    }
    auto element = Query<IDOMElement>(root->FirstChild());
    element->SetAttribute(u"b", u"2");
    // The same element goes from no attribute to one and back to none, so an answer remembered
    // from the first question would show here.
    EXPECT_TRUE(element->HasAttributes());
    element->RemoveAttribute(u"b");
    EXPECT_FALSE(element->HasAttributes());
}

// PrefixView, LocalNameView and NodeValueEquals answer what Prefix, LocalName and NodeValue
// would, read in place: for the kinds that keep a value and those that have none, values kept
// one byte a character or two, short and long, and after the value changed.
TEST_F(DOMContract, ViewsAnswerAsTheCopies)
{
    // The values cover the ways of storing them: b fits one byte a character, c does not, a is
    // short and d is long.
    auto parsed = Parse(u"<p:r xmlns:p='urn:Example:P' a='short' b='caf\u00e9' c='\u0416\u0416' d='a value well past a few characters'>t<!--c--><?pi data?></p:r>");
    auto root = Query<IDOMElement>(parsed->DocumentElement());
    // Looks up an attribute of the root and answers it as a plain node, so that it can stand in
    // the table beside nodes of other kinds. It holds root by reference and must not outlive it.
    auto attribute = [&](const char16_t* name) { return Ref<IDOMNode>(root->GetAttributeNode(name)); };
    struct Case {
        const char* name;
        Ref<IDOMNode> node;
    } cases[] = {
        { "a prefixed element", root },
        { "a declaration", attribute(u"xmlns:p") },
        { "a short value", attribute(u"a") },
        { "a Latin-1 value", attribute(u"b") },
        { "a value beyond Latin-1", attribute(u"c") },
        { "a long value", attribute(u"d") },
        { "a text", root->ChildNodes()->Item(0) },
        { "a comment", root->ChildNodes()->Item(1) },
        { "a processing instruction", root->ChildNodes()->Item(2) },
        { "the document", parsed },
    };
    for (auto& viewCase : cases) {
        SCOPED_TRACE(viewCase.name);
        ASSERT_TRUE(viewCase.node);
        IDOMNode* node = viewCase.node.get();
        // The view is copied into a WideString first, so that both sides of the comparison have
        // the same type.
        EXPECT_EQ(WideString(node->PrefixView()), node->Prefix());
        EXPECT_EQ(WideString(node->LocalNameView()), node->LocalName());
        WideString value = node->NodeValue();
        EXPECT_TRUE(node->NodeValueEquals(value, false));
        EXPECT_TRUE(node->NodeValueEquals(value, true));
        // One unit too many must not match, which a comparison stopping at the end of the stored
        // value would miss. For a node without a value this compares empty text with "x".
        EXPECT_FALSE(node->NodeValueEquals(value + u"x", true));
        // Taking substr(1) of empty text would throw, and some of these nodes have no value.
        if (!value.empty()) {
            // Drops the first unit, as in "hort" for "short", so that a match on the end of the
            // value is not taken for equality.
            EXPECT_FALSE(node->NodeValueEquals(value.substr(1), false));
        }
    }
    // Only ASCII letters match regardless of case.
    auto declaration = attribute(u"xmlns:p");
    EXPECT_TRUE(declaration->NodeValueEquals(u"URN:example:p", true));
    EXPECT_FALSE(declaration->NodeValueEquals(u"URN:example:p", false));
    // The capital and the small e with acute differ even when case is ignored, whereas CAF matches
    // caf in the next line, where the accented letter is written the same.
    EXPECT_FALSE(attribute(u"b")->NodeValueEquals(u"CAF\u00c9", true));
    EXPECT_TRUE(attribute(u"b")->NodeValueEquals(u"CAF\u00e9", true));
    EXPECT_FALSE(attribute(u"c")->NodeValueEquals(u"\u0436\u0436", true));
    auto written = Query<IDOMAttr>(attribute(u"a"));
    // Written after the earlier comparisons on the same node, so the old text "short" must no
    // longer match.
    written->SetValue(u"Another Value");
    EXPECT_TRUE(written->NodeValueEquals(u"another value", true));
    EXPECT_FALSE(written->NodeValueEquals(u"short", false));
}

// Node arguments.

TEST_F(DOMContract, EmptyNodeArgumentsFail)
{
    auto root = BuildRoot();
    // A real child for the calls that lack just one of their two nodes, so that the missing one is
    // what gets refused.
    auto first = root->FirstChild();
    // The message has to be the same for each of these members, which means the empty argument is
    // caught in a common way and not left to the vendor's own wording.
    std::pair<const char*, std::function<void()>> cases[] = {
        { "insertBefore without a reference node", [&] { root->InsertBefore(document->CreateElement(u"x"), nullptr); } },
        { "insertBefore without a new node", [&] { root->InsertBefore(nullptr, first); } },
        { "replaceChild without a new node", [&] { root->ReplaceChild(nullptr, first); } },
        { "replaceChild without an old node", [&] { root->ReplaceChild(document->CreateElement(u"x"), nullptr); } },
        { "removeChild", [&] { root->RemoveChild(nullptr); } },
        { "appendChild", [&] { root->AppendChild(nullptr); } },
        { "setNamedItem", [&] { root->Attributes()->SetNamedItem(nullptr); } },
        { "setAttributeNode", [&] { root->SetAttributeNode(nullptr); } },
        { "removeAttributeNode", [&] { root->RemoveAttributeNode(nullptr); } },
        { "documentElement", [&] { document->SetDocumentElement(nullptr); } },
    };
    for (auto& [what, operation] : cases)
        EXPECT_EQ(DOMFailureOf(operation), "Node cannot be null") << what;
    // Nothing was changed by the failed calls.
    EXPECT_EQ(root->ChildNodes()->Length(), 3);
    EXPECT_EQ(root->Attributes()->Length(), 1);
    ASSERT_TRUE(document->DocumentElement());
    EXPECT_EQ(U8(document->DocumentElement()->TagName()), "root");
}

TEST_F(DOMContract, AWrongPlaceInTheTreeFailsAsADOMException)
{
    auto root = BuildRoot();
    // Checked under Wine too, so it stands before the early return. The wording is left open,
    // since it differs between vendors; it is enough that some failure is raised.
    EXPECT_NE(DOMFailureOf([&] { root->AppendChild(document->CreateAttribute(u"x")); }), "no failure");
    EXPECT_EQ(root->ChildNodes()->Length(), 3);
    // Wine's MSXML lets an element take its own ancestor as a child and a document take a
    // second element; Microsoft's MSXML refuses both.
    if (RunningUnderWine())
        return;
    // Offers root to its own child first, which would close a loop in the tree.
    EXPECT_NE(DOMFailureOf([&] { root->FirstChild()->AppendChild(root); }), "no failure");
    EXPECT_NE(DOMFailureOf([&] { document->AppendChild(document->CreateElement(u"second")); }), "no failure");
    // Neither refused call left a trace: root still has first, the text and last.
    EXPECT_EQ(root->ChildNodes()->Length(), 3);
}

// Changing the tree.

TEST_F(DOMContract, InsertReplaceRemoveAndWalk)
{
    auto root = BuildRoot();
    auto first = root->FirstChild();
    auto last = root->LastChild();
    // The new element goes before last, which gives first, the text, inserted, last.
    auto inserted = root->InsertBefore(document->CreateElement(u"inserted"), last);
    EXPECT_EQ(U8(inserted->NodeName()), "inserted");
    EXPECT_EQ(U8(last->PreviousSibling()->NodeName()), "inserted");
    EXPECT_EQ(U8(first->NextSibling()->NodeName()), "#text");
    EXPECT_EQ(U8(first->ParentNode()->NodeName()), "root");
    EXPECT_FALSE(first->PreviousSibling());
    EXPECT_FALSE(last->NextSibling());

    auto replaced = root->ReplaceChild(document->CreateElement(u"replacement"), first);
    // ReplaceChild answers the node that was taken out, not the one put in, and that node has no
    // parent any more.
    EXPECT_EQ(U8(replaced->NodeName()), "first");
    EXPECT_FALSE(replaced->ParentNode());
    EXPECT_EQ(U8(root->FirstChild()->NodeName()), "replacement");

    auto removed = root->RemoveChild(last);
    EXPECT_EQ(U8(removed->NodeName()), "last");
    EXPECT_EQ(U8(root->LastChild()->NodeName()), "inserted");
    // Of the four children, last is gone, which leaves replacement, the text and inserted.
    EXPECT_EQ(root->ChildNodes()->Length(), 3);
    EXPECT_TRUE(root->HasChildNodes());
    EXPECT_FALSE(removed->HasChildNodes());
}

TEST_F(DOMContract, AFragmentIsInsertedAsItsChildren)
{
    auto root = BuildRoot();
    auto fragment = document->CreateDocumentFragment();
    fragment->AppendChild(document->CreateElement(u"f1"));
    fragment->AppendChild(document->CreateElement(u"f2"));
    root->AppendChild(fragment);
    // Wine's MSXML appends the fragment node itself, as one child.
    if (RunningUnderWine())
        return;
    // Three children from BuildRoot and the two from the fragment; the fragment itself does not
    // become a child and ends up empty.
    EXPECT_EQ(root->ChildNodes()->Length(), 5);
    EXPECT_EQ(U8(root->LastChild()->NodeName()), "f2");
    EXPECT_FALSE(fragment->HasChildNodes());
}

TEST_F(DOMContract, CloneIsDeepOrShallow)
{
    auto root = BuildRoot();
    auto deep = root->CloneNode(true);
    auto shallow = root->CloneNode(false);
    EXPECT_EQ(deep->ChildNodes()->Length(), 3);
    EXPECT_FALSE(shallow->HasChildNodes());
    // The shallow copy has no children but still carries the attribute a.
    EXPECT_EQ(U8(Query<IDOMElement>(shallow)->GetAttribute(u"a")), "1");
    // The copy stands alone until it is inserted somewhere, and making it leaves the original's
    // three children in place.
    EXPECT_FALSE(deep->ParentNode());
    EXPECT_EQ(root->ChildNodes()->Length(), 3);
}

TEST_F(DOMContract, ANodeOfAnotherDocumentCanBeInserted)
{
    auto root = BuildRoot();
    auto other = Parse(u"<other><inner>x</inner></other>");
    // The node goes straight from one document into the other, with no import first; its text
    // content comes along.
    root->AppendChild(other->DocumentElement()->FirstChild());
    EXPECT_EQ(U8(root->LastChild()->NodeName()), "inner");
    EXPECT_EQ(U8(NodeExtensionOf(root->LastChild())->Text()), "x");
}

TEST_F(DOMContract, NormalizeOnAnElement)
{
    auto root = document->CreateElement(u"root");
    document->AppendChild(root);
    root->AppendChild(document->CreateTextNode(u"a"));
    root->AppendChild(document->CreateTextNode(u"b"));
    // The outcome is kept and not asserted at once, because what it should be depends on the
    // vendor.
    std::string failure = DOMFailureOf([&] { root->Normalize(); });
    // Wine's MSXML does not implement IXMLDOMElement::normalize and answers E_NOTIMPL; what the
    // adapter owns is that it asks MSXML rather than refusing the member itself.
    if (VendorIsMSXML() && failure != "no failure") {
        EXPECT_NE(failure, NotSupportedMessage(u"normalize"));
        return;
    }
    // Elsewhere the call must succeed and join the neighbouring texts "a" and "b" into one node.
    EXPECT_EQ(failure, "no failure");
    ASSERT_EQ(root->ChildNodes()->Length(), 1);
    EXPECT_EQ(U8(root->FirstChild()->NodeValue()), "ab");
}

TEST_F(DOMContract, NormalizeIsNotSupportedOnOtherNodes)
{
    SKIP_UNLESS_MSXML();
    // The adapter refuses this itself, with its own message, for a text and for the document;
    // elements are treated differently, as the test above shows.
    EXPECT_EQ(DOMFailureOf([&] { document->CreateTextNode(u"t")->Normalize(); }), NotSupportedMessage(u"normalize"));
    EXPECT_EQ(DOMFailureOf([&] { document->Normalize(); }), NotSupportedMessage(u"normalize"));
}

TEST_F(DOMContract, MembersMSXMLDoesNotSupport)
{
    SKIP_UNLESS_MSXML();
    auto root = BuildRoot();
    // Prepared outside the table, so that a failure while fetching them is not taken for the
    // refusal of the member under test.
    auto attribute = root->GetAttributeNode(u"a");
    auto doctype = Parse(u"<!DOCTYPE r [<!ENTITY e 'v'>]><r/>")->Doctype();
    ASSERT_TRUE(doctype);
    // Each name is the one the refusal has to carry, so reading a property appears with get_ in
    // front. getElementsByTagNameNS is listed twice because the element and the document each
    // answer it.
    std::pair<const char16_t*, std::function<void()>> cases[] = {
        { u"createDocumentType", [&] { implementation->CreateDocumentType(u"r", u"", u""); } },
        { u"supports", [&] { root->Supports(u"XML", u"1.0"); } },
        { u"setNamedItemNS", [&] { root->Attributes()->SetNamedItemNS(document->CreateAttribute(u"b")); } },
        { u"get_ownerElement", [&] { attribute->OwnerElement(); } },
        { u"getElementsByTagNameNS", [&] { root->GetElementsByTagNameNS(u"", u"first"); } },
        { u"getElementsByTagNameNS", [&] { document->GetElementsByTagNameNS(u"", u"first"); } },
        { u"get_publicId", [&] { doctype->PublicId(); } },
        { u"get_systemId", [&] { doctype->SystemId(); } },
        { u"get_internalSubset", [&] { doctype->InternalSubset(); } },
        { u"importNode", [&] { document->ImportNode(root, true); } },
        { u"getElementById", [&] { document->GetElementById(u"x"); } },
    };
    for (auto& [member, operation] : cases)
        EXPECT_EQ(DOMFailureOf(operation), NotSupportedMessage(member)) << U8(member);
}

// Character data.

TEST_F(DOMContract, CharacterDataOperations)
{
    auto text = document->CreateTextNode(u"Hello");
    // Each call works on the result of the one before: eleven units, then a comma at offset 5
    // gives "Hello, world", deleting seven units from the start leaves "world", and replacing the
    // first unit makes it "World".
    text->AppendData(u" world");
    EXPECT_EQ(U8(text->Data()), "Hello world");
    EXPECT_EQ(text->Length(), 11);
    EXPECT_EQ(U8(text->SubstringData(6, 5)), "world");
    text->InsertData(5, u",");
    EXPECT_EQ(U8(text->Data()), "Hello, world");
    text->DeleteData(0, 7);
    EXPECT_EQ(U8(text->Data()), "world");
    text->ReplaceData(0, 1, u"W");
    EXPECT_EQ(U8(text->Data()), "World");
    text->SetData(u"é€𝄞");
    EXPECT_EQ(text->Length(), 4); // UTF-16 units: the clef is a surrogate pair
    EXPECT_EQ(U8(text->NodeValue()), "é€𝄞");
}

TEST_F(DOMContract, SplitTextLeavesTheRestAsTheNextSibling)
{
    auto root = document->CreateElement(u"root");
    auto text = document->CreateTextNode(u"leftright");
    // The text needs a parent before it is split, because the second half is placed as its next
    // sibling.
    root->AppendChild(text);
    if (RunningUnderWine()) {
        // Wine's MSXML has no splitText.
        ExpectWineMSXMLFailure([&] { text->SplitText(4); }, u"splitText");
        return;
    }
    // Splitting at 4 keeps the units 0 to 3, "left", in the original node and gives the rest to
    // the new one.
    auto rest = text->SplitText(4);
    ASSERT_TRUE(rest);
    EXPECT_EQ(U8(text->Data()), "left");
    EXPECT_EQ(U8(rest->Data()), "right");
    EXPECT_EQ(root->ChildNodes()->Length(), 2);
    EXPECT_EQ(U8(root->LastChild()->NodeValue()), "right");
}

TEST_F(DOMContract, ProcessingInstructionTargetAndData)
{
    auto instruction = document->CreateProcessingInstruction(u"target", u"some data");
    EXPECT_EQ(U8(instruction->Target()), "target");
    EXPECT_EQ(U8(instruction->Data()), "some data");
    // The data can be changed after creation; the target is given when the instruction is made.
    instruction->SetData(u"other");
    EXPECT_EQ(U8(instruction->Data()), "other");
}

// Attributes.

TEST_F(DOMContract, AttributesByName)
{
    auto root = BuildRoot();
    // The ampersand and the quotes are part of the value and are read back unescaped.
    root->SetAttribute(u"b", u"two & \"2\"");
    EXPECT_EQ(U8(root->GetAttribute(u"b")), "two & \"2\"");
    EXPECT_TRUE(root->HasAttribute(u"b"));
    EXPECT_FALSE(root->HasAttribute(u"c"));
    root->SetAttribute(u"b", u"changed");
    // Setting b again changed its value and added nothing: the map holds a and b.
    EXPECT_EQ(root->Attributes()->Length(), 2);
    root->RemoveAttribute(u"b");
    EXPECT_FALSE(root->HasAttribute(u"b"));
    // Removing an attribute that is not there is accepted silently and leaves a in place.
    root->RemoveAttribute(u"never-there");
    EXPECT_EQ(root->Attributes()->Length(), 1);
}

TEST_F(DOMContract, AttributeNodes)
{
    auto root = BuildRoot();
    auto attribute = document->CreateAttribute(u"b");
    attribute->SetValue(u"v");
    // There was no b before, so no replaced node comes back.
    EXPECT_FALSE(root->SetAttributeNode(attribute));
    EXPECT_EQ(U8(root->GetAttribute(u"b")), "v");
    auto found = root->GetAttributeNode(u"b");
    ASSERT_TRUE(found);
    EXPECT_EQ(U8(found->Name()), "b");
    EXPECT_EQ(U8(found->Value()), "v");
    EXPECT_TRUE(found->Specified());

    // A second attribute of the same name takes the place of the first. The element then reads
    // "w", and the call answers the old node, which still reads "v".
    auto replacement = document->CreateAttribute(u"b");
    replacement->SetValue(u"w");
    auto replaced = root->SetAttributeNode(replacement);
    // Wine's MSXML answers no node for the attribute it replaced.
    if (!RunningUnderWine()) {
        ASSERT_TRUE(replaced);
        EXPECT_EQ(U8(replaced->Value()), "v");
    }
    EXPECT_EQ(U8(root->GetAttribute(u"b")), "w");

    if (RunningUnderWine()) {
        // Wine's MSXML has no removeAttributeNode.
        ExpectWineMSXMLFailure([&] { root->RemoveAttributeNode(root->GetAttributeNode(u"b")); }, u"removeAttributeNode");
        return;
    }
    // The node to remove is looked up on the element first: the call wants an attribute that
    // belongs to it, and answers that node with its value intact.
    auto removed = root->RemoveAttributeNode(root->GetAttributeNode(u"b"));
    ASSERT_TRUE(removed);
    EXPECT_EQ(U8(removed->Value()), "w");
    EXPECT_FALSE(root->HasAttribute(u"b"));
}

TEST_F(DOMContract, TheAttributeMap)
{
    auto root = BuildRoot();
    auto map = root->Attributes();
    auto attribute = document->CreateAttribute(u"b");
    attribute->SetValue(u"2");
    map->SetNamedItem(attribute);
    EXPECT_EQ(map->Length(), 2);
    // The attributes keep the order in which they were set: a from BuildRoot at index 0, then b.
    EXPECT_EQ(U8(map->Item(0)->NodeName()), "a");
    EXPECT_EQ(U8(map->Item(1)->NodeValue()), "2");
    // An index past the end and an unknown name both answer an empty reference.
    EXPECT_FALSE(map->Item(2));
    EXPECT_EQ(U8(map->GetNamedItem(u"b")->NodeValue()), "2");
    EXPECT_FALSE(map->GetNamedItem(u"c"));
    auto removed = map->RemoveNamedItem(u"a");
    ASSERT_TRUE(removed);
    EXPECT_EQ(U8(removed->NodeValue()), "1");
    // The map works on the element itself, so a removal through the map is seen by the element at
    // once.
    EXPECT_FALSE(root->HasAttribute(u"a"));
    EXPECT_EQ(map->Length(), 1);
}

// Namespaces.

TEST_F(DOMContract, NamespacedElementsAndAttributes)
{
    auto root = document->CreateElementNS(u"urn:orders", u"o:order");
    ASSERT_TRUE(root);
    EXPECT_EQ(U8(root->NamespaceURI()), "urn:orders");
    EXPECT_EQ(U8(root->Prefix()), "o");
    EXPECT_EQ(U8(root->LocalName()), "order");
    // The tag name is the qualified one, with the prefix, while LocalName leaves the prefix out.
    EXPECT_EQ(U8(root->TagName()), "o:order");
    document->AppendChild(root);

    // Checked while it belongs to no element: the namespace and the names come with its creation.
    auto attribute = document->CreateAttributeNS(u"urn:attributes", u"a:id");
    ASSERT_TRUE(attribute);
    EXPECT_EQ(U8(attribute->NamespaceURI()), "urn:attributes");
    EXPECT_EQ(U8(attribute->LocalName()), "id");
    EXPECT_EQ(U8(attribute->Name()), "a:id");

    root->SetAttributeNS(u"urn:attributes", u"a:code", u"42");
    if (RunningUnderWine()) {
        // Wine's MSXML drops the namespace of an attribute node given to setAttributeNode, so
        // no namespaced lookup finds it there (NamespacedLookupInTheAttributeMap covers the
        // lookups); the attribute itself is made from the qualified name and the value.
        EXPECT_NE(U8(NodeExtensionOf(root)->Xml()).find("a:code=\"42\""), std::string::npos) << U8(NodeExtensionOf(root)->Xml());
        return;
    }
    EXPECT_EQ(U8(root->GetAttributeNS(u"urn:attributes", u"code")), "42");
    // The plain lookup takes the qualified name as it is written, prefix included.
    EXPECT_EQ(U8(root->GetAttribute(u"a:code")), "42");
    EXPECT_TRUE(root->HasAttributeNS(u"urn:attributes", u"code"));
    // The local name and the namespace are not to be swapped.
    EXPECT_FALSE(root->HasAttributeNS(u"code", u"urn:attributes"));
    EXPECT_FALSE(root->HasAttributeNS(u"urn:other", u"code"));
    auto node = root->GetAttributeNodeNS(u"urn:attributes", u"code");
    ASSERT_TRUE(node);
    EXPECT_EQ(U8(node->Value()), "42");
    EXPECT_EQ(U8(node->Prefix()), "a");

    // With the arguments swapped nothing matches, so the attribute has to survive this call; the
    // right order then removes it.
    root->RemoveAttributeNS(u"code", u"urn:attributes");
    EXPECT_TRUE(root->HasAttribute(u"a:code"));
    root->RemoveAttributeNS(u"urn:attributes", u"code");
    EXPECT_FALSE(root->HasAttribute(u"a:code"));
}

TEST_F(DOMContract, NamespacedLookupInTheAttributeMap)
{
    // Two attributes with the same local name, told apart by their namespace alone: the one
    // without a prefix belongs to none, not to urn:p.
    auto parsed = Parse(u"<r xmlns:p='urn:p' p:x='1' x='2'/>");
    auto map = parsed->DocumentElement()->Attributes();
    auto found = map->GetNamedItemNS(u"urn:p", u"x");
    ASSERT_TRUE(found);
    EXPECT_EQ(U8(found->NodeValue()), "1");
    EXPECT_FALSE(map->GetNamedItemNS(u"x", u"urn:p"));
    auto removed = map->RemoveNamedItemNS(u"urn:p", u"x");
    ASSERT_TRUE(removed);
    EXPECT_EQ(U8(removed->NodeValue()), "1");
    EXPECT_FALSE(map->GetNamedItemNS(u"urn:p", u"x"));
    // Removing p:x left the attribute without a namespace untouched.
    EXPECT_EQ(U8(parsed->DocumentElement()->GetAttribute(u"x")), "2");
}

TEST_F(DOMContract, ParsedNamesCarryTheirNamespaces)
{
    auto parsed = Parse(u"<o:orders xmlns:o='urn:orders' xmlns='urn:default'><item/></o:orders>");
    auto root = parsed->DocumentElement();
    EXPECT_EQ(U8(root->NamespaceURI()), "urn:orders");
    EXPECT_EQ(U8(root->LocalName()), "orders");
    auto item = root->FirstChild();
    // The item has no prefix and so takes the default namespace declared on its parent; the parent
    // itself is in the namespace of its prefix, although it declares the default too.
    EXPECT_EQ(U8(item->NamespaceURI()), "urn:default");
    EXPECT_EQ(U8(item->Prefix()), "");
    EXPECT_EQ(U8(item->LocalName()), "item");
}

// The namespace declarations of a parsed element are attributes like the others: in the map,
// by name, and by the xmlns namespace, whether the element is in the default namespace or not.
struct ParsedDeclarations {
    // Shown by SCOPED_TRACE when a check fails, since all the cases run inside one test.
    const char* name;
    const char16_t* text; // the element asked is the root's first child when the root is "o"
    // Empty in the case that undeclares the default namespace, where the attribute must still be
    // present.
    std::string declaredDefault;
};

// Each element under test has the same three attributes, a, xmlns and xmlns:p, in varying order.
// The second case also puts tabs and line breaks around xmlns and its equals sign, which XML
// allows.
const ParsedDeclarations ParsedDeclarationCases[] = {
    { "an element in the default namespace", u"<r xmlns='urn:x' xmlns:p='urn:p' a='1'/>", "urn:x" },
    { "a prefixed element", u"<p:r xmlns:p='urn:p' a='1'\n\t xmlns\r\n= \"urn:x\"/>", "urn:x" },
    { "a prefixed element inside another", u"<p:o xmlns:p='urn:p'><p:r a='1' xmlns:p='urn:p' xmlns='urn:x'/></p:o>", "urn:x" },
    { "the default namespace undeclared", u"<o xmlns='urn:o' xmlns:p='urn:p'><r xmlns='' xmlns:p='urn:p' a='1'/></o>", "" },
};

TEST_F(DOMContract, ParsedNamespaceDeclarationsAreAttributes)
{
    for (auto& parsedCase : ParsedDeclarationCases) {
        SCOPED_TRACE(parsedCase.name);
        auto parsed = Parse(parsedCase.text);
        auto root = parsed->DocumentElement();
        // A root with the local name o is just the wrapper, so its first child is taken. Both arms
        // of the choice must have one type, hence the explicit Ref<IDOMNode>.
        auto element = Query<IDOMElement>(root->LocalName() == u"o" ? root->FirstChild() : Ref<IDOMNode>(root));
        ASSERT_TRUE(element);
        const std::string& declared = parsedCase.declaredDefault;
        auto map = element->Attributes();
        ASSERT_EQ(map->Length(), 3);
        // Gathered into a sorted map, so that the comparison does not depend on the order in which
        // a vendor lists the attributes. A name listed twice would leave fewer than three entries.
        std::map<std::string, std::string> listed;
        for (int i = 0; i < map->Length(); ++i) {
            auto attribute = map->Item(i);
            ASSERT_TRUE(attribute);
            listed[U8(attribute->NodeName())] = U8(attribute->NodeValue());
            // Matches the default declaration and the prefixed one alike; a is passed over.
            if (U8(attribute->NodeName()).starts_with("xmlns")) {
                EXPECT_EQ(U8(attribute->NamespaceURI()), U8(XmlnsNamespaceURI)) << U8(attribute->NodeName());
            }
        }
        EXPECT_EQ(listed, (std::map<std::string, std::string> { { "a", "1" }, { "xmlns", declared }, { "xmlns:p", "urn:p" } }));

        auto byName = map->GetNamedItem(u"xmlns");
        // Needed before the value is read: with xmlns='' the value is empty, so presence has to be
        // shown by the node itself.
        ASSERT_TRUE(byName);
        EXPECT_EQ(U8(byName->NodeValue()), declared);
        ASSERT_TRUE(map->GetNamedItem(u"xmlns:p"));
        EXPECT_EQ(U8(map->GetNamedItem(u"xmlns:p")->NodeValue()), "urn:p");
        EXPECT_FALSE(map->GetNamedItem(u"xmlns:q"));
        EXPECT_TRUE(element->HasAttribute(u"xmlns"));
        EXPECT_EQ(U8(element->GetAttribute(u"xmlns")), declared);
        EXPECT_EQ(U8(element->GetAttribute(u"xmlns:p")), "urn:p");
        auto node = element->GetAttributeNode(u"xmlns");
        ASSERT_TRUE(node);
        EXPECT_EQ(U8(node->Name()), "xmlns");
        EXPECT_EQ(U8(node->Value()), declared);
        // In the xmlns namespace the default declaration has the local name xmlns, while xmlns:p
        // has the local name p, as the last check of the loop uses it.
        auto qualified = map->GetNamedItemNS(XmlnsNamespaceURI, u"xmlns");
        ASSERT_TRUE(qualified);
        EXPECT_EQ(U8(qualified->NodeValue()), declared);
        EXPECT_EQ(U8(element->GetAttributeNS(XmlnsNamespaceURI, u"p")), "urn:p");
    }
}

// An element that declares no default namespace answers none, whatever its own namespace.
TEST_F(DOMContract, AnUndeclaredDefaultNamespaceIsNoAttribute)
{
    // The namespace reaches c by inheritance from r, but the declaration stays an attribute of r.
    auto parsed = Parse(u"<r xmlns='urn:x'><c a='1'/></r>");
    auto child = Query<IDOMElement>(parsed->DocumentElement()->FirstChild());
    ASSERT_TRUE(child);
    EXPECT_EQ(U8(child->NamespaceURI()), "urn:x");
    // Just a is counted. The inherited namespace must not appear as an xmlns attribute in the map,
    // by name, or as text.
    EXPECT_EQ(child->Attributes()->Length(), 1);
    EXPECT_FALSE(child->HasAttribute(u"xmlns"));
    EXPECT_FALSE(child->Attributes()->GetNamedItem(u"xmlns"));
    EXPECT_EQ(U8(child->GetAttribute(u"xmlns")), "");
}

// A tree made in memory whose root is declared explicitly, as the document layer declares it,
// saves text that loads again, with the declaration still answered by name before and after.
// (Wine's MSXML answers no declaration of another prefix made in memory: that one is looked up
// by name on the other vendors alone.)
struct DeclaredTree {
    const char* name;
    // The qualified name of the root, which is created in the XML Schema namespace in each case,
    // whatever the declaration says.
    const char16_t* rootName;
    const char16_t* declaration;
    // The value of the declaration and also the namespace in which the child and grandchild are
    // created.
    const char16_t* declaredNamespace;
    const char16_t* childName;
    // False for the declaration of a prefix other than the root's own, which skips the lookup on
    // the tree in memory under Wine.
    bool answeredUnderWine;
    bool setByName; // SetAttribute rather than SetAttributeNS
};

// In the first four, the declaration is the one the root needs for its own name, so a writer that
// adds a declaration for each name it meets could write it twice. In the last one the root's
// prefix xs is not declared explicitly, so the writer has to supply it for the text to load.
const DeclaredTree DeclaredTrees[] = {
    { "the root's own prefix", u"xs:schema", u"xmlns:xs", u"http://www.w3.org/2001/XMLSchema", u"xs:element", true, false },
    { "the root's own prefix, by name", u"xs:schema", u"xmlns:xs", u"http://www.w3.org/2001/XMLSchema", u"xs:element", true, true },
    { "the root's own default namespace", u"schema", u"xmlns", u"http://www.w3.org/2001/XMLSchema", u"element", true, false },
    { "the root's own default namespace, by name", u"schema", u"xmlns", u"http://www.w3.org/2001/XMLSchema", u"element", true, true },
    { "another prefix for the children", u"xs:schema", u"xmlns:tns", u"urn:target", u"tns:item", false, false },
};

TEST_F(DOMContract, AnExplicitDeclarationIsWrittenOnce)
{
    const WideString schemaNamespace = u"http://www.w3.org/2001/XMLSchema";
    for (auto& tree : DeclaredTrees) {
        SCOPED_TRACE(tree.name);
        auto built = NewDocument();
        auto root = built->CreateElementNS(schemaNamespace, tree.rootName);
        built->AppendChild(root);
        if (tree.setByName)
            root->SetAttribute(tree.declaration, tree.declaredNamespace);
        else
            root->SetAttributeNS(XmlnsNamespaceURI, tree.declaration, tree.declaredNamespace);
        auto child = built->CreateElementNS(tree.declaredNamespace, tree.childName);
        root->AppendChild(child);
        // A grandchild of the same name and namespace, so that the declaration on the root has to
        // serve more than one level.
        child->AppendChild(built->CreateElementNS(tree.declaredNamespace, tree.childName));
        if (tree.answeredUnderWine || !RunningUnderWine()) {
            EXPECT_EQ(U8(root->GetAttribute(tree.declaration)), U8(tree.declaredNamespace));
        }

        MemoryStream saved;
        Query<IDOMPersist>(built)->SaveToStream(saved);
        // Copied out before loading, to be shown with a failed check.
        std::string text(saved.Bytes().begin(), saved.Bytes().end());
        // Saving left the position at the end, and loading starts from the current position, so
        // without this there would be nothing to read.
        saved.SetPosition(0);
        auto loaded = NewDocument();
        auto options = Query<IDOMParseOptions>(loaded);
        options->SetAsync(false);
        options->SetResolveExternals(false);
        // This is where a double declaration shows: an element with the same attribute twice is
        // not well formed, so the text would not load.
        bool reloaded = Query<IDOMPersist>(loaded)->LoadFromStream(saved);
        EXPECT_TRUE(reloaded) << text << U8(Query<IDOMParseError>(loaded)->Reason());
        // Goes on with the next tree, since the checks below need a document element, which a
        // failed load does not provide.
        if (!reloaded)
            continue;
        auto loadedRoot = loaded->DocumentElement();
        EXPECT_EQ(U8(loadedRoot->NamespaceURI()), U8(schemaNamespace)) << text;
        EXPECT_EQ(U8(loadedRoot->GetAttribute(tree.declaration)), U8(tree.declaredNamespace)) << text;
        // The child's namespace survives the round trip just if the prefix or the default it uses
        // was in scope in the saved text.
        EXPECT_EQ(U8(loadedRoot->FirstChild()->NamespaceURI()), U8(tree.declaredNamespace)) << text;
    }
}

// Text and XML of nodes.

TEST_F(DOMContract, TextAndXmlOfAnElement)
{
    auto root = BuildRoot();
    auto extension = NodeExtensionOf(root);
    // The two empty elements add nothing, so just the text between them is answered.
    EXPECT_EQ(U8(extension->Text()), "text");
    EXPECT_EQ(U8(extension->Xml()), "<root a=\"1\"><first/>text<last/></root>");
    // Takes plain text and replaces the three children with one text node. The angle brackets are
    // not parsed as markup, and are escaped when the element is written.
    extension->SetText(u"only <text>");
    EXPECT_EQ(root->ChildNodes()->Length(), 1);
    EXPECT_EQ(U8(extension->Xml()), "<root a=\"1\">only &lt;text&gt;</root>");
}

TEST_F(DOMContract, GetElementsByTagName)
{
    auto parsed = Parse(u"<r><a/><b><a/></b><a/></r>");
    // Counts at any depth: two children of r and the one inside b.
    EXPECT_EQ(parsed->GetElementsByTagName(u"a")->Length(), 3);
    // Asked of an element, the search covers its own descendants, so b finds one. A name without a
    // match gives an empty list, not an empty reference.
    EXPECT_EQ(Query<IDOMElement>(parsed->DocumentElement()->ChildNodes()->Item(1))->GetElementsByTagName(u"a")->Length(), 1);
    EXPECT_EQ(parsed->GetElementsByTagName(u"none")->Length(), 0);
}

// Parsing and parse errors.

TEST_F(DOMContract, ADocumentThatParsesHasNoError)
{
    auto parsed = Parse(u"<?xml version='1.0'?>\n<!-- c --><r>t</r>");
    // Zero stands for a successful parse; the test of the broken document expects anything else.
    EXPECT_EQ(Query<IDOMParseError>(parsed)->ErrorCode(), 0);
    EXPECT_EQ(U8(parsed->DocumentElement()->TagName()), "r");
    // The declaration is the first top-level node, a processing instruction named xml.
    auto declaration = parsed->FirstChild();
    EXPECT_EQ(declaration->NodeType(), PROCESSING_INSTRUCTION_NODE);
    EXPECT_EQ(U8(declaration->NodeName()), "xml");
    EXPECT_EQ(Query<IDOMPersist>(parsed)->AsyncLoadState(), 4);
}

TEST_F(DOMContract, ABrokenDocumentIsReportedNotRaised)
{
    auto persist = Query<IDOMPersist>(document);
    Query<IDOMParseOptions>(document)->SetAsync(false);
    // The closing tag b does not match a, on the second line. The call answers false and the
    // details are left on the document, so callers must check the result and not wait for an
    // exception.
    EXPECT_FALSE(persist->LoadXml(u"<r>\n  <a></b>\n</r>"));
    auto error = Query<IDOMParseError>(document);
    EXPECT_NE(error->ErrorCode(), 0);
    // The wording of the reason is the vendor's own.
    EXPECT_FALSE(error->Reason().empty());
    if (RunningUnderWine()) {
        // Wine's MSXML reports neither the line nor the position of the error, and has no filepos.
        ExpectWineMSXMLFailure([&] { error->FilePos(); }, u"filepos");
    } else {
        EXPECT_EQ(error->Line(), 2);
        EXPECT_GT(error->LinePos(), 0);
        EXPECT_GT(error->FilePos(), 0);
    }
    // No part of the tree stays behind: the a and r that were read before the error are not there.
    EXPECT_FALSE(document->DocumentElement());
}

TEST_F(DOMContract, AMissingFileIsAParseError)
{
    // TemporaryFile has removed any file of this name, so the path is known to be absent.
    auto path = TemporaryFile("missing.xml");
    Query<IDOMParseOptions>(document)->SetAsync(false);
    // A file that cannot be read is reported like broken text, by false and an error code, and not
    // by a file exception.
    EXPECT_FALSE(Query<IDOMPersist>(document)->Load(Variant(WideFromUtf8(path.string()))));
    EXPECT_NE(Query<IDOMParseError>(document)->ErrorCode(), 0);
}

TEST_F(DOMContract, WhiteSpaceIsKeptOnlyWhenAsked)
{
    const char16_t* text = u"<r>\n  <a/>\n  <b> x </b>\n</r>";
    auto dropped = Parse(text);
    // The three runs of white space between the elements are dropped, leaving a and b; the spaces
    // around the x stay, because that text is not white space alone.
    EXPECT_EQ(dropped->DocumentElement()->ChildNodes()->Length(), 2);
    EXPECT_EQ(U8(dropped->DocumentElement()->LastChild()->FirstChild()->NodeValue()), " x ");

    auto kept = NewDocument();
    auto options = Query<IDOMParseOptions>(kept);
    options->SetAsync(false);
    // Has to be set before the load, as it decides which nodes are made.
    options->SetPreserveWhiteSpace(true);
    EXPECT_TRUE(options->PreserveWhiteSpace());
    ASSERT_TRUE(Query<IDOMPersist>(kept)->LoadXml(text));
    // White space, a, white space, b, white space.
    EXPECT_EQ(kept->DocumentElement()->ChildNodes()->Length(), 5);
}

TEST_F(DOMContract, ParseOptionsAreReadAsWritten)
{
    auto options = Query<IDOMParseOptions>(document);
    // Both values are tried, so that an option which ignores its setter fails for one of them,
    // whatever it starts with.
    for (bool value : { true, false }) {
        options->SetAsync(value);
        options->SetPreserveWhiteSpace(value);
        options->SetResolveExternals(value);
        options->SetValidate(value);
        EXPECT_EQ(options->Async(), value);
        EXPECT_EQ(options->PreserveWhiteSpace(), value);
        EXPECT_EQ(options->ResolveExternals(), value);
        EXPECT_EQ(options->Validate(), value);
    }
}

TEST_F(DOMContract, DocumentTypeEntitiesAndNotations)
{
    // Declares one of each kind: a notation, an unparsed entity that names it through NDATA, and
    // an internal entity that the content refers to.
    auto parsed = Parse(u"<!DOCTYPE r [<!NOTATION gif SYSTEM 'image/gif'><!ENTITY logo SYSTEM 'logo.gif' NDATA gif><!ENTITY e 'v'>]><r>&e;</r>");
    auto doctype = parsed->Doctype();
    ASSERT_TRUE(doctype);
    EXPECT_EQ(U8(doctype->Name()), "r");
    // The reference &e; reads as its replacement text v.
    EXPECT_EQ(U8(NodeExtensionOf(parsed->DocumentElement())->Text()), "v");
    if (RunningUnderWine()) {
        // Wine's MSXML has no entities or notations maps on a document type.
        ExpectWineMSXMLFailure([&] { doctype->Entities(); }, u"entities");
        ExpectWineMSXMLFailure([&] { doctype->Notations(); }, u"notations");
        return;
    }
    // The unparsed entity and the internal one are in the same map; the notation has its own.
    EXPECT_EQ(doctype->Entities()->Length(), 2);
    auto logo = Query<IDOMEntity>(doctype->Entities()->GetNamedItem(u"logo"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->NodeType(), ENTITY_NODE);
    EXPECT_EQ(U8(logo->SystemId()), "logo.gif");
    // An identifier that was not declared reads as empty text.
    EXPECT_EQ(U8(logo->PublicId()), "");
    EXPECT_EQ(U8(logo->NotationName()), "gif");
    auto gif = Query<IDOMNotation>(doctype->Notations()->GetNamedItem(u"gif"));
    ASSERT_TRUE(gif);
    EXPECT_EQ(U8(gif->SystemId()), "image/gif");
    EXPECT_EQ(U8(gif->PublicId()), "");
    EXPECT_EQ(gif->NodeType(), NOTATION_NODE);
}

// Loading and saving.

TEST_F(DOMContract, SaveToAFileAndLoadItBack)
{
    auto root = BuildRoot();
    // The value needs both the encoding and the escaping to be right: é is beyond ASCII, and & and
    // < may not stand as they are in an attribute.
    root->SetAttribute(u"text", u"é & <");
    auto path = TemporaryFile("saved.xml");
    // The path goes through UTF-8 to the wide text that the Variant carries.
    WideString name = WideFromUtf8(path.string());
    Query<IDOMPersist>(document)->Save(Variant(name));
    ASSERT_TRUE(std::filesystem::exists(path));

    auto loaded = NewDocument();
    Query<IDOMParseOptions>(loaded)->SetAsync(false);
    ASSERT_TRUE(Query<IDOMPersist>(loaded)->Load(Variant(name)));
    EXPECT_EQ(U8(loaded->DocumentElement()->GetAttribute(u"text")), "é & <");
    EXPECT_EQ(loaded->DocumentElement()->ChildNodes()->Length(), 3);
    // Not reached when an ASSERT above fails; the file is then removed by TemporaryFile at the
    // next run.
    std::filesystem::remove(path);
}

TEST_F(DOMContract, StreamsAreReadAndWrittenFromTheirCurrentPosition)
{
    BuildRoot();
    MemoryStream saved;
    // Moves the position to 4 before the save, so the document has to follow these bytes and not
    // overwrite them.
    saved.Write("head", 4);
    Query<IDOMPersist>(document)->SaveToStream(saved);
    auto& bytes = saved.Bytes();
    // Makes sure there are more than four bytes before begin() + 4 is formed below.
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "head");
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<first/>"), std::string::npos);

    // Skips the four bytes in front. Read from position 0, the stream would begin with "head",
    // which is not XML.
    saved.SetPosition(4);
    auto loaded = NewDocument();
    Query<IDOMParseOptions>(loaded)->SetAsync(false);
    ASSERT_TRUE(Query<IDOMPersist>(loaded)->LoadFromStream(saved));
    EXPECT_EQ(U8(loaded->DocumentElement()->GetAttribute(u"a")), "1");
    EXPECT_EQ(loaded->DocumentElement()->ChildNodes()->Length(), 3);
}

TEST_F(DOMContract, TheDocumentElementCanBeReplaced)
{
    BuildRoot();
    auto other = document->CreateElement(u"other");
    // The document already has a root from BuildRoot, and the new element takes its place, so the
    // document still has one child.
    document->SetDocumentElement(other);
    EXPECT_EQ(U8(document->DocumentElement()->TagName()), "other");
    EXPECT_EQ(document->ChildNodes()->Length(), 1);
}

TEST_F(DOMContract, ClearingTheAsyncLoadHandler)
{
    auto persist = Query<IDOMPersist>(document);
    // Passing no handler must be accepted even though none was set before, and a load afterwards
    // works as usual.
    persist->SetAsyncLoadHandler(nullptr, nullptr);
    Query<IDOMParseOptions>(document)->SetAsync(false);
    EXPECT_TRUE(persist->LoadXml(u"<r/>"));
    EXPECT_EQ(persist->AsyncLoadState(), 4);
}

} // namespace
