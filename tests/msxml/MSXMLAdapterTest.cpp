// The MSXML vendor's own behaviour: its registration, the making of documents, the node class
// table and the wrappers, the turning of COM failures into exceptions, the stream view and the
// asynchronous-load sink. What every vendor must do is in tests/domcontract.

#include "xsdmill/xml/XMLDocument.h"
#include "xsdmill/xml/idom/DOMMessages.h"
#include "xsdmill/xml/idom/DOMVendor.h"
#include "xsdmill/xml/msxml/ComStreamView.h"
#include "xsdmill/xml/msxml/MSDOMEventHandler.h"
#include "xsdmill/xml/msxml/MSDOMWrappers.h"
#include "xsdmill/xml/msxml/MSXMLVendor.h"
#include "xsdmill/xml/msxml/StartTagText.h"

#include "tests/support/FailingAllocations.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <gtest/gtest.h>
#include <objbase.h>
#include <thread>

using namespace xsdmill;

namespace {

// Turns text into UTF-8, so that it can be compared with plain literals and printed readably when
// a check fails.
std::string U8(const WideString& text)
{
    return Utf8FromWide(text);
}

// Wine's ntdll exports wine_get_version and Microsoft's does not. Tests ask this where the two
// MSXMLs are known to differ.
bool RunningUnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Runs the operation and answers its outcome as text: the message of an E, "other exception: " and
// the text of a different standard exception, or "no failure". Choosing E therefore checks the
// exception's class along with its message.
template<typename E = Exception>
std::string FailureOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const E& failure) {
        return U8(failure.Message());
    } catch (const std::exception& failure) {
        return std::string("other exception: ") + failure.what();
    }
    return "no failure";
}

// Builds the expected message with the code as a signed decimal and no blank before "HR: ",
// exactly as the library words it.
std::string NotInstalled(HRESULT code)
{
    return "Microsoft MSXML is not installed" + std::string("HR: ") + std::to_string(static_cast<long>(code));
}

// Gives a test a fresh implementation and an empty document, and puts back the two process-wide
// settings a test may change, the class id and the document factory. The thread that runs the
// tests must have COM initialised already, because the library does not do it.
class MSXMLAdapter : public testing::Test {
protected:
    void SetUp() override
    {
        DOMDocumentClassID = MSXML40DocumentClassID;
        implementation = ImplementationByVendorName("MSXML");
        document = implementation->CreateDocument(u"", u"", nullptr);
        // With asynchronous loading off, a load has finished when it returns, so its answer and
        // the tree can be checked at once.
        Query<IDOMParseOptions>(document)->SetAsync(false);
    }
    void TearDown() override
    {
        // Restored even when the test failed halfway, since gtest runs TearDown after a fatal
        // failure in the test body too.
        DOMDocumentClassID = MSXML40DocumentClassID;
        DocumentFactory = CreateMSXMLDocument;
    }

    // Parses into a document of its own and leaves the fixture's untouched. A failed parse is
    // recorded but does not stop the test, which then goes on with whatever document there is.
    Ref<IDOMDocument> Parse(const WideString& text)
    {
        auto parsed = implementation->CreateDocument(u"", u"", nullptr);
        Query<IDOMParseOptions>(parsed)->SetAsync(false);
        EXPECT_TRUE(Query<IDOMPersist>(parsed)->LoadXml(text));
        return parsed;
    }

    // Answers the MSXML node beneath a wrapper as a plain pointer; the tests hold on to the
    // wrapper while they use it.
    static IXMLDOMNode* MSXMLNode(IDOMNode* node) { return Query<IMSXMLNodeSource>(node)->MSXMLNode(); }

    Ref<IDOMImplementation> implementation;
    Ref<IDOMDocument> document;
};

// Registration.

TEST(MSXMLVendor, IsTheDefaultVendorOfTheWindowsBuild)
{
    EXPECT_EQ(DefaultVendorName(), "MSXML");
    EXPECT_EQ(VendorByName("")->VendorDescription(), "MSXML");
    // Both names must lead to the same vendor object, not merely to two with one description.
    EXPECT_EQ(VendorByName(""), VendorByName("MSXML"));
}

// The list of vendors belongs to the process, so the vendor has to be started again here or later
// tests would not find it.
TEST(MSXMLVendor, StopRemovesTheVendorAndStartBringsItBack)
{
    StopMSXMLVendor();
    EXPECT_EQ(FailureOf([] { VendorByName("MSXML"); }), "No matching DOM Vendor");
    StartMSXMLVendor();
    EXPECT_EQ(VendorByName("MSXML")->VendorDescription(), "MSXML");
}

// Making documents.

