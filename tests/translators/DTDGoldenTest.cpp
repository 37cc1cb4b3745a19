// The golden cases of the DTD translator: tests/golden/dtd-*/ each hold a source.dtd (with the
// files it refers to), the expected.xsd written by hand, optionally a file "namespace" with the
// target namespace and prefix, and a file "invalid" when the mapping cannot give a valid schema
// for that source (it says why). Natively every expected schema is also handed to xmllint and to
// Xerces-C, which must accept the valid ones and refuse the others.

#include "xsdmill/base/Exception.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/translators/DTDSchema.h"
#include "xsdmill/translators/dtd/DTDText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace xsdmill;
namespace fs = std::filesystem;

namespace {

const fs::path GoldenFolder = XSDMILL_GOLDEN_DIR;

std::vector<std::string> CaseNames()
{
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(GoldenFolder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.starts_with("dtd-"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FileText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The path as the translator is given it: on Windows with the delimiter it takes for folders.
std::string TranslatorPath(const fs::path& path)
{
    std::string text = path.string();
#ifdef _WIN32
    std::replace(text.begin(), text.end(), '/', '\\');
#endif
    return text;
}

struct TargetNamespace {
    std::string uri;
    std::string prefix;
};

TargetNamespace NamespaceOf(const fs::path& folder)
{
    std::istringstream line(FileText(folder / "namespace"));
    TargetNamespace target;
    line >> target.uri >> target.prefix;
    return target;
}

// Translates the source as the entry point does: a new schema document, the registered
// factory's importer, and the document saved to a file.
std::string TranslateToFile(const fs::path& source, const TargetNamespace& target, const fs::path& output)
{
    Ref<IXMLSchemaDocument> document = NewSchemaDocument(WideFromNarrow(target.uri), WideFromNarrow(target.prefix), u"xs");
    Ref<ISchemaTranslatorFactory> factory = MakeDTDTranslatorFactory();
    WideString sourceName = WideFromNarrow(TranslatorPath(source));
    EXPECT_TRUE(factory->AcceptsImport(sourceName));
    Ref<ISchemaTranslator> importer = factory->CreateImporter();
    importer->TranslateFile(sourceName, document->SchemaDefinition());
    document->SaveFile(WideFromNarrow(TranslatorPath(output)));
    return FileText(output);
}

#ifdef _WIN32
// MSXML formats differently: white space between tags is not compared, and neither are the
// namespace declarations it repeats where the root's are in scope. (Under Wine the root itself
// carries the schema namespace's declaration twice; that is the document layer's to mend.)
std::string WithoutFormatting(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '>') {
            result += '>';
            size_t next = text.find_first_not_of(" \t\r\n", i + 1);
            if (next == std::string::npos || text[next] == '<')
                i = (next == std::string::npos ? text.size() : next) - 1;
            continue;
        }
        result += text[i];
    }
    size_t rootEnd = result.find('>');
    std::vector<std::string> declarations;
    for (size_t at = result.find(" xmlns"); at < rootEnd; at = result.find(" xmlns", at + 1))
        declarations.push_back(result.substr(at, result.find('"', result.find('"', at) + 1) + 1 - at));
    for (auto& declaration : declarations) {
        size_t first = result.find(declaration);
        for (size_t at = result.find(declaration, first + 1); at != std::string::npos; at = result.find(declaration, at))
            result.erase(at, declaration.size());
    }
    return result;
}
#endif

#ifndef _WIN32
std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

// What xmllint and Xerces-C say against the schema; empty when both accept it. Each reads it
// through a one-element instance that names it, so only the schema's own faults count.
std::string SchemaRefusals(const fs::path& schema, const TargetNamespace& target)
{
    fs::path instance = fs::temp_directory_path() / ("xsdmill-probe-" + schema.parent_path().filename().string() + ".xml");
    std::ofstream(instance) << "<p:probe xmlns:p=\"" << (target.uri.empty() ? "urn:none" : target.uri)
                            << "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                            << (target.uri.empty() ? "xsi:noNamespaceSchemaLocation=\"" : "xsi:schemaLocation=\"" + target.uri + " ")
                            << schema.string() << "\"/>\n";
    std::string refusals;
    std::string xmllint = CommandOutput("xmllint --noout --schema '" + schema.string() + "' '" + instance.string() + "'");
    if (xmllint.find("failed to compile") != std::string::npos)
        refusals += "xmllint:\n" + xmllint;
    std::string xerces = CommandOutput("SAXCount -v=always -n -s -f '" + instance.string() + "'");
    if (xerces.find("at file " + schema.string()) != std::string::npos)
        refusals += "Xerces-C:\n" + xerces;
    fs::remove(instance);
    return refusals;
}
#endif

class DTDGolden : public testing::TestWithParam<std::string> { };

TEST_P(DTDGolden, TranslatesToTheExpectedSchema)
{
    fs::path folder = GoldenFolder / GetParam();
    fs::path output = fs::temp_directory_path() / ("xsdmill-" + GetParam() + ".xsd");
    std::string actual = TranslateToFile(folder / "source.dtd", NamespaceOf(folder), output);
    std::string expected = FileText(folder / "expected.xsd");
    fs::remove(output);
#ifdef _WIN32
    EXPECT_EQ(WithoutFormatting(actual), WithoutFormatting(expected));
#else
    EXPECT_EQ(actual, expected);
#endif
}

#ifndef _WIN32
TEST_P(DTDGolden, ExpectedSchemaIsValidUnlessTheCaseSaysWhyNot)
{
    fs::path folder = GoldenFolder / GetParam();
    std::string refusals = SchemaRefusals(folder / "expected.xsd", NamespaceOf(folder));
    if (fs::exists(folder / "invalid"))
        EXPECT_NE(refusals, "") << "the case says the schema is invalid: " << FileText(folder / "invalid");
    else
        EXPECT_EQ(refusals, "");
}
#endif

#ifndef _WIN32
// DTDs that nobody here wrote, installed from Debian (fontconfig-config, docbook-xml). Their
// schemas are refused, and the refusals show the mapping rule that causes it.
TEST(RealDTDs, TranslateWithoutFailure)
{
    struct {
        const char* name;
        const char* path;
        int globalElements;
        const char* refusedFor;
        const char* rule;
    } inputs[] = {
        { "fonts", "/usr/share/xml/fontconfig/fonts.dtd", 55, "invalid attribute name 'xml:space'",
            "an attribute name is written as it is declared, prefix included" },
        { "docbook", "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd", 406, "invalid attribute name ''linespecific''",
            "a default in single quotes is read as the name of a further attribute" },
    };
    for (auto& input : inputs) {
        if (!fs::exists(input.path)) {
            ADD_FAILURE() << input.path << " is not installed (scripts/setup installs it)";
            continue;
        }
        fs::path output = fs::temp_directory_path() / (std::string("xsdmill-real-") + input.name + ".xsd");
        std::string schema = TranslateToFile(input.path, {}, output);
        int globalElements = 0;
        for (size_t at = 0; (at = schema.find("\r\n  <xs:element name=", at)) != std::string::npos; ++at)
            ++globalElements;
        EXPECT_EQ(globalElements, input.globalElements) << input.name;
        EXPECT_NE(SchemaRefusals(output, {}).find(input.refusedFor), std::string::npos) << input.name << ": " << input.rule;
        fs::remove(output);
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Cases, DTDGolden, testing::ValuesIn(CaseNames()), [](const auto& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace
