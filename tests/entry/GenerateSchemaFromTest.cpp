#include "xsdmill/base/Stream.h"
#include "xsdmill/entry/GenerateSchemaFrom.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace xsdmill;

namespace {

// Sources no registered translator accepts answer -1 and write nothing.
TEST(GenerateSchemaFrom, AnswersMinusOneAndWritesNothingWhenNoTranslatorAccepts)
{
    auto target = (std::filesystem::temp_directory_path() / "xsdmill-entry-target.xsd").string();
    std::filesystem::remove(target);
    const char* sources[] = { "orders.txt", "orders", "", nullptr, "C:\\dir.xml\\orders" };
    for (const char* source : sources) {
        EXPECT_EQ(GenerateSchema(source, target.c_str(), "urn:x", "x"), -1) << (source ? source : "(null)");
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    EXPECT_EQ(GenerateSchema(nullptr, nullptr, nullptr, nullptr), -1);
}

TEST(GenerateSchemaFrom, SetsTheDocumentClassOnEveryCall)
{
    DOMDocumentClassID = Guid {};
    GenerateSchema("x.unknown", "y.xsd", "", "");
    EXPECT_EQ(DOMDocumentClassID, MSXML40DocumentClassID);
}

TEST(Library, RegistersTheDefaultVendor)
{
#ifdef _WIN32
    EXPECT_EQ(DefaultVendorName(), "MSXML");
#else
    EXPECT_EQ(DefaultVendorName(), "xsdmill");
#endif
    EXPECT_EQ(VendorByName("")->VendorDescription(), DefaultVendorName());
}

} // namespace
