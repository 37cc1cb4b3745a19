#include "XMLTestSupport.h"

#include "xsdmill/entry/Library.h"
#include "xsdmill/xml/DOMVendor.h"

#include <cstdlib>
#include <memory>

namespace xsdmill::test {

namespace {

class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_guard = std::make_unique<LibraryGuard>(); }
    void TearDown() override { m_guard.reset(); }

private:
    std::unique_ptr<LibraryGuard> m_guard;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

} // namespace

bool DOMAvailable()
{
    try {
        auto implementation = ImplementationByVendorName({});
        return implementation && implementation->CreateDocument({}, {}, nullptr);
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
    if (text.empty())
        document->SetActive(true);
    else
        document->LoadText(text);
    return document;
}

void XMLLayerTest::RecordChanges(TXMLDocument* document)
{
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
            WideString text(1, u'[');
            text.append(node->UnderlyingNode()->NodeValue());
            text.push_back(u']');
            shape.push_back(std::move(text));
        }
    }
    return shape;
}

WideString XMLLayerTest::Saved(IXMLDocument* document)
{
    WideString text;
    document->SaveText(text);
    return text;
}

} // namespace xsdmill::test
