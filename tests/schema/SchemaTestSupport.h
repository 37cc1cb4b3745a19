#pragma once

#include "xsdmill/base/Exception.h"
#include "xsdmill/schema/SchemaMessages.h"
#include "xsdmill/schema/SchemaNames.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/schema/SchemaNode.h"
#include "xsdmill/schema/XMLSchemaDef.h"
#include "xsdmill/schema/XMLSchemaDoc.h"
#include "xsdmill/xml/idom/Namespaces.h"

#include <gtest/gtest.h>

#include <string>

namespace xsdmill::test {

// The message of the exception of type E the statement throws, or "(no exception)".
template<typename E = Exception, typename F>
WideString MessageOf(F&& statement)
{
    try {
        statement();
    } catch (const E& error) {
        return error.Message();
    }
    return u"(no exception)";
}

std::string Utf8(const WideString& text);
// A file of tests/data/schema.
WideString SchemaDataFile(const char* name);
// A folder of its own in the system's temporary folder for this test, made empty.
std::string TemporaryFolder();
void WriteTextFile(const std::string& path, const std::string& utf8);
std::string ReadTextFile(const std::string& path);

// A schema document over schema text; the text is given in UTF-8.
Ref<IXMLSchemaDocument> ParseSchema(const std::string& text);
// The document's XML text in UTF-8, as the DOM writes it.
std::string XMLText(IXMLDocument* document);

// Schema documents need a DOM; every schema test skips without one.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override;

    // "urn:test" with the target prefix tns and the schema prefix xs, unless told otherwise.
    Ref<IXMLSchemaDocument> NewSchema(const WideString& targetNamespace = u"urn:test", const WideString& targetPrefix = u"tns", const WideString& schemaPrefix = u"xs");
};

} // namespace xsdmill::test