TEST_F(MSXMLAdapter, WithoutAClassIdNoDocumentIsMade)
{
    DOMDocumentClassID = Guid {};
    std::string expected = NotInstalled(REGDB_E_CLASSNOTREG);
    // Spells the message out once in full, so that the helper and the library cannot drift
    // together: REGDB_E_CLASSNOTREG, 0x80040154, reads as -2147221164 when signed.
    EXPECT_EQ(expected, "Microsoft MSXML is not installedHR: -2147221164");
    EXPECT_EQ(FailureOf<DOMException>([&] { implementation->CreateDocument(u"", u"", nullptr); }), expected);
    // An implementation that wraps no MSXML implementation asks a new document for one.
    EXPECT_EQ(FailureOf<DOMException>([&] { implementation->HasFeature(u"XML", u"1.0"); }), expected);
}

TEST_F(MSXMLAdapter, TheLibraryDoesNotInitialiseCOM)
{
    std::string failure;
    // COM is initialised per thread, and a new thread has not done so. The join comes before the
    // text is read, so the two threads do not touch it at once.
    std::thread([&] { failure = FailureOf<DOMException>([&] { implementation->CreateDocument(u"", u"", nullptr); }); }).join();
    EXPECT_EQ(failure, NotInstalled(CO_E_NOTINITIALIZED));
}

// Counts the documents made through CountingFactory; the test sets it to zero before installing
// the factory.
int g_factoryCalls;

ComRef<IXMLDOMDocument> CountingFactory()
{
    ++g_factoryCalls;
    return CreateMSXMLDocument();
}

TEST_F(MSXMLAdapter, EveryDocumentComesFromTheDocumentFactory)
{
    g_factoryCalls = 0;
    DocumentFactory = CountingFactory;
    auto created = implementation->CreateDocument(u"urn:x", u"x:r", nullptr);
    EXPECT_TRUE(implementation->HasFeature(u"XML", u"1.0"));
    // One document for CreateDocument and one for HasFeature, which had no MSXML implementation to
    // ask.
    EXPECT_EQ(g_factoryCalls, 2);
    // A document's own implementation wraps MSXML's and makes no document to answer.
    EXPECT_TRUE(created->Implementation()->HasFeature(u"XML", u"1.0"));
    EXPECT_EQ(g_factoryCalls, 2);
    EXPECT_TRUE(Query<IMSXMLNodeSource>(created));
}

// Wrapping and unwrapping.

TEST_F(MSXMLAdapter, TheNodeClassTable)
{
    // The document's children are the doctype at 0 and the processing instruction at 1. Below the
    // root come the CDATA section at 0, the text at 1, the comment at 2 and the reference to e.
    // The indexes in the table rest on this order.
    auto parsed = Parse(u"<!DOCTYPE r [<!ENTITY e 'v'>]><?pi d?><r a='1'><![CDATA[c]]>t<!--c-->&e;</r>");
    auto root = parsed->DocumentElement();
    auto children = root->ChildNodes();
    // Pairs a node with the check of its wrapper's class. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct Case {
        Ref<IDOMNode> node;
        bool (*isItsClass)(IDOMNode*);
    };
    // The text row also rules out TMSDOMCDATASection, because a cast to TMSDOMText would accept a
    // class derived from it and hide a CDATA wrapper made for plain text.
    Case cases[] = {
        { root, [](IDOMNode* n) { return dynamic_cast<TMSDOMElement*>(n) != nullptr; } },
        { root->GetAttributeNode(u"a"), [](IDOMNode* n) { return dynamic_cast<TMSDOMAttr*>(n) != nullptr; } },
        { parsed->CreateTextNode(u"t"), [](IDOMNode* n) { return dynamic_cast<TMSDOMText*>(n) && !dynamic_cast<TMSDOMCDATASection*>(n); } },
        { children->Item(0), [](IDOMNode* n) { return dynamic_cast<TMSDOMCDATASection*>(n) != nullptr; } },
        { parsed->CreateEntityReference(u"e"), [](IDOMNode* n) { return dynamic_cast<TMSDOMEntityReference*>(n) != nullptr; } },
        { parsed->ChildNodes()->Item(1), [](IDOMNode* n) { return dynamic_cast<TMSDOMProcessingInstruction*>(n) != nullptr; } },
        { children->Item(2), [](IDOMNode* n) { return dynamic_cast<TMSDOMComment*>(n) != nullptr; } },
        { parsed, [](IDOMNode* n) { return dynamic_cast<TMSDOMDocument*>(n) != nullptr; } },
        { parsed->Doctype(), [](IDOMNode* n) { return dynamic_cast<TMSDOMDocumentType*>(n) != nullptr; } },
        { parsed->CreateDocumentFragment(), [](IDOMNode* n) { return dynamic_cast<TMSDOMDocumentFragment*>(n) != nullptr; } },
    };
    // Entities and notations are not reached here: Wine's MSXML has no maps for them.
    for (auto& c : cases) {
        // A null node has to stop the test here, before its members are called.
        ASSERT_TRUE(c.node);
        EXPECT_TRUE(c.isItsClass(c.node)) << c.node->NodeType();
        // Whatever its own class, a wrapper must also be a TMSDOMNode.
        EXPECT_TRUE(dynamic_cast<TMSDOMNode*>(c.node.get()));
    }
    if (!RunningUnderWine()) {
        auto doctype = Parse(u"<!DOCTYPE r [<!NOTATION n SYSTEM 'n'><!ENTITY e 'v'>]><r/>")->Doctype();
        EXPECT_TRUE(dynamic_cast<TMSDOMEntity*>(doctype->Entities()->GetNamedItem(u"e").get()));
        EXPECT_TRUE(dynamic_cast<TMSDOMNotation*>(doctype->Notations()->GetNamedItem(u"n").get()));
    }
}

