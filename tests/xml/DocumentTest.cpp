/*
 * Follows an XML document through its states: closed, opened from a file, a stream, wide text,
 * lines or a DOM document, then changed, saved, reloaded and closed again. The tests check what
 * each step does to the active and modified flags, the recorded source, the open and close
 * callbacks and the node objects handed out. Scratch files are listed in the fixture and removed
 * after each test. Where DOM implementations differ, a test asks what the DOM can do, or looks at
 * the bytes it saved, and then branches or skips.
 */
#include "XMLTestSupport.h"

#include "xsdmill/base/Stream.h"
#include "xsdmill/xml/SavedEncoding.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <fstream>
#include <sstream>

namespace xsdmill::test {
namespace {

// Adds nothing to its base. It exists so that a test can tell from the class of a node whether a
// registration or binding took effect.
class TRootNode : public TXMLNode {
public:
    using TXMLNode::TXMLNode;
};
// Tests compare the address of this record with ClassOfNode(), so it has to be one shared object
// and not a copy.
const NodeClass TRootNodeClass { "TRootNode", &TXMLNodeClass, &NodeClass::Construct<TRootNode> };

class DocumentTest : public XMLLayerTest {
protected:
    // The test framework calls this even when an ASSERT ended the test early, so scratch files do
    // not stay behind.
    void TearDown() override
    {
        for (auto& file : m_files)
            RemoveFile(file);
    }
    // A copy of a data file that the test may change.
    WideString Scratch(const char* name, const std::string& content)
    {
        WideString file = TemporaryFile(name);
        // The unnamed stream closes the file at the end of the statement, so the content is on
        // disk before the caller opens it.
        std::ofstream(Utf8(file), std::ios::binary) << content;
        m_files.push_back(file);
        return file;
    }
    static std::string ReadFile(const WideString& name)
    {
        // A file that cannot be opened gives an empty string and no error, so a caller that looks
        // for text in it just does not find it.
        std::ifstream in(Utf8(name), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

private:
    std::vector<WideString> m_files;
};

TEST_F(DocumentTest, DefaultsOfANewDocument)
{
    auto document = TXMLDocument::Create();
    EXPECT_FALSE(document->Active());
    EXPECT_EQ(document->NodeIndentStr(), u"  ");
    EXPECT_EQ(document->Options(), (TXMLDocOptions { doNodeAutoCreate, doAttrNull, doAutoPrefix, doNamespaceDecl }));
    EXPECT_TRUE(document->ParseOptions().IsEmpty());
    EXPECT_EQ(document->PrefixBase(), u"NS");
    EXPECT_TRUE(document->IsEmpty());
    EXPECT_FALSE(document->HasOwner());
    // With neither a file name nor lines to read, activation opens an empty document: it is active
    // but has no root, and its source is srcNone.
    document->SetActive(true);
    EXPECT_TRUE(document->Active());
    EXPECT_TRUE(document->IsEmpty());
    EXPECT_EQ(document->RootElement(), nullptr);
    EXPECT_EQ(document->DocumentSource(), srcNone);
}

TEST_F(DocumentTest, ClosedDocumentsRefuseWithNoActiveDocument)
{
    auto document = TXMLDocument::Create();
    WideString wide;
    NarrowString narrow;
    MemoryStream stream;
    // Reads, writes, reloads and saves are all refused alike. The calls can share one document
    // because a refused call leaves it closed for the next.
    const std::function<void()> operations[] = {
        [&] { document->DocNode(); },
        [&] { document->RootElement(); },
        [&] { document->TopLevelNodes(); },
        [&] { document->PrologVersion(); },
        [&] { document->SetPrologEncoding(Variant(u"UTF-8")); },
        [&] { document->Reload(); },
        [&] { document->DropNodeCache(); },
        [&] { document->SaveFile(u"x.xml"); },
        [&] { document->SaveStream(stream); },
        [&] { document->SaveText(wide); },
        [&] { document->SaveText(narrow); },
    };
    for (auto& operation : operations)
        EXPECT_EQ(MessageOf<EXMLDocError>(operation), u"No active document");
}

TEST_F(DocumentTest, PrologWriteOnAnEmptyDocument)
{
    auto document = NewDocument();
    // The first prolog write creates the declaration as a processing instruction in front, and
    // fills in version 1.0 although only the encoding was set.
    document->SetPrologEncoding(Variant(u"UTF-8"));
    auto first = document->TopLevelNodes()->Front();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Kind(), TNodeKind::ProcessingInstr);
    EXPECT_EQ(first->QualifiedName(), u"xml");
    EXPECT_EQ(first->UnderlyingNode()->NodeValue(), u"version=\"1.0\" encoding=\"UTF-8\"");
    EXPECT_EQ(document->PrologVersion(), u"1.0");
    EXPECT_EQ(document->PrologEncoding(), u"UTF-8");

    document->AppendElement(u"root");
    document->SetPrologStandalone(u"yes");
    // The declaration and the root make two nodes: the later write extended the existing
    // declaration instead of inserting a second one.
    EXPECT_EQ(document->TopLevelNodes()->Count(), 2);
    EXPECT_EQ(document->TopLevelNodes()->Front()->UnderlyingNode()->NodeValue(), u"version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"");
    // An empty value removes the pseudo-attribute, the version too.
    document->SetPrologEncoding(Variant(u""));
    document->SetPrologVersion(u"");
    EXPECT_EQ(document->TopLevelNodes()->Front()->UnderlyingNode()->NodeValue(), u"standalone=\"yes\"");
}

TEST_F(DocumentTest, PrologReadFromALoadedDocument)
{
    auto document = TXMLDocument::Create();
    // Narrow text is recorded as a stream source, unlike wide text, which counts as srcXMLText.
    // The single quotes around the standalone value check that both kinds of quote are read.
    document->LoadText(NarrowString("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone='no'?><a/>"));
    EXPECT_EQ(document->PrologVersion(), u"1.0");
    EXPECT_EQ(document->PrologEncoding(), u"ISO-8859-1");
    EXPECT_EQ(document->PrologStandalone(), u"no");
    EXPECT_EQ(document->DocumentSource(), srcStream);

    // Loading again replaces the document and its prolog. Without a declaration the version reads
    // as empty, and writing one inserts a declaration before the root, which makes two top-level
    // nodes.
    document->LoadText(NarrowString("<a/>"));
    EXPECT_EQ(document->PrologVersion(), u"");
    document->SetPrologVersion(u"1.0");
    EXPECT_EQ(document->TopLevelNodes()->Count(), 2);
}

TEST_F(DocumentTest, SchemaLocation)
{
    struct Case {
        const char* file;
        const char16_t* text;
        const char16_t* expected;
    };
    // The line break is written as character references because a parser turns a literal one in an
    // attribute value into blanks, and the split would then never meet it. A value that is not a
    // pair, such as "single.xsd " with its trailing blank, comes back untrimmed.
    const Case cases[] = {
        // The DOCTYPE's system identifier wins over a hint on the root element.
        { "doctype.xml", nullptr, u"order.dtd" },
        // A namespace and a location, with a line break and spaces between them.
        { "schemalocation.xml", nullptr, u"orders.xsd" },
        { nullptr, u"<o xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"urn:o&#13;&#10;    o.xsd\"/>", u"o.xsd" },
        { nullptr, u"<o xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"plain.xsd\"/>", u"plain.xsd" },
        { nullptr, u"<o xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"single.xsd \"/>", u"single.xsd " },
        { nullptr, u"<o/>", u"" },
    };
    for (auto& c : cases) {
        // Only this case depends on the DOM exposing the system identifier of the DOCTYPE; the
        // others run everywhere.
        if (c.file && std::string(c.file) == "doctype.xml" && !DOMReadsDocumentTypeAttributes())
            continue;
        auto document = TXMLDocument::Create();
        if (c.file)
            document->LoadFile(DataFile(c.file));
        else
            document->LoadText(WideString(c.text));
        EXPECT_EQ(document->SchemaLocation(), c.expected) << (c.file ? c.file : Utf8(c.text));
    }
}

TEST_F(DocumentTest, RootElementSkipsTrailingNodes)
{
    auto document = OpenXMLFile(DataFile("catalog.xml"));
    auto root = document->RootElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->LocalPart(), u"catalog");
    // The last top-level node is a comment, so taking the last node for the root would give the
    // wrong answer here.
    EXPECT_EQ(document->TopLevelNodes()->Back()->Kind(), TNodeKind::Comment);
    EXPECT_EQ(root->ChildList()->Count(), 3);
    EXPECT_EQ(root->ChildList()->At(0)->AttributeValue(u"id"), Variant(u"1"));
}

TEST_F(DocumentTest, SetRootElementReplacesTheRoot)
{
    auto document = NewDocument(u"<old/>");
    document->SetRootElement(document->NewElement(u"new"));
    EXPECT_EQ(document->RootElement()->QualifiedName(), u"new");
    // The old root must go as the new one arrives, since a document may have only one. The check
    // that follows looks at the DOM itself, in case only the node objects had changed.
    EXPECT_EQ(document->TopLevelNodes()->Count(), 1);
    EXPECT_EQ(document->UnderlyingDocument()->DocumentElement()->NodeName(), u"new");
}

TEST_F(DocumentTest, ParseErrorsNameReasonLineAndSource)
{
    try {
        OpenXMLFile(DataFile("malformed.xml"));
        FAIL() << "a malformed file opened";
    } catch (const EDOMParseError& error) {
        auto* parseError = error.ParseError();
        ASSERT_TRUE(parseError);
        // The expected message is built from the error's own parts because reason and line are
        // worded by the DOM in use. Only the layout is fixed: the reason, a line with the number,
        // then at most forty characters of the source.
        WideString expected = parseError->Reason();
        expected += u"\r\nLine: ";
        expected += ToWideDecimal(parseError->Line());
        expected += u"\r\n";
        expected += parseError->SrcText().substr(0, 40);
        EXPECT_EQ(error.Message(), expected);
        EXPECT_FALSE(parseError->Reason().empty());
    }

    // A failed load must leave the document closed and must not announce an opening to the
    // callback.
    auto document = TXMLDocument::Create();
    int opened = 0;
    document->SetAfterOpen([&](TXMLDocument*) { ++opened; });
    EXPECT_THROW(document->LoadText(WideString(u"<a><b></a>")), EDOMParseError);
    EXPECT_FALSE(document->Active());
    EXPECT_EQ(opened, 0);
}

TEST_F(DocumentTest, ParseErrorSourceIsCutAtFortyCharacters)
{
    auto document = TXMLDocument::Create();
    try {
        // The faulty second line is 61 characters long: 3 for the start tag, 50 digits and 8 for
        // the two end tags. That is enough for a cut at forty to show.
        document->LoadText(WideString(u"<a>\n<b>01234567890123456789012345678901234567890123456789</c></a>"));
        FAIL();
    } catch (const EDOMParseError& error) {
        WideString source = error.ParseError()->SrcText();
        WideString message = error.Message();
        // The source is the last part of the message, so it starts two characters after the last
        // line break begins.
        WideString tail = message.substr(message.rfind(u"\r\n") + 2);
        EXPECT_EQ(tail, source.substr(0, 40));
        EXPECT_LE(tail.size(), 40u);
    }
}

TEST_F(DocumentTest, MissingFileIsAParseError)
{
    auto document = TXMLDocument::Create();
    // A file that cannot be found raises the same exception as one that cannot be parsed, so
    // callers need only one handler for both.
    EXPECT_THROW(document->LoadFile(DataFile("no-such-file.xml")), EDOMParseError);
    EXPECT_FALSE(document->Active());
}

TEST_F(DocumentTest, LoadingFromWideText)
{
    auto document = TXMLDocument::Create();
    // Wide text is already decoded, so the encoding it declares must not be applied to it again;
    // the accented letter would be damaged if it were.
    document->LoadText(WideString(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u00E9</a>"));
    EXPECT_EQ(document->RootElement()->ElementText(), u"\u00E9");
    EXPECT_EQ(document->DocumentSource(), srcXMLText);
    // A leading byte order mark is accepted and does not end up in the content.
    document->LoadText(WideString(u"\uFEFF<a>b</a>"));
    EXPECT_EQ(document->RootElement()->ElementText(), u"b");
    document->LoadText(WideString(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>c</a>"));
    EXPECT_EQ(document->RootElement()->ElementText(), u"c");
    EXPECT_EQ(document->PrologEncoding(), u"UTF-16");

    // Every declaration the grammar allows loads, whatever its blanks and quotes.
    for (const char16_t* declaration : {
             u"<?xml version=\"1.0\" encoding = \"ISO-8859-1\"?>",
             u"<?xml version='1.0'\n  encoding='ISO-8859-1'?>",
             u"<?xml version=\"1.0\"                                        encoding=\"ISO-8859-1\" standalone=\"yes\"?>",
         }) {
        document->LoadText(WideString(declaration) + u"<r>\u00E9</r>");
        EXPECT_EQ(document->RootElement()->ElementText(), u"\u00E9") << Utf8(declaration);
    }
}

TEST_F(DocumentTest, LoadingFromAStreamRewindsIt)
{
    std::string text = "<a>stream</a>";
    MemoryStream stream(text.data(), text.size());
    // Leaves the position at the end, where a read would deliver nothing. The load succeeds only
    // because it goes back to the start by itself.
    stream.Seek(0, SeekOrigin::End);
    auto document = TXMLDocument::Create();
    document->LoadStream(stream);
    EXPECT_EQ(document->RootElement()->ElementText(), u"stream");
    EXPECT_EQ(document->DocumentSource(), srcStream);
}

TEST_F(DocumentTest, LoadFileNeedsAName)
{
    auto document = TXMLDocument::Create();
    // Without an argument the file name comes from the document's own property, which is blank
    // here. The refusal leaves the document closed.
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { document->LoadFile(); }), u"FileName cannot be blank");
    EXPECT_FALSE(document->Active());
}

TEST_F(DocumentTest, ReloadRereadsFilesAndLines)
{
    WideString file = Scratch("reload.xml", "<a>file</a>");
    auto document = TXMLDocument::Create(file);
    EXPECT_TRUE(document->Active());
    EXPECT_EQ(document->DocumentSource(), srcFile);
    document->RootElement()->SetElementText(u"changed");
    EXPECT_TRUE(document->IsModified());
    // Reads the file again, which discards the unsaved change and clears the modified flag.
    document->Reload();
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->RootElement()->ElementText(), u"file");

    // Lines can be reloaded like a file: the text set with SetXML is parsed again and the changed
    // value is lost.
    auto fromLines = TXMLDocument::Create();
    fromLines->SetXML({ "<a>", "<b>lines</b>", "</a>" });
    fromLines->SetActive(true);
    EXPECT_EQ(fromLines->DocumentSource(), srcXMLLines);
    fromLines->RootElement()->ChildElementValue(Variant(u"b"));
    fromLines->RootElement()->SetChildElementValue(Variant(u"b"), Variant(u"changed"));
    fromLines->Reload();
    EXPECT_EQ(fromLines->RootElement()->ChildElementValue(Variant(u"b")), Variant(u"lines"));
}

TEST_F(DocumentTest, ReloadOfTextFailsAndLeavesTheDocumentClosed)
{
    auto document = NewDocument(u"<a/>");
    int closes = 0;
    document->SetAfterClose([&](TXMLDocument*) { ++closes; });
    // Text loaded directly is not kept as a source to return to. The document is already closed
    // when this error arrives, though the close callback has not run, so a second attempt fails
    // earlier, for want of an active document.
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { document->Reload(); }), u"Refresh is only supported if the FileName or XML properties are set");
    EXPECT_FALSE(document->Active());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(MessageOf<EXMLDocError>([&] { document->Reload(); }), u"No active document");
}

TEST_F(DocumentTest, DropNodeCacheMakesNewNodeObjects)
{
    auto document = NewDocument(u"<a><b/></a>");
    auto before = document->RootElement();
    auto held = before->ChildList()->At(0);
    // Later reads build new node objects over the same DOM nodes. One obtained before, like held,
    // still answers for its node but is no longer the object the document hands out.
    document->DropNodeCache();
    EXPECT_NE(document->RootElement(), before);
    EXPECT_NE(document->RootElement()->ChildList()->At(0), held);
    EXPECT_EQ(held->QualifiedName(), u"b");
}

TEST_F(DocumentTest, BindRootElementOpensAndCreatesTheRootOfTheClass)
{
    auto document = TXMLDocument::Create();
    // Binding opens a closed document and, as it has no root, creates one with the given name and
    // node class.
    auto root = document->BindRootElement(u"schema", &TRootNodeClass);
    EXPECT_TRUE(document->Active());
    ASSERT_TRUE(root);
    EXPECT_EQ(NodeObject(root)->ClassOfNode(), &TRootNodeClass);
    EXPECT_EQ(root->QualifiedName(), u"schema");

    if (DOMCreatesNamespacedElementsWithoutAttributes()) {
        auto namespaced = TXMLDocument::Create();
        root = namespaced->BindRootElement(u"schema", &TRootNodeClass, u"urn:s");
        EXPECT_EQ(NodeObject(root)->ClassOfNode(), &TRootNodeClass);
        EXPECT_EQ(root->NamespaceName(), u"urn:s");
        // A root created in a namespace also carries the matching default namespace declaration as
        // an attribute.
        EXPECT_EQ(root->AttributeValueNS(u"xmlns", XmlnsNamespaceURI), Variant(u"urn:s"));
    }

    // When a root of that name is already there, it is bound instead of created: it takes the
    // class, keeps its child and gets no sibling.
    auto loaded = NewDocument(u"<plain><x/></plain>");
    auto bound = loaded->BindRootElement(u"plain", &TRootNodeClass);
    EXPECT_EQ(NodeObject(bound)->ClassOfNode(), &TRootNodeClass);
    EXPECT_EQ(bound->ChildList()->Count(), 1);
    EXPECT_EQ(loaded->TopLevelNodes()->Count(), 1);
}

TEST_F(DocumentTest, RegisterRootClassAppliesToTheNextDocumentNode)
{
    auto document = NewDocument(u"<r xmlns=\"urn:r\"/>");
    EXPECT_EQ(NodeObject(document->RootElement())->ClassOfNode(), &TXMLNodeClass);
    // The registration is matched by local name and namespace, and it takes effect on an open
    // document without loading it again.
    document->RegisterRootClass(u"r", &TRootNodeClass, u"urn:r");
    EXPECT_EQ(NodeObject(document->RootElement())->ClassOfNode(), &TRootNodeClass);
    // An empty namespace matches only a root in no namespace.
    document->RegisterRootClass(u"r", nullptr, u"urn:r");
    // The null class just before withdrew the registration for urn:r. This one is for a root in no
    // namespace, so the root of the open document falls back to the plain node class.
    document->RegisterRootClass(u"r", &TRootNodeClass);
    EXPECT_EQ(NodeObject(document->RootElement())->ClassOfNode(), &TXMLNodeClass);
    // Registrations outlive a load: the new root is in no namespace and so matches the one made
    // above.
    document->LoadText(WideString(u"<r/>"));
    EXPECT_EQ(NodeObject(document->RootElement())->ClassOfNode(), &TRootNodeClass);
}

TEST_F(DocumentTest, NewNodeMakesEveryCreatableKind)
{
    auto document = NewDocument(u"<a/>");
    // The meaning of the third argument depends on the kind: it is the namespace for elements and
    // attributes, but the data for a processing instruction.
    EXPECT_EQ(document->NewNode(u"e", TNodeKind::Element, u"urn:e")->NamespaceName(), u"urn:e");
    EXPECT_EQ(document->NewNode(u"p:at", TNodeKind::Attribute, u"urn:p")->LocalPart(), u"at");
    auto pi = document->NewNode(u"target", TNodeKind::ProcessingInstr, u"some data");
    EXPECT_EQ(pi->QualifiedName(), u"target");
    EXPECT_EQ(pi->UnderlyingNode()->NodeValue(), u"some data");
    EXPECT_EQ(document->NewNode(u"c", TNodeKind::Comment)->Kind(), TNodeKind::Comment);
    EXPECT_EQ(document->NewNode(u"d", TNodeKind::CDATASection)->Kind(), TNodeKind::CDATASection);
    EXPECT_EQ(document->NewNode(u"", TNodeKind::DocumentFragment)->Kind(), TNodeKind::DocumentFragment);
    // A new node is not attached anywhere; the caller has to insert it.
    EXPECT_EQ(document->NewNode(u"x", TNodeKind::Text)->Parent(), nullptr);
    // Kinds that cannot be created are refused with an exception, not with a null node, and so is
    // a number cast to the type.
    for (auto kind : { TNodeKind::Entity, TNodeKind::Document, TNodeKind::DocumentType, TNodeKind::Notation, static_cast<TNodeKind>(13) })
        EXPECT_EQ(MessageOf<EXMLDocError>([&] { document->NewNode(u"n", kind); }), u"Invalid node type");
}

TEST_F(DocumentTest, XMLLinesFollowTheDocument)
{
    auto document = TXMLDocument::Create();
    document->SetXML({ "<root>", "<a/>", "</root>" });
    document->SetActive(true);
    EXPECT_EQ(document->XML().Count(), 3u);
    document->RootElement()->AppendElement(u"b");
    // Reading the lines brings them up to date with the nodes, so the appended b shows up although
    // only the root was changed.
    auto& lines = document->XML();
    NarrowString all;
    // The lines are joined because it is not fixed on which of them the new element is written.
    for (auto& line : lines.Lines())
        all += line;
    EXPECT_NE(all.find("<b/>"), std::string::npos) << all;
    EXPECT_EQ(document->DocumentSource(), srcXMLLines);
}

TEST_F(DocumentTest, ChangingTheLinesClosesAndForgetsTheFile)
{
    auto document = OpenXMLFile(DataFile("catalog.xml"));
    int closes = 0;
    dynamic_cast<TXMLDocument*>(document.get())->SetAfterClose([&](TXMLDocument*) { ++closes; });
    // Editing the lines makes them the new source: the open document is closed once, and its file
    // name is cleared so that the next opening reads the lines and not the file.
    document->XML().Add("<other/>");
    EXPECT_FALSE(document->Active());
    EXPECT_EQ(document->FileName(), u"");
    EXPECT_EQ(closes, 1);
    // Loading from a file empties the lines; so the one line written is all there is.
    EXPECT_EQ(document->XML().Count(), 1u);
    document->SetActive(true);
    EXPECT_EQ(document->RootElement()->QualifiedName(), u"other");
}

TEST_F(DocumentTest, FileNameWriteClosesADocumentOpenFromItsFile)
{
    auto document = TXMLDocument::Create(DataFile("catalog.xml"));
    // Setting the name it already has changes nothing, so the document stays open. A different
    // name closes it, and the next activation reads the new file.
    document->SetFileName(DataFile("catalog.xml"));
    EXPECT_TRUE(document->Active());
    document->SetFileName(DataFile("doctype.xml"));
    EXPECT_FALSE(document->Active());
    document->SetActive(true);
    EXPECT_EQ(document->RootElement()->QualifiedName(), u"order");
}

TEST_F(DocumentTest, NarrowSaveTextKeepsUtf8AndRebuildsOtherEncodings)
{
    auto utf8 = NewDocument(u"<a>\u00E9</a>");
    NarrowString text;
    utf8->SaveText(text);
    // No declaration is added to a document that had none: the text starts with the root.
    EXPECT_EQ(text.substr(0, 3), "<a>");
    EXPECT_NE(text.find("\xC3\xA9"), std::string::npos);

    // What a document declared as UTF-16 saves depends on the DOM; bytes in a 16-bit form are
    // written again as UTF-8 with a declaration that says so.
    auto utf16 = NewDocument(u"<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?><a>\u00E9</a>");
    MemoryStream saved;
    utf16->SaveStream(saved);
    utf16->SaveText(text);
    int encodingClass = SavedEncodingClass(saved.Bytes());
    // For these classes the narrow text is the saved stream byte for byte. For others it is
    // rebuilt as UTF-8, and the new declaration keeps standalone but no longer mentions UTF-16.
    if (encodingClass == 0 || encodingClass == 7 || encodingClass == 11) {
        EXPECT_EQ(text, std::string(saved.Bytes().begin(), saved.Bytes().end()));
    } else {
        const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
        EXPECT_EQ(text.substr(0, declaration.size()), declaration) << text;
        EXPECT_NE(text.find("<a>\xC3\xA9</a>"), std::string::npos) << text;
        EXPECT_EQ(text.find("UTF-16"), std::string::npos) << text;
    }

    auto empty = NewDocument();
    // The text still holds the result of the save before, so this also checks that saving an empty
    // document overwrites it.
    empty->SaveText(text);
    EXPECT_EQ(text, "");
}

TEST_F(DocumentTest, NarrowSaveTextOfAPrologWithoutVersionDeclaresVersionOne)
{
    auto document = NewDocument();
    document->AppendElement(u"a");
    document->SetPrologEncoding(Variant(u"UTF-16"));
    // The encoding write above filled in version 1.0, so the version has to be removed afterwards
    // to leave a declaration with an encoding only.
    document->SetPrologVersion(u"");
    ASSERT_EQ(document->PrologVersion(), u"");
    MemoryStream saved;
    document->SaveStream(saved);
    int encodingClass = SavedEncodingClass(saved.Bytes());
    if (encodingClass == 0 || encodingClass == 7 || encodingClass == 11)
        GTEST_SKIP() << "this DOM does not save the declared 16-bit encoding";
    NarrowString text;
    document->SaveText(text);
    // XML requires a version in the declaration, so the rebuilt one states 1.0 even though the
    // prolog has none. Loading the text again shows that it parses.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    EXPECT_EQ(text.substr(0, declaration.size()), declaration) << text;
    auto reloaded = TXMLDocument::Create();
    reloaded->LoadText(text);
    EXPECT_EQ(reloaded->RootElement()->QualifiedName(), u"a");
}

TEST_F(DocumentTest, SavingToFileAndStream)
{
    WideString file = Scratch("saved.xml", "");
    auto document = NewDocument(u"<a><b/></a>");
    document->RootElement()->SetAttributeValue(u"x", Variant(u"1"));
    EXPECT_TRUE(document->IsModified());
    document->SaveFile(file);
    // Saving to a file clears the modified flag, and opening that file separately shows that the
    // attribute reached the disk.
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(OpenXMLFile(file)->RootElement()->AttributeValue(u"x"), Variant(u"1"));

    MemoryStream stream;
    document->SaveStream(stream);
    std::string bytes(stream.Bytes().begin(), stream.Bytes().end());
    EXPECT_NE(bytes.find("x=\"1\""), std::string::npos) << bytes;
}

TEST_F(DocumentTest, AutoSaveWritesAModifiedFileOnClose)
{
    for (bool autoSave : { true, false }) {
        WideString file = Scratch(autoSave ? "autosave.xml" : "noautosave.xml", "<a/>");
        auto document = TXMLDocument::Create(file);
        if (autoSave)
            document->SetOptions(document->Options().With(doAutoSave));
        document->RootElement()->SetAttributeValue(u"changed", Variant(u"yes"));
        // Closing is what triggers the automatic save. With the option the changed attribute is in
        // the file afterwards; without it the change is dropped and the file stays as it was.
        document->SetActive(false);
        EXPECT_EQ(ReadFile(file).find("changed") != std::string::npos, autoSave) << ReadFile(file);
    }
}

TEST_F(DocumentTest, NodeChangesAreCountedAndReported)
{
    auto document = NewDocument(u"<a/>");
    RecordChanges(document);
    EXPECT_FALSE(document->IsModified());
    document->RootElement()->AppendElement(u"b");
    EXPECT_TRUE(document->IsModified());
    // Appending a single element reports two changes.
    EXPECT_EQ(reports.size(), 2u);
    // Loading starts the count afresh, so the new content does not count as modified.
    document->LoadText(WideString(u"<a/>"));
    EXPECT_FALSE(document->IsModified());
}

TEST_F(DocumentTest, ParseOptionsReachTheDOM)
{
    auto document = TXMLDocument::Create();
    // With white space preserved, the blanks on both sides of b are text nodes, which gives three
    // children. Without the option only b is left. The options apply to the next load, so they are
    // set before it.
    document->SetParseOptions(TParseOptions { poPreserveWhiteSpace });
    document->LoadText(WideString(u"<a> <b/> </a>"));
    EXPECT_EQ(document->RootElement()->ChildList()->Count(), 3);
    document->SetParseOptions({});
    document->LoadText(WideString(u"<a> <b/> </a>"));
    EXPECT_EQ(document->RootElement()->ChildList()->Count(), 1);
}

TEST_F(DocumentTest, UnderlyingDocumentWriteOpensWithoutLoading)
{
    auto source = NewDocument(u"<given/>");
    auto document = TXMLDocument::Create();
    int opened = 0;
    document->SetAfterOpen([&](TXMLDocument*) { ++opened; });
    // The document takes over a DOM document that is already parsed, so it becomes active with
    // nothing to load, and the open callback still runs once.
    document->SetUnderlyingDocument(source->UnderlyingDocument());
    EXPECT_TRUE(document->Active());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(document->RootElement()->QualifiedName(), u"given");
}

} // namespace
} // namespace xsdmill::test
