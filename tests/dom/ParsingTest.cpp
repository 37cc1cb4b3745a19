/*
 * Loads XML from text, a file and a stream and checks the resulting nodes, or the error left by a
 * load that must fail. Tests call Parse where the load is expected to succeed, and take a new
 * document and call the load themselves where an option comes first or the result is checked. The
 * interfaces obtained through Query are views of the same document: options set through one govern
 * a later load made through another, and a third reports that load's error.
 */
#include "EngineTest.h"

#include "xsdmill/base/Stream.h"

#include <cstring>

namespace xsdmill::testing {
namespace {

class ParsingTest : public EngineTest { };

TEST_F(ParsingTest, DeclarationIsTheFirstProcessingInstruction)
{
    auto document = Parse(u"<?xml version=\"1.0\" standalone=\"yes\"?><a/>");
    // The XML standard does not count the declaration as a processing instruction, but this DOM
    // shows it as one named xml, with the rest of its text, quotes included, as the value.
    auto first = document->FirstChild();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->NodeType(), PROCESSING_INSTRUCTION_NODE);
    EXPECT_EQ(first->NodeName(), u"xml");
    EXPECT_EQ(first->NodeValue(), u"version=\"1.0\" standalone=\"yes\"");
    EXPECT_EQ(document->DocumentElement()->TagName(), u"a");