TEST_F(MSXMLAdapter, EveryAnswerIsANewWrapperOverTheSameMSXMLNode)
{
    auto root = document->CreateElement(u"root");
    document->AppendChild(root);
    auto first = document->FirstChild();
    auto again = document->FirstChild();
    // Nodes must therefore not be told apart by comparing wrapper pointers: two answers for one
    // node are different objects.
    EXPECT_NE(first.get(), again.get());
    // Microsoft's MSXML answers one COM object per node; Wine's makes a new one on every call.
    if (!RunningUnderWine()) {
        // Two interface pointers to one COM object need not be equal, so identity is asked of
        // SameComObject and not of the pointers.
        EXPECT_TRUE(SameComObject(MSXMLNode(first), MSXMLNode(again)));
        EXPECT_TRUE(SameComObject(MSXMLNode(first), MSXMLNode(root)));
    }
    // appendChild is the exception: the caller's own wrapper comes back.
    auto child = document->CreateElement(u"child");
    EXPECT_EQ(root->AppendChild(child).get(), static_cast<IDOMNode*>(child.get()));
    // The document's own wrapper is not what ownerDocument answers, but it wraps the same document.
    auto owner = child->OwnerDocument();
    // Code that holds a document may not expect ownerDocument to give the same pointer back;
    // reading the root through the new wrapper shows that it stands for the same tree.
    EXPECT_NE(owner.get(), document.get());
    EXPECT_TRUE(dynamic_cast<TMSDOMDocument*>(owner.get()));
    EXPECT_EQ(U8(Query<IDOMDocument>(owner)->DocumentElement()->TagName()), "root");
}

// Failures.

// Fails as MSXML fails: the result code, and a description in the thread's error information
// when there is one.
struct FailingMember {
    // A null description leaves the thread's error information as it is and gives the result code
    // alone.
    HRESULT Fail(const char16_t* description)
    {
        if (description)
            SetErrorInfoMessage(description);
        return E_FAIL;
    }
};

TEST(MSXMLFailures, MSXMLsDescriptionIsTheMessage)
{
    FailingMember object;
    try {
        // The member is called through Call, and Check receives the result code along with the
        // name to use in a message.
        Check(Call(&object)->Fail(u"Described by MSXML.\r\n"), "appendChild");
        FAIL() << "no failure";
    } catch (const EOleError& failure) {
        // The line end that closes the description is not part of the message.
        EXPECT_EQ(U8(failure.Message()), "Described by MSXML.");
        EXPECT_EQ(failure.Code(), E_FAIL);
    }
    // A description that an earlier failure left on the thread is not this failure's.
    SetErrorInfoMessage(u"Left over.");
    // E_FAIL has a system text, so the message is that text followed by the member and the code;
    // 0x80004005 reads as -2147467259 when signed.
    std::string message = FailureOf<DOMException>([&] { Check(Call(&object)->Fail(nullptr), "appendChild"); });
    EXPECT_NE(message.find("(MSXML appendChild, HR: -2147467259)"), std::string::npos) << message;
}

TEST(MSXMLFailures, WithoutAnyTextTheMemberAndTheCodeAreNamed)
{
    // A code for which no system has a text.
    HRESULT code = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x7abc);
    EXPECT_EQ(FailureOf<DOMException>([&] { Check(code, "save"); }), "MSXML save failed (HR: " + std::to_string(static_cast<long>(code)) + ")");
    // S_FALSE is a success code, so Check lets it pass although it is not S_OK.
    EXPECT_EQ(FailureOf([] { Check(S_FALSE, "save"); }), "no failure");
}

