/*
 * Builds fixture paths and temporary file names, writes files and saves documents for the 1999
 * schema tests, with names and text passed as wide strings and converted to UTF-8 where the
 * standard library needs it.
 */
#include "Schema1999TestSupport.h"

#include <cstdlib>
#include <fstream>

namespace xsdmill::test {

std::string Utf8(const WideString& text)
{
    return Utf8FromWide(text);
}

WideString Fixture(const char* name)
{
    return WideFromUtf8(std::string(XSDMILL_TEST_DATA) + "/xsd99/" + name);
}

WideString TemporaryFile(const char* name)
{
    const char* folder = std::getenv("TMPDIR");
#ifdef _WIN32
    if (!folder)
        folder = std::getenv("TEMP");
#endif
    std::string path = folder ? folder : "/tmp";
    path.append("/xsdmill-xsd99-");
    path.append(std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    path.append("-");
    path.append(name);
    return WideFromUtf8(path);
}

void WriteFile(const WideString& fileName, const std::string& content)
{
    // Binary mode keeps the bytes as given, without line-end translation on Windows.
    std::ofstream file(Utf8(fileName), std::ios::binary);
    file << content;
}

WideString Saved(IXMLSchemaDocument* document)
{
    WideString text;
    document->SaveText(text);
    return text;
}

} // namespace xsdmill::test