    // Without a declaration in the source none is made up, so the element is the first child.
    auto bare = Parse(u"<a/>");
    EXPECT_EQ(bare->FirstChild()->NodeType(), ELEMENT_NODE);
}

TEST_F(ParsingTest, DocumentTypeHoldsIdentifiersEntitiesAndNotations)
{
    auto document = NewDocument();
    ASSERT_TRUE(Query<IDOMPersist>(document)->Load(WideFromUtf8(DataPath("doctype.xml"))));
    auto doctype = document->Doctype();
    ASSERT_TRUE(doctype);
    EXPECT_EQ(doctype->Name(), u"catalog");
    // The identifiers can be reached in two ways, as items named SYSTEM and PUBLIC in this map and
    // through SystemId(), and both must agree.
    auto identifiers = doctype->Attributes();
    ASSERT_TRUE(identifiers);
    EXPECT_EQ(identifiers->GetNamedItem(u"SYSTEM")->NodeValue(), u"catalog.dtd");
    EXPECT_EQ(identifiers->GetNamedItem(u"PUBLIC")->NodeValue(), u"-//Velmor//Catalog//EN");
    EXPECT_EQ(doctype->SystemId(), u"catalog.dtd");
    ASSERT_TRUE(doctype->Entities()->GetNamedItem(u"company"));
    ASSERT_TRUE(doctype->Notations()->GetNamedItem(u"png"));
    EXPECT_EQ(Query<IDOMNotation>(doctype->Notations()->GetNamedItem(u"png"))->SystemId(), u"image/png");
    EXPECT_NE(doctype->InternalSubset().find(u"<!ELEMENT item (#PCDATA)>"), WideString::npos);
    EXPECT_NE(doctype->InternalSubset().find(u"<!NOTATION png SYSTEM \"image/png\">"), WideString::npos);

    // Order of the top level: declaration, document type, comment, element.
    auto top = document->ChildNodes();
    // The exact count also rules out nodes for line breaks between the top-level items.
    ASSERT_EQ(top->Length(), 4);
    EXPECT_EQ(top->Item(0)->NodeName(), u"xml");
    EXPECT_EQ(top->Item(1)->NodeType(), DOCUMENT_TYPE_NODE);
    EXPECT_EQ(top->Item(2)->NodeType(), COMMENT_NODE);
    EXPECT_EQ(top->Item(3)->NodeType(), ELEMENT_NODE);

    // Internal entities are expanded and default attributes applied, but not specified.
    auto items = document->GetElementsByTagName(u"item");
    ASSERT_EQ(items->Length(), 2);
    auto first = Query<IDOMElement>(items->Item(0));
    EXPECT_EQ(Query<IDOMNodeExtension>(first)->Text(), u"Velmor & Sons");
    EXPECT_EQ(first->GetAttribute(u"kind"), u"plain");
    // A value filled in from the document type reads like any other, and only Specified() tells it
    // from one written in the document, as on the second item.
    EXPECT_FALSE(first->GetAttributeNode(u"kind")->Specified());
    EXPECT_TRUE(Query<IDOMElement>(items->Item(1))->GetAttributeNode(u"kind")->Specified());
}

struct WhiteSpaceCase {
    const char* name;
    bool preserve;
    const char16_t* source;
    // Counts direct children of the document element only. For the source with b and c on their
    // own lines that is two elements when white space is dropped, and five with the three runs of
    // white space around them.
    int childCount;
};

class WhiteSpaceTest : public EngineTest, public ::testing::WithParamInterface<WhiteSpaceCase> { };

TEST_P(WhiteSpaceTest, WhiteSpaceOnlyTextIsDroppedUnlessPreserved)
{
    const auto& c = GetParam();
    auto document = NewDocument();
    // Has to come before the load, since white space is dropped or kept while the tree is built.
    Query<IDOMParseOptions>(document)->SetPreserveWhiteSpace(c.preserve);
    ASSERT_TRUE(Query<IDOMPersist>(document)->LoadXml(c.source));
    EXPECT_EQ(document->DocumentElement()->ChildNodes()->Length(), c.childCount);
}

// An xml:space="preserve" in the document outweighs the option: b and the two runs around it give
// 3 although preserve is false. In the last case the text around the reference must end up as one
// node, not as x, & and y.
INSTANTIATE_TEST_SUITE_P(Cases, WhiteSpaceTest,
    ::testing::Values(WhiteSpaceCase { "dropped", false, u"<a>\n  <b/>\n  <c/>\n</a>", 2 },
        WhiteSpaceCase { "preserved", true, u"<a>\n  <b/>\n  <c/>\n</a>", 5 },
        WhiteSpaceCase { "xmlSpace", false, u"<a xml:space=\"preserve\">\n  <b/>\n</a>", 3 },
        WhiteSpaceCase { "xmlSpaceDefaultInside", false, u"<r xml:space=\"preserve\"><a xml:space=\"default\"> <b/> </a></r>", 1 },
        WhiteSpaceCase { "textWithSpacesKept", false, u"<a> x </a>", 1 },
        WhiteSpaceCase { "entitySplitText", false, u"<a>x&amp;y</a>", 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParsingTest, NamespacesAreResolvedAndDeclarationsComeFirst)
{
    auto document = Parse(u"<p:a q=\"1\" xmlns:p=\"urn:p\" xmlns=\"urn:d\"><b p:c=\"2\"/></p:a>");
    auto root = document->DocumentElement();
    EXPECT_EQ(root->NamespaceURI(), u"urn:p");
    EXPECT_EQ(root->Prefix(), u"p");
    EXPECT_EQ(root->LocalName(), u"a");
    auto attributes = root->Attributes();
    // The source writes q first, yet both declarations precede it, in their own source order.
    ASSERT_EQ(attributes->Length(), 3);
    EXPECT_EQ(attributes->Item(0)->NodeName(), u"xmlns:p");
    EXPECT_EQ(attributes->Item(0)->NamespaceURI(), u"http://www.w3.org/2000/xmlns/");
    EXPECT_EQ(attributes->Item(1)->NodeName(), u"xmlns");
    EXPECT_EQ(attributes->Item(2)->NodeName(), u"q");
    // With no prefix, b takes the default namespace urn:d, while its attribute finds p on the
    // parent.
    auto child = Query<IDOMElement>(root->FirstChild());
    EXPECT_EQ(child->NamespaceURI(), u"urn:d");
    EXPECT_EQ(child->GetAttributeNS(u"urn:p", u"c"), u"2");
}

TEST_F(ParsingTest, UndeclaredPrefixIsAnError)
{
    auto document = NewDocument();
    EXPECT_FALSE(Query<IDOMPersist>(document)->LoadXml(u"<p:a/>"));
    EXPECT_NE(Query<IDOMParseError>(document)->Reason().find(u"p"), WideString::npos);
}

// libxml2 lets a namespace name that is not a URI reference through in entity content and in
// defaulted declarations; written out directly, as the saved document writes it, it loads too.
TEST_F(ParsingTest, NamespaceNamesNeedNotBeURIs)
{
    // Covers four ways in: a prefix declaration, a default declaration, a declaration supplied by
    // an attribute default, and one inside an entity's replacement text.
    const char16_t* sources[] = {
        u"<p:a xmlns:p=\"urn p\"/>",
        u"<a xmlns=\"&gt;x\"/>",
        u"<!DOCTYPE p:a [<!ATTLIST p:a xmlns:p CDATA \"urn p\">]><p:a/>",
        u"<!DOCTYPE a [<!ENTITY e \"<b xmlns='urn p'/>\">]><a>&e;</a>",
    };
    for (const char16_t* source : sources) {
        auto document = Parse(source);
        // Loading the saved text is the real check here, as names that came in through the
        // document type or an entity are now written out directly.
        auto again = Parse(XmlOf(document));
        EXPECT_EQ(XmlOf(again), XmlOf(document)) << Utf8FromWide(source);
    }
    auto document = Parse(u"<p:a xmlns:p=\"urn p\"><p:b/></p:a>");
    EXPECT_EQ(document->DocumentElement()->FirstChild()->NamespaceURI(), u"urn p");
    // Leniency about the name does not reach further: an undeclared prefix still fails, and so
    // does binding a prefix to an empty name, which Namespaces 1.0 forbids.
    EXPECT_FALSE(Query<IDOMPersist>(document)->LoadXml(u"<p:a xmlns:p=\"urn p\"><q:b/></p:a>"));
    EXPECT_FALSE(Query<IDOMPersist>(document)->LoadXml(u"<p:a xmlns:p=\"\"/>"));
}

// Where the document type is not read, an undeclared entity is no error: in content it stays a
// reference node, in an attribute value libxml2 leaves it out, and no node is made for it.
TEST_F(ParsingTest, UndeclaredEntitiesOfAnUnreadDocumentType)
{
    auto document = Parse(u"<!DOCTYPE r SYSTEM \"r.dtd\"><r a=\"x&e;y\">t&e;<b c=\"&e;&e;\"/>&e;&f;</r>");
    EXPECT_EQ(XmlOf(document), u"<!DOCTYPE r SYSTEM \"r.dtd\">\r\n<r a=\"xy\">t&e;<b c=\"\"/>&e;&f;</r>\r\n");
    // The five are the text t, the reference e, the element b, and the references e and f.
    // Neighbouring references are not merged.
    EXPECT_EQ(document->DocumentElement()->ChildNodes()->Length(), 5);
    EXPECT_EQ(document->DocumentElement()->LastChild()->NodeType(), ENTITY_REFERENCE_NODE);
}

TEST_F(ParsingTest, ValidationOnlyWhenAsked)
{
    // Well-formed but not valid: the content model of a asks for b and finds c. It therefore loads
    // until validation is switched on.
    const char16_t* invalid = u"<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><c/></a>";
    auto document = NewDocument();
    EXPECT_TRUE(Query<IDOMPersist>(document)->LoadXml(invalid));
    Query<IDOMParseOptions>(document)->SetValidate(true);
    EXPECT_FALSE(Query<IDOMPersist>(document)->LoadXml(invalid));
    EXPECT_NE(Query<IDOMParseError>(document)->ErrorCode(), 0);
    EXPECT_FALSE(Query<IDOMParseError>(document)->Reason().empty());
    // The option stays set on the document across loads, so this one is validated too, and the
    // earlier failure does not stop a valid document from loading.
    EXPECT_TRUE(Query<IDOMPersist>(document)->LoadXml(u"<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><b/></a>"));
}

TEST_F(ParsingTest, CDataCommentsAndInstructionsKeepTheirKinds)
{
    auto document = Parse(u"<a><![CDATA[x < y]]><!--note--><?go now?>tail</a>");
    auto children = document->DocumentElement()->ChildNodes();
    // The CDATA section and the trailing text stay separate nodes, each with its own kind.
    ASSERT_EQ(children->Length(), 4);
    EXPECT_EQ(children->Item(0)->NodeType(), CDATA_SECTION_NODE);
    EXPECT_EQ(children->Item(0)->NodeValue(), u"x < y");
    EXPECT_EQ(children->Item(1)->NodeValue(), u"note");
    EXPECT_EQ(Query<IDOMProcessingInstruction>(children->Item(2))->Target(), u"go");
    EXPECT_EQ(children->Item(2)->NodeValue(), u"now");
    EXPECT_EQ(children->Item(3)->NodeValue(), u"tail");
}

TEST_F(ParsingTest, LoadsFromAStreamAtItsPosition)
{
    const char* bytes = "junk<r>\xC3\xA9</r>";
    MemoryStream stream(bytes, std::strlen(bytes));
    // Skips the four bytes of "junk", which would make the load fail if reading began at the start
    // of the stream. The two bytes inside r are U+00E9 in UTF-8, the default when no encoding is
    // declared.
    stream.SetPosition(4);
    auto document = NewDocument();
    ASSERT_TRUE(Query<IDOMPersist>(document)->LoadFromStream(stream));
    EXPECT_EQ(Query<IDOMNodeExtension>(document->DocumentElement())->Text(), u"\u00E9");
}

TEST_F(ParsingTest, TextReadsBackWhereverItsFirstNonAsciiCharacterFalls)
{
    // Text is stored 8 bits wide when it can be and widened again when read, both several
    // characters at a step: a character on either side of a step must come back as it was.
    const WideString ascii = u"abcdefghijklmnopqrstuvwxyz0123456789";
    // The first two characters still fit in 8 bits, and the third forces the wider storage.
    for (WideString odd : { u"\u00e9", u"\u00ff", u"\u20ac" }) {
        // These lengths lie at and around multiples of 8, 16 and 32. They must stay within the 36
        // characters of the ASCII text, because substr would silently shorten a larger one and
        // test the same place twice.
        for (size_t before : { 0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33 }) {
            // The 17 characters after the odd one carry the text past another step of 16. With 15
            // before it, the odd character is the last of the first 16 and the text has 33 in all.
            WideString text = ascii.substr(0, before) + odd + ascii.substr(0, 17);
            auto document = Parse(u"<r a=\"" + text + u"\">" + text + u"</r>");
            SCOPED_TRACE(std::to_string(before));
            EXPECT_EQ(document->DocumentElement()->FirstChild()->NodeValue(), text);
            EXPECT_EQ(document->DocumentElement()->GetAttribute(u"a"), text);
        }
    }
    for (size_t length : { 7, 8, 15, 16, 17, 36 })
        EXPECT_EQ(Parse(u"<r>" + ascii.substr(0, length) + u"</r>")->DocumentElement()->FirstChild()->NodeValue(), ascii.substr(0, length));
}

TEST_F(ParsingTest, WideTextIgnoresTheDeclaredEncoding)
{
    // The text is already UTF-16: a declaration naming another encoding must not garble it.
    for (const char16_t* source : { u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\u20AC</a>",
             u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u20AC</a>", u"\uFEFF<a>\u20AC</a>" }) {
        // The third source has no declaration but starts with a byte order mark, which must be
        // consumed and not be taken for text before the element.
        auto document = Parse(source);
        EXPECT_EQ(Query<IDOMNodeExtension>(document->DocumentElement())->Text(), u"\u20AC") << Utf8FromWide(WideString(source));
    }
}

TEST_F(ParsingTest, ReloadReplacesTheContentAndKeepsOldNodesAlive)
{
    auto document = Parse(u"<old><child/></old>");
    // This reference is what keeps the old tree in use after the reload: the root loses its
    // parent, but its name and its child can still be read.
    auto oldRoot = document->DocumentElement();
    ASSERT_TRUE(Query<IDOMPersist>(document)->LoadXml(u"<new/>"));
    EXPECT_EQ(document->DocumentElement()->TagName(), u"new");
    EXPECT_EQ(oldRoot->TagName(), u"old");
    EXPECT_FALSE(oldRoot->ParentNode());
    EXPECT_EQ(oldRoot->FirstChild()->NodeName(), u"child");
}

} // namespace
} // namespace xsdmill::testing