TEST_F(MSXMLAdapter, AFailureInsideMSXMLReachesTheCallerAsAnException)
{
    auto root = document->CreateElement(u"root");
    auto attribute = document->CreateAttribute(u"a");
    // Error information that nobody collected does not describe MSXML's failure (Wine's MSXML
    // sets none of its own).
    SetErrorInfoMessage(u"Left over from an earlier failure.");
    try {
        // An attribute cannot be the child of an element, so MSXML itself refuses the call.
        root->AppendChild(attribute);
        FAIL() << "no failure";
    } catch (const EOleError& failure) {
        EXPECT_TRUE(FAILED(failure.Code()));
        EXPECT_FALSE(failure.Message().empty());
        EXPECT_NE(U8(failure.Message()), "Left over from an earlier failure.");
    }
}

TEST_F(MSXMLAdapter, AttributeLookupsThatFailAnswerFalse)
{
    auto root = document->CreateElement(u"root");
    // Neither an empty text nor one with a blank is a name an attribute can have. The question is
    // still answered, with false, and does not raise an exception.
    EXPECT_FALSE(root->HasAttribute(u""));
    EXPECT_FALSE(root->HasAttributeNS(u"", u""));
    EXPECT_FALSE(root->HasAttribute(u"a b"));
}

// Reading an attribute out of a start tag, for the declarations Wine's MSXML answers in no
// attribute node.
struct StartTagCase {
    const char* name;
    const char16_t* markup;
    const char16_t* attribute;
    // No value means that the tag has no such attribute; an empty text means that it is there and
    // empty.
    std::optional<std::u16string> value;
};

// The rows cover quoting, blanks, references and names that merely resemble the one wanted. In
// "after other attributes", xmlns:p is a different name and xmlns="no" stands inside the quoted
// value of b, so both are passed over and the answer is urn:x. Decimal &#38; and hexadecimal
// &#x26; both give an ampersand, and &#x1F600; gives a pair of UTF-16 units.
const StartTagCase StartTagCases[] = {
    { "double quotes", u"<r xmlns=\"urn:x\"/>", u"xmlns", u"urn:x" },
    { "single quotes holding a double", u"<r xmlns='urn:\"x'>t</r>", u"xmlns", u"urn:\"x" },
    { "blanks of every kind around the equals sign", u"<p:r\ta='1'\r\n xmlns \t=\n 'urn:x' >", u"xmlns", u"urn:x" },
    { "after other attributes", u"<p:r xmlns:p='urn:p' b='xmlns=\"no\"' xmlns='urn:x'/>", u"xmlns", u"urn:x" },
    { "references replaced", u"<r xmlns='urn:a&amp;b&#38;c&#x26;d&quot;&apos;&lt;&gt;&#x1F600;'/>", u"xmlns", u"urn:a&b&c&d\"'<>\U0001F600" },
    { "an unknown reference kept", u"<r xmlns='urn:&x;'/>", u"xmlns", u"urn:&x;" },
    { "an empty value", u"<r xmlns=''/>", u"xmlns", u"" },
    { "a prefixed declaration is another name", u"<r xmlns:x='urn:x'/>", u"xmlns", std::nullopt },
    { "a longer name is another name", u"<r xmlnsx='urn:x'/>", u"xmlns", std::nullopt },
    { "nothing past the end of the tag", u"<r a='1'><c xmlns='urn:x'/></r>", u"xmlns", std::nullopt },
    { "no start tag", u"text xmlns='urn:x'", u"xmlns", std::nullopt },
    { "an unclosed value", u"<r xmlns='urn:x", u"xmlns", std::nullopt },
};

TEST(StartTagText, AttributeValues)
{
    for (auto& tagCase : StartTagCases) {
        SCOPED_TRACE(tagCase.name);
        auto value = StartTagAttributeValue(tagCase.markup, tagCase.attribute);
        // Fatal, so that both optionals are known to agree before either is read below.
        ASSERT_EQ(value.has_value(), tagCase.value.has_value());
        if (value) {
            EXPECT_EQ(U8(*value), U8(*tagCase.value));
        }
    }
}

