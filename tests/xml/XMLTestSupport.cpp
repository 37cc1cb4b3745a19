/*
 * Probes what the default DOM vendor can do, and supplies the XML tests with documents, file names
 * and comparisons. The public probes try a small DOM operation and turn a thrown std::exception
 * into false, so that a test can skip or adapt. HasShape compares what Shape lists, after evening
 * out blanks when DOMMergesAdjacentText says the DOM joins text nodes. RecordChanges has to run
 * before the changes a test wants to see, since its handlers fill `reports` from then on.
 */
#include "XMLTestSupport.h"

#include "xsdmill/xml/idom/DOMVendor.h"

#include <cstdlib>

namespace xsdmill::test {

bool DOMAvailable()
{
    try {
        auto implementation = ImplementationByVendorName({});
        return implementation && implementation->CreateDocument({}, {}, nullptr);
    } catch (const std::exception&) {
        return false;
    }
}

bool DOMReadsDocumentTypeAttributes()
{
    try {
        auto document = TXMLDocument::Create();
        document->LoadText(WideString(u"<!DOCTYPE a SYSTEM \"a.dtd\"><a/>"));
        auto doctype = document->UnderlyingDocument()->Doctype();
        return doctype && doctype->Attributes() && doctype->Attributes()->GetNamedItem(u"SYSTEM");
    } catch (const std::exception&) {
        return false;
    }
}

bool DOMCreatesNamespacedElementsWithoutAttributes()
{
    try {
        auto document = ImplementationByVendorName({})->CreateDocument({}, {}, nullptr);
        auto element = document->CreateElementNS(u"urn:s", u"e");
        auto attributes = element->Attributes();
        // A null map and an empty one both count as having no attributes.
        return !attributes || attributes->Length() == 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool DOMShowsNamespaceDeclarations()
{
    try {
        auto document = TXMLDocument::Create();
        document->LoadText(WideString(u"<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\"/>"));
        // Asks for the second prefix, because a DOM that repeats the first declaration would still
        // resolve p.
        return document->RootElement()->ResolveNamespace(u"q") == u"urn:q";
    } catch (const std::exception&) {
        return false;
    }
}

bool DOMNormalizesElements()
{
    try {
        auto document = ImplementationByVendorName({})->CreateDocument({}, {}, nullptr);
        // The probe is whether this call throws; its effect on the element is not looked at.
        document->CreateElement(u"e")->Normalize();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string Utf8(const WideString& text)
{
    return Utf8FromWide(text);
}

WideString DataFile(const char* name)
{
    return WideFromUtf8(std::string(XSDMILL_TEST_DATA) + "/xml/" + name);
}

WideString TemporaryFile(const char* name)
{
    const char* folder = std::getenv("TMPDIR");
#ifdef _WIN32
    if (!folder)
        folder = std::getenv("TEMP");
#endif
    std::string path = folder ? folder : "/tmp";
    path.append("/xsdmill-xml-");
    path.append(std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    path.append("-");
    path.append(name);
    return WideFromUtf8(path);
}

Ref<TXMLDocument> XMLLayerTest::NewDocument(const WideString& text)
{
    auto document = TXMLDocument::Create();
    // Empty text is not well-formed XML, so an empty document is opened by activating it instead
    // of loading.
    if (text.empty())
        document->SetActive(true);
    else
        document->LoadText(text);
    return document;
}

void XMLLayerTest::RecordChanges(TXMLDocument* document)
{
    // Both handlers append to one vector, so positions in `reports` give the order of the
    // callbacks. They capture the fixture, so the document must not report changes once the
    // fixture is gone.
    document->SetBeforeNodeChange([this](IXMLNode* node, TNodeChange change) {
        reports.push_back({ true, node->QualifiedName(), change });
    });
    document->SetAfterNodeChange([this](IXMLNode* node, TNodeChange change) {
        reports.push_back({ false, node->QualifiedName(), change });
    });
}

std::vector<WideString> XMLLayerTest::Shape(IXMLNodeList* list)
{
    std::vector<WideString> shape;
    for (int i = 0; i < list->Count(); ++i) {
        auto node = list->At(i);
        if (node->Kind() == TNodeKind::Element)
            shape.push_back(node->QualifiedName());
        else {
            // The brackets keep a text node holding "a", listed as "[a]", apart from an element
            // named a.
            WideString text(1, u'[');
            text.append(node->UnderlyingNode()->NodeValue());
            text.push_back(u']');
            shape.push_back(std::move(text));
        }
    }
    return shape;
}

static bool DOMMergesAdjacentText()
{
    // The static runs the experiment once per process. A merging DOM gives "ab" as the first
    // child's value, others still give "a". Exceptions are not caught here and reach the caller.
    static const bool merges = [] {
        auto document = ImplementationByVendorName({})->CreateDocument({}, {}, nullptr);
        auto element = document->CreateElement(u"e");
        element->AppendChild(document->CreateTextNode(u"a"));
        element->AppendChild(document->CreateTextNode(u"b"));
        return element->FirstChild()->NodeValue() != u"a";
    }();
    return merges;
}

static bool IsBlankEntry(const WideString& entry)
{
    // Two characters are needed for the range between the brackets to be valid. That range may be
    // empty, so "[]" counts as blank too.
    if (entry.size() < 2 || entry.front() != u'[')
        return false;
    return std::all_of(entry.begin() + 1, entry.end() - 1, [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; });
}

::testing::AssertionResult XMLLayerTest::HasShape(IXMLNodeList* list, std::vector<WideString> expected)
{
    auto actual = Shape(list);
    // Both sides are rewritten, so "[\n]" matches an expected "[\r\n  ]", but the number and order
    // of entries must still agree.
    if (DOMMergesAdjacentText()) {
        for (auto* entries : { &actual, &expected }) {
            for (auto& entry : *entries) {
                if (IsBlankEntry(entry))
                    entry = u"[blank]";
            }
        }
    }
    if (actual == expected)
        return ::testing::AssertionSuccess();
    auto join = [](const std::vector<WideString>& entries) {
        std::string text;
        for (auto& entry : entries) {
            std::string item = Utf8(entry);
            // Line breaks become letters to keep the failure message on one line: "[\r\n]" prints
            // as "[rn]".
            for (auto& c : item) {
                if (c == '\r')
                    c = 'r';
                else if (c == '\n')
                    c = 'n';
            }
            text += item + " ";
        }
        return text;
    };
    return ::testing::AssertionFailure() << "shape " << join(actual) << "instead of " << join(expected);
}

WideString XMLLayerTest::Saved(IXMLDocument* document)
{
    WideString text;
    document->SaveText(text);
    return text;
}

WideString XMLLayerTest::SavedWithLineFeeds(IXMLDocument* document)
{
    WideString text = Saved(document);
    std::erase(text, u'\r');
    return text;
}

} // namespace xsdmill::test
