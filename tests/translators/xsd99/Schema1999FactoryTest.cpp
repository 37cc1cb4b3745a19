#include "Schema1999TestSupport.h"

#include "xsdmill/translators/xsd99/XMLSchema1999TranslatorFactory.h"

using namespace xsdmill;
using namespace xsdmill::test;

namespace {

TEST(Schema1999Factory, DescribesItselfAndExportsNothing)
{
    auto factory = NewXMLSchema1999TranslatorFactory();
    EXPECT_EQ(Utf8(factory->DescriptionText()), "1999 XML Schema Translator (.xsd <-> .xsd)");
    EXPECT_FALSE(factory->AcceptsExport(Fixture("prefixed.xsd")));
    EXPECT_TRUE(factory->CreateImporter());
}

TEST(Schema1999Factory, TakesOnlyXsdFilesWhoseRootDeclaresAPrefixForThe1999Namespace)
{
    struct {
        const char* file;
        bool accepted;
    } cases[] = {
        { "prefixed.xsd", true },
        // The extension is compared without regard to case, the namespace URI too.
        { "extension-case.XSD", true },
        { "uri-case.xsd", true },
        // The probe looks at the declaration only; the translation refuses the root later.
        { "not-a-schema.xsd", true },
        { "default-namespace.xsd", false },
        { "declared-below-root.xsd", false },
        { "schema-2001.xsd", false },
        { "prefixed-1999.xml", false },
        // What cannot be read is refused, not reported.
        { "empty.xsd", false },
        { "malformed.xsd", false },
        { "missing.xsd", false },
    };
    auto factory = NewXMLSchema1999TranslatorFactory();
    for (auto& c : cases) {
        bool accepted = false;
        EXPECT_NO_THROW(accepted = factory->AcceptsImport(Fixture(c.file))) << c.file;
        EXPECT_EQ(accepted, c.accepted) << c.file;
    }
}

TEST(Schema1999Factory, ReleasesTheFileItProbed)
{
    // The probe releases its document, so nothing holds the file open afterwards.
    WideString file = TemporaryFile("probe.xsd");
    WriteFile(file, "<xsd:schema xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\"/>");
    auto factory = NewXMLSchema1999TranslatorFactory();
    EXPECT_TRUE(factory->AcceptsImport(file));
    EXPECT_EQ(std::remove(Utf8(file).c_str()), 0);
    EXPECT_FALSE(factory->AcceptsImport(file));
}

} // namespace