// Under Wine the declaration is not an attribute node of MSXML's: the adapter answers one made
// for the purpose, of the adapter's attribute class, and it is found however it is asked for.
TEST_F(MSXMLAdapter, ADefaultDeclarationIsAnAttributeNode)
{
    auto parsed = Parse(u"<p:r xmlns:p='urn:p' xmlns='urn:x' a='1'><c/></p:r>");
    auto root = parsed->DocumentElement();
    auto map = root->Attributes();
    // The three are xmlns:p, xmlns and a: both declarations count as attributes.
    ASSERT_EQ(map->Length(), 3);
    Ref<IDOMNode> declaration;
    // Searched by name, because the position of the declaration in the map is not promised.
    for (int i = 0; i < map->Length(); ++i) {
        if (map->Item(i)->NodeName() == u"xmlns")
            declaration = map->Item(i);
    }
    ASSERT_TRUE(declaration);
    EXPECT_TRUE(dynamic_cast<TMSDOMAttr*>(declaration.get()));
    EXPECT_EQ(U8(declaration->NodeValue()), "urn:x");
    EXPECT_EQ(U8(declaration->LocalName()), "xmlns");
    EXPECT_EQ(U8(declaration->Prefix()), "");
    // The child writes no declaration of its own, so this namespace reaches it from the root's
    // default.
    EXPECT_EQ(U8(Query<IDOMElement>(root->FirstChild())->NamespaceURI()), "urn:x");
}

// Loading.

std::wstring TempFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    // The path comes back with a backslash at its end, so the name can follow directly.
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// Replaces an existing file. A failed open is recorded as a fatal failure but ends only this
// function; the caller carries on.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Whichever way the text comes, a document that does not parse answers false with its parse
// error filled in; it is not a failure of the call. (Wine's MSXML fails the stream load of such
// a text with E_FAIL.)
TEST_F(MSXMLAdapter, AMalformedDocumentLoadsAsFalseWithItsParseError)
{
    const std::wstring file = TempFile(L"xsdmill-msxml-malformed.xml");
    struct Way {
        const char* name;
        std::function<bool(IDOMPersist&, const std::string&)> load;
    };
    // The same text goes in by three roads, so a difference between them shows up as a failure
    // under the name of one.
    const Way ways[] = {
        { "stream", [](IDOMPersist& persist, const std::string& text) {
             MemoryStream stream(text.data(), text.size());
             return persist.LoadFromStream(stream);
         } },
        { "file", [&](IDOMPersist& persist, const std::string& text) {
             WriteBytes(file, text);
             // On Windows wchar_t and char16_t are both 16-bit units, which lets the path be
             // handed over without conversion.
             return persist.Load(Variant(WideString(reinterpret_cast<const char16_t*>(file.c_str()))));
         } },
        { "text", [](IDOMPersist& persist, const std::string& text) { return persist.LoadXml(WideFromUtf8(text)); } },
    };
    // An element left open, a wrong end tag, no text at all, and a declaration without a root
    // element.
    for (const char* text : { "<r>", "<r><a></r>", "", "<?xml version='1.0'?>" }) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + " \"" + text + "\"");
            // A new document for each try, so that the parse error read below cannot come from an
            // earlier load.
            auto loaded = implementation->CreateDocument(u"", u"", nullptr);
            Query<IDOMParseOptions>(loaded)->SetAsync(false);
            // Starts as true, so that the false expected below must come from the load itself.
            bool answer = true;
            EXPECT_EQ(FailureOf([&] { answer = way.load(*Query<IDOMPersist>(loaded), text); }), "no failure");
            EXPECT_FALSE(answer);
            EXPECT_NE(Query<IDOMParseError>(loaded)->ErrorCode(), 0);
        }
    }
    DeleteFileW(file.c_str());
    // A well-formed document still loads from a stream.
    MemoryStream stream(std::vector<uint8_t> { '<', 'r', '/', '>' });
    EXPECT_TRUE(Query<IDOMPersist>(document)->LoadFromStream(stream));
}

// The document layer turns the parse error into its own message, for the 8-bit ways in as well.
TEST_F(MSXMLAdapter, TheDocumentReportsAMalformedStreamAsAParseError)
{
    // Three ways in: 8-bit text, a stream, and lines that are set before the document is
    // activated. The lines are split in the middle of the markup, so the error appears when they
    // are read as one document.
    const std::function<void(TXMLDocument&)> loads[] = {
        [](TXMLDocument& document) { document.LoadText(NarrowString("<r><a></r>")); },
        [](TXMLDocument& document) {
            MemoryStream stream(std::vector<uint8_t> { '<', 'r', '>', '<', 'a', '>', '<', '/', 'r', '>' });
            document.LoadStream(stream);
        },
        [](TXMLDocument& document) {
            document.SetXML({ "<r>", "<a>", "</r>" });
            document.SetActive(true);
        },
    };
    for (const auto& load : loads) {
        auto xmlDocument = TXMLDocument::Create();
        try {
            // Both steps of the last way run inside the try, so it does not matter which of them
            // raises the failure.
            load(*xmlDocument);
            ADD_FAILURE() << "no failure";
        } catch (const EDOMParseError& failure) {
            // "Line: " belongs to a parse error with a position; "HR: " would mean that the
            // malformed text had come through as a failed COM call.
            EXPECT_NE(U8(failure.Message()).find("Line: "), std::string::npos) << U8(failure.Message());
            EXPECT_EQ(U8(failure.Message()).find("HR: "), std::string::npos) << U8(failure.Message());
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
        }
    }
}

