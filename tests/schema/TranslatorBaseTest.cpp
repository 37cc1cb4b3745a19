/*
 * Checks that a translator reports the path and schema of its latest TranslateFile call, that list
 * lookup matches exact names, and that the failure helpers throw their own exception types, with
 * the argument put into the message.
 */
#include "xsdmill/schema/SchemaNodeClasses.h"
#include "xsdmill/schema/SchemaNames.h"
#include "xsdmill/schema/SchemaTranslator.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/schema/XMLSchemaDoc.h"

#include <gtest/gtest.h>

namespace xsdmill {
namespace {

TEST(TranslatorBase, RemembersTheArgumentsOfTheLastCall)
{
    auto translator = MakeRef<TXMLSchemaTranslator>();
    // A null schema is accepted here, and SchemaDefinition() hands that null back.
    translator->TranslateFile(u"first.dtd", nullptr);
    EXPECT_EQ(translator->FilePath(), u"first.dtd");
    EXPECT_EQ(translator->SchemaDefinition(), nullptr);
}

TEST(SchemaRoutines, IsListedNameComparesWholeNamesWithCase)
{
    EXPECT_TRUE(IsListedName(u"b", { u"a", u"b" }));
    EXPECT_FALSE(IsListedName(u"B", { u"a", u"b" }));
    EXPECT_FALSE(IsListedName(u"ab", { u"a", u"b" }));
}

TEST(SchemaRoutines, FailuresCarryTheirFamilyAndFormattedMessage)
{
    try {
        FailValidation(u"Invalid built-in type name \"%s\"", u"foo");
    } catch (const ESchemaValidation& failure) {
        EXPECT_EQ(failure.Message(), u"Invalid built-in type name \"foo\"");
    }
    EXPECT_THROW(FailParse(u"Missing Type name"), ESchemaParse);
}

} // namespace
} // namespace xsdmill
