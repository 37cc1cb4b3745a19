/*
 * Gives the schema tests their text conversion, scratch files and ready-made documents. Test text
 * is UTF-8 and is widened on its way into a document and narrowed again when read back. The
 * fixture first tries whether a DOM document can be made and skips the test if not, so the helpers
 * that build documents can rely on one.
 */
#include "SchemaTestSupport.h"

#include "xsdmill/xml/idom/DOMVendor.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace xsdmill::test {

std::string Utf8(const WideString& text)
{
    return Utf8FromWide(text);
}

WideString SchemaDataFile(const char* name)
{
    std::string path = std::string(XSDMILL_TEST_DATA) + "/schema/" + name;
#ifdef _WIN32
    // A schema location is resolved against the folder after the last backslash or colon.
    for (auto& c : path) {
        if (c == '/')
            c = '\\';
    }
#endif
    return WideFromUtf8(path);
}

std::string TemporaryFolder()
{
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The random seed, suite and test name together keep the folders of different tests apart.
    std::string name = std::string("xsdmill-schema-") + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + info->test_suite_name() + "-" + info->name();
    for (auto& c : name) {
        // Parameterised tests have slashes in their names, which would otherwise make nested
        // folders.
        if (c == '/')
            c = '_';
    }
    auto folder = std::filesystem::temp_directory_path() / name;
    // Each call empties the folder, so a second call within one test deletes what was written
    // after the first. Keep the path instead of asking again.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string path = folder.generic_string();
#ifdef _WIN32
    for (auto& c : path) {
        if (c == '/')
            c = '\\';
    }
#endif
    return path;
}

void WriteTextFile(const std::string& path, const std::string& utf8)
{
    // Binary mode keeps line ends as given on each platform.
    std::ofstream out(path, std::ios::binary);
    out << utf8;
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Ref<IXMLSchemaDocument> ParseSchema(const std::string& text)
{
    auto document = MakeDocument<TXMLSchemaDoc>();
    document->LoadText(WideFromUtf8(text));
    return document;
}

std::string XMLText(IXMLDocument* document)
{
    WideString text;
    document->SaveText(text);
    return Utf8(text);
}

void SchemaTest::SetUp()
{
    try {
        // Finding an implementation isn't enough; it must also make a document. An exception
        // counts as a failure and leads to the same skip.
        auto implementation = ImplementationByVendorName({});
        if (implementation && implementation->CreateDocument({}, {}, nullptr))
            return;
    } catch (const std::exception&) {
    }
    GTEST_SKIP() << "no DOM document can be made";
}

Ref<IXMLSchemaDocument> SchemaTest::NewSchema(const WideString& targetNamespace, const WideString& targetPrefix, const WideString& schemaPrefix)
{
    return NewSchemaDocument(targetNamespace, targetPrefix, schemaPrefix);
}

} // namespace xsdmill::test