// Loading and saving through streams.

class FailingStream final : public Stream {
public:
    size_t Read(void*, size_t) override { throw Exception(u"Stream read error"); }
    void Write(const void*, size_t) override { throw Exception(u"Stream write error"); }
    // Seeking succeeds, so the failures a test sees come from Read and Write.
    int64_t Seek(int64_t, SeekOrigin) override { return 0; }
};

// The stream's exception is thrown beneath MSXML, which as a COM caller knows result codes and no
// C++ exceptions. It has to be held back on the way through and raised again outside with its own
// message.
TEST_F(MSXMLAdapter, AFailingStreamFailsTheLoadOrTheSave)
{
    document->AppendChild(document->CreateElement(u"root"));
    FailingStream stream;
    auto persist = Query<IDOMPersist>(document);
    EXPECT_EQ(FailureOf([&] { persist->SaveToStream(stream); }), "Stream write error");
    EXPECT_EQ(FailureOf([&] { persist->LoadFromStream(stream); }), "Stream read error");
    // The error information handed to MSXML is not left behind for the next failure.
    ComRef<IErrorInfo> info;
    // S_FALSE says that the thread holds no error information.
    EXPECT_EQ(GetErrorInfo(0, info.Out()), S_FALSE);
}

// Fails with a standard exception, whose message must be converted before MSXML can have it.
class ThrowingStream final : public Stream {
public:
    size_t Read(void*, size_t) override { throw std::runtime_error("read refused"); }
    void Write(const void*, size_t) override { throw std::runtime_error("write refused"); }
    int64_t Seek(int64_t, SeekOrigin) override { return 0; }
};

// Nothing but a result code leaves a method of the view, even when memory runs out while the
// view records the stream's failure.
TEST(ComStreamView, AFailureLeavesAsAResultCodeWhateverAllocationFails)
{
    ThrowingStream stream;
    // The number passed to FailingAllocations rises by one each round, so the forced failure falls
    // at a later point each time. The loop ends with the first round in which none was triggered,
    // the whole path having then run undisturbed.
    for (int allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        // Made before the failing starts, so that it is the recording of a failure that is tested
        // and not the making of the view.
        auto view = ComStreamView::Create(stream);
        char buffer[4];
        ULONG count = 0;
        HRESULT read = S_OK, written = S_OK;
        bool escaped = false, triggered = false;
        {
            // Confined to this block, because the checks after it allocate memory themselves.
            allocation_seam::FailingAllocations failing(allowed);
            try {
                read = view->Read(buffer, sizeof buffer, &count);
                written = view->Write("ab", 2, &count);
            } catch (...) {
                escaped = true;
            }
            // Has to be read while the object still exists, and is carried out of the block in a
            // plain flag.
            triggered = failing.Triggered();
        }
        EXPECT_FALSE(escaped);
        // The codes must be the same whether or not the message could be stored.
        EXPECT_EQ(read, STG_E_READFAULT);
        EXPECT_EQ(written, STG_E_WRITEFAULT);
        // The first failure is still the caller's to have.
        EXPECT_THROW(view->RethrowFailure(), std::exception);
        if (!triggered)
            break;
    }
}

TEST(ComStreamView, SeeksAndSizesFromWhereTheStreamWas)
{
    MemoryStream stream(std::vector<uint8_t> { 'a', 'b', 'c', 'd', 'e' });
    // The view takes this place as its beginning: its position 0 is the stream's 2.
    stream.SetPosition(2);
    auto view = ComStreamView::Create(stream);
    STATSTG statistics {};
    ASSERT_EQ(view->Stat(&statistics, STATFLAG_NONAME), S_OK);
    // Five bytes less the two before the beginning leaves three.
    EXPECT_EQ(statistics.cbSize.QuadPart, 3u);

    char buffer[8] = {};
    ULONG read = 0;
    // Eight bytes are asked for and three are left. S_FALSE reports the short read, and the count
    // says how much of the buffer is filled.
    EXPECT_EQ(view->Read(buffer, 8, &read), S_FALSE);
    EXPECT_EQ(std::string(buffer, read), "cde");

    LARGE_INTEGER start {};
    ULARGE_INTEGER position {};
    ASSERT_EQ(view->Seek(start, STREAM_SEEK_SET, &position), S_OK);
    // The view answers in its own positions, so it says 0 where the stream says 2.
    EXPECT_EQ(position.QuadPart, 0u);
    EXPECT_EQ(stream.Position(), 2);
    LARGE_INTEGER before {};
    // One byte before the view's beginning. The stream does have a byte there, but the view
    // refuses to reach it from either origin, as its current position is 0.
    before.QuadPart = -1;
    EXPECT_EQ(view->Seek(before, STREAM_SEEK_SET, &position), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(view->Seek(before, STREAM_SEEK_CUR, &position), STG_E_INVALIDFUNCTION);

    ULONG written = 0;
    EXPECT_EQ(view->Write("XY", 2, &written), S_OK);
    EXPECT_EQ(written, 2u);
    // The refused seeks moved nothing, so the two bytes written at the stream's position 2 replace
    // c and d, while a and b before it are untouched.
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "abXYe");
}

// The asynchronous-load sink.

TEST_F(MSXMLAdapter, TheSinkReportsTheReadyStateToTheHandler)
{
    // The sink is given both sides: MSXML's document, and the wrapper that the handler is to see
    // as the sender.
    auto msxmlDocument = ComQuery<IXMLDOMDocument>(MSXMLNode(document), IID_IXMLDOMDocument);
    IInterface* seenSender = nullptr;
    int seenState = -1;
    auto sink = CreateAsyncLoadSink(msxmlDocument.get(), document.get(), [&](IInterface* sender, int state) {
        seenSender = sender;
        seenState = state;
    });
    DISPPARAMS none {};
    // Calls the sink by hand in the place of MSXML, so the test does not depend on whether MSXML
    // reports anything.
    EXPECT_EQ(sink->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    // Compared as IInterface, the type the handler received, because the same object can have
    // another address under another base.
    EXPECT_EQ(seenSender, static_cast<IInterface*>(document.get()));
    EXPECT_EQ(seenState, Query<IDOMPersist>(document)->AsyncLoadState());

    UINT count = 0;
    ITypeInfo* typeInfo = nullptr;
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(L"x");
    // Of the IDispatch members, these three are declined with E_NOTIMPL; Invoke is the one that
    // does the work.
    EXPECT_EQ(sink->GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(sink->GetTypeInfo(0, 0, &typeInfo), E_NOTIMPL);
    EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), E_NOTIMPL);
}

TEST_F(MSXMLAdapter, AFailingHandlerDoesNotFailTheSink)
{
    auto msxmlDocument = ComQuery<IXMLDOMDocument>(MSXMLNode(document), IID_IXMLDOMDocument);
    int calls = 0;
    // A null sender is accepted and the handler is still called. Its exception may not pass into a
    // COM caller, so Invoke keeps it in and answers S_OK.
    auto sink = CreateAsyncLoadSink(msxmlDocument.get(), nullptr, [&](IInterface*, int) {
        ++calls;
        throw Exception(u"handler failed");
    });
    DISPPARAMS none {};
    // Another member number and another kind of call than in the test before reach the handler
    // just the same.
    EXPECT_EQ(sink->Invoke(42, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(calls, 1);
}

TEST_F(MSXMLAdapter, TheHandlerIsGivenToMSXML)
{
    auto persist = Query<IDOMPersist>(document);
    std::vector<int> states;
    // The handler holds a reference to the local list, and the fixture's document outlives that
    // list; the handler is taken off again below, before the list goes.
    persist->SetAsyncLoadHandler(document.get(), [&](IInterface*, int state) { states.push_back(state); });
    EXPECT_TRUE(persist->LoadXml(u"<r/>"));
    // Microsoft's MSXML reports the states of every load, down to "completed" (4); Wine's
    // MSXML keeps the sink but never calls it.
    if (!RunningUnderWine()) {
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back(), 4);
    }
    persist->SetAsyncLoadHandler(nullptr, nullptr);
    // Emptied after the handler is removed, so that a state recorded now would show it was still
    // attached.
    states.clear();
    EXPECT_TRUE(persist->LoadXml(u"<r/>"));
    // Holds on both kinds of MSXML: a removed handler hears nothing of the next load.
    EXPECT_TRUE(states.empty());
}

// Selection, transformation and serialisation.

TEST_F(MSXMLAdapter, SelectionByXPath)
{
    auto parsed = Parse(u"<r><a n='1'/><b><a n='2'/></b></r>");
    auto query = Query<IDOMNodeQuery>(parsed);
    ASSERT_TRUE(query);
    auto found = query->SelectNode(u"/r/b/a");
    ASSERT_TRUE(found);
    EXPECT_EQ(U8(Query<IDOMElement>(found)->GetAttribute(u"n")), "2");
    // Nothing found is a null node from SelectNode but an empty list from SelectNodes, so only the
    // first answer needs a null check.
    EXPECT_FALSE(query->SelectNode(u"/r/none"));
    EXPECT_EQ(query->SelectNodes(u"//a")->Length(), 2);
    EXPECT_EQ(query->SelectNodes(u"//none")->Length(), 0);
    // An expression that cannot be parsed is a failure, unlike one that matches nothing.
    std::string failure = FailureOf<DOMException>([&] { query->SelectNodes(u"//["); });
    EXPECT_NE(failure, "no failure");
    // FailureOf also answers text for an exception of the wrong class, so the class has to be
    // checked separately here, where the message itself is not fixed.
    EXPECT_EQ(failure.find("other exception"), std::string::npos) << failure;
}

TEST_F(MSXMLAdapter, Transformation)
{
    auto source = Parse(u"<r><a>x</a></r>");
    // Takes the text of r/a into an out element. Leaving out the XML declaration keeps the result
    // to that one element.
    auto sheet = Parse(u"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                       u"<xsl:output method='xml' omit-xml-declaration='yes'/>"
                       u"<xsl:template match='/'><out><xsl:value-of select='r/a'/></out></xsl:template>"
                       u"</xsl:stylesheet>");
    auto extension = NodeExtensionOf(source);
    // Searched for and not compared whole, so blanks or line ends around the element do not
    // matter.
    EXPECT_NE(U8(extension->TransformNode(sheet)).find("<out>x</out>"), std::string::npos);

    auto output = implementation->CreateDocument(u"", u"", nullptr);
    // Here the result becomes the tree of a document the caller supplies, where TransformNode
    // answers it as text.
    extension->TransformNodeToDocument(sheet, output);
    ASSERT_TRUE(output->DocumentElement());
    EXPECT_EQ(U8(output->DocumentElement()->TagName()), "out");

    // Both the sheet and the output document are checked for null, with the library's own message
    // in place of a COM failure.
    EXPECT_EQ(FailureOf<DOMException>([&] { extension->TransformNode(nullptr); }), "Node cannot be null");
    EXPECT_EQ(FailureOf<DOMException>([&] { extension->TransformNodeToDocument(sheet, nullptr); }), "Node cannot be null");
}

TEST_F(MSXMLAdapter, DocumentXml)
{
    auto parsed = Parse(u"<?xml version='1.0'?><r><a/></r>");
    std::string xml = U8(Query<IDOMPersist>(parsed)->Xml());
    // Microsoft's MSXML ends every top-level node with CR LF; Wine's ends them with LF and
    // indents the elements with tabs: only the content is compared.
    EXPECT_EQ(xml.find("<?xml version=\"1.0\"?>"), 0u) << xml;
    // Comes after the check of the declaration, because it also takes out the blank inside the
    // declaration.
    std::erase_if(xml, [](char c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; });
    EXPECT_NE(xml.find("<r><a/></r>"), std::string::npos) << xml;
}

// Values.

TEST(ComVariant, ValuesCrossAsTheirKind)
{
    // The temporary lives to the end of the statement, long enough for its type to be read through
    // the address.
    EXPECT_EQ(V_VT(&ComVariant::FromValue(Variant()).get()), VT_NULL);
    EXPECT_EQ(V_VT(&ComVariant::FromValue(Variant(true)).get()), VT_BOOL);
    EXPECT_EQ(V_VT(&ComVariant::FromValue(Variant(7)).get()), VT_I4);
    EXPECT_EQ(V_VT(&ComVariant::FromValue(Variant(u"t")).get()), VT_BSTR);
    // Ten thousand million does not fit in 32 bits, so a value narrowed to VT_I4 would come back
    // as another number.
    EXPECT_EQ(U8(ComVariant::FromValue(Variant(10000000000LL)).Text("x")), "10000000000");
    // A null variant and, below it, an empty one both read as empty text and raise no failure.
    EXPECT_EQ(U8(ComVariant::Null().Text("x")), "");
    EXPECT_EQ(U8(ComVariant().Text("x")), "");
    EXPECT_EQ(U8(ComVariant::FromInteger(-42).Text("x")), "-42");
    // The length is given explicitly, since a zero in the middle would otherwise end the text
    // after a. All three characters must come back, which rules out measuring by the terminator.
    EXPECT_EQ(ComVariant::FromText(WideStringView(u"a\0b", 3)).Text("x"), WideString(u"a\0b", 3));
}

} // namespace
