// Schemas built through the model, saved, and compared byte for byte with expected files
// written by hand (tests/data/schema/golden); each is also handed to two independent schema
// processors, which must accept it and an instance document valid against it.

#include "SchemaTestSupport.h"

#include "xsdmill/xml/idom/DOMInterfaces.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <cstdlib>
#include <functional>
#include <regex>

namespace xsdmill::test {
namespace {

void BuildOrders(IXMLSchemaDef* schema)
{
    auto code = schema->SimpleTypeDefs()->AppendSimpleType(u"Code", u"string");
    code->SetMaxLengthFacet(u"8");
    code->EnumerationItems()->AppendEnumeration(u"A");
    code->EnumerationItems()->AppendEnumeration(u"B");

    auto order = schema->ComplexTypeDefs()->AppendComplexType(u"OrderType", cmSequenceGroup);
    auto elements = order->ElementDefItems();
    elements->AppendElementDef(u"id", u"Code");
    auto item = elements->AppendElementWithLocalType(u"item", true, u"");
    item->SetMinOccurrence(u"0");
    item->SetMaxOccurrence(u"unbounded");
    auto itemType = Query<IXMLComplexTypeDef>(item->DataType());
    itemType->ElementDefItems()->AppendElementDef(u"name", u"string");
    itemType->ElementDefItems()->AppendElementDef(u"quantity", u"int");
    elements->AppendElementRef(u"note");
    order->AttributeDefItems()->AppendAttributeDef(u"date", u"date")->SetUsage(u"required");

    schema->ElementDefs()->AppendElementDef(u"note", u"string");
    schema->ElementDefs()->AppendElementDef(u"order", u"OrderType");
}

void BuildShapes(IXMLSchemaDef* schema)
{
    auto common = schema->AttributeGroups()->AppendAttributeGroup();
    common->SetItemName(u"common");
    common->AttributeDefItems()->AppendAttributeDef(u"lang", u"language");

    auto label = schema->ElementGroups()->AppendElementGroup(u"label");
    label->AppendElement(u"sequence");
    label->ElementDefItems()->AppendElementDef(u"text", u"string");

    auto shape = schema->ComplexTypeDefs()->AppendComplexType(u"Shape", cmSequenceGroup);
    shape->ElementGroupItems()->AppendElementGroup(u"label");
    shape->AttributeGroupItems()->AppendAttributeGroup()->SetRefTargetName(u"common");

    auto circle = schema->ComplexTypeDefs()->AppendDerivedComplexType(u"Circle", u"Shape", dkComplexExtension, cmSequenceGroup);
    circle->ElementDefItems()->AppendElementDef(u"radius", u"decimal");
    auto size = schema->ComplexTypeDefs()->AppendDerivedComplexType(u"Size", u"decimal", dkSimpleExtension, cmNoContent);
    size->AttributeDefItems()->AppendAttributeDef(u"unit", u"token");

    schema->ElementDefs()->AppendElementDef(u"circle", u"Circle");
    schema->ElementDefs()->AppendElementDef(u"size", u"Size");
}

void BuildAnnotated(IXMLSchemaDef* schema)
{
    auto level = schema->ElementDefs()->AppendElementWithLocalType(u"level", false, u"int");
    auto type = level->DataType();
    type->SetMinInclusiveFacet(u"1");
    type->SetMaxInclusiveFacet(u"9");
    // The annotation goes first, before the children the element already has.
    level->DocumentationItems()->AppendDocumentation()->SetElementText(u"How deep.");
}

struct GoldenCase {
    const char* name;
    const char16_t* targetNamespace;
    const char16_t* targetPrefix;
    void (*build)(IXMLSchemaDef*);
};

const GoldenCase GoldenCases[] = {
    { "orders", u"urn:orders", u"tns", BuildOrders },
    { "shapes", u"urn:shapes", u"s", BuildShapes },
    { "annotated", u"", u"", BuildAnnotated },
};

std::string GoldenPath(const std::string& file)
{
    return std::string(XSDMILL_TEST_DATA) + "/schema/golden/" + file;
}

#ifdef _WIN32
// MSXML indents differently, and Wine's gives every element made in memory a declaration of
// its own prefix: a declaration the root already makes is left out of the elements inside it.
std::string Normalized(std::string text)
{
    text = std::regex_replace(text, std::regex(">[ \t\r\n]+"), ">");
    text = std::regex_replace(text, std::regex("[ \t\r\n]+<"), "<");
    std::smatch root;
    if (!std::regex_search(text, root, std::regex("<[^?!][^>]*>")))
        return text;
    std::string head = text.substr(0, root.position() + root.length());
    std::string inner = text.substr(head.size());
    const std::string rootTag = root.str();
    const std::regex declaration(" xmlns(:[^=]+)?=\"[^\"]*\"");
    for (std::sregex_iterator found(rootTag.begin(), rootTag.end(), declaration), end; found != end; ++found) {
        const std::string repeated = found->str();
        for (size_t at = inner.find(repeated); at != std::string::npos; at = inner.find(repeated, at))
            inner.erase(at, repeated.size());
    }
    return head + inner;
}

// Whether the file parses as XML: Wine's MSXML parses with libxml2, Microsoft's with its own
// parser, and either refuses an attribute written twice.
::testing::AssertionResult LoadsAgain(const std::string& file)
{
    auto document = ImplementationByVendorName("")->CreateDocument(u"", u"", nullptr);
    Query<IDOMParseOptions>(document)->SetAsync(false);
    if (Query<IDOMPersist>(document)->Load(Variant(WideFromUtf8(file))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file << " does not load again: " << Utf8(Query<IDOMParseError>(document)->Reason());
}
#else
// The exit status of a command, its output going to `log`.
int RunCommand(const std::string& command, const std::string& log)
{
    int status = std::system((command + " >" + log + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

class GoldenSchemas : public SchemaTest, public ::testing::WithParamInterface<GoldenCase> { };

TEST_P(GoldenSchemas, MatchTheHandWrittenSchemaAndValidate)
{
    auto& golden = GetParam();
    auto document = NewSchemaDocument(golden.targetNamespace, golden.targetPrefix, u"xs");
    golden.build(document->SchemaDefinition());

    std::string folder = TemporaryFolder();
    std::string schemaFile = folder + "/" + golden.name + ".xsd";
    document->SaveFile(WideFromUtf8(schemaFile));
    std::string saved = ReadTextFile(schemaFile);
    std::string expected = ReadTextFile(GoldenPath(std::string(golden.name) + ".xsd"));
    ASSERT_FALSE(expected.empty());
#ifdef _WIN32
    EXPECT_TRUE(LoadsAgain(schemaFile));
    EXPECT_EQ(Normalized(saved), Normalized(expected));
#else
    EXPECT_EQ(saved, expected);

    // The instance names its schema by a location beside it, where the saved schema lies.
    std::string instance = folder + "/" + golden.name + ".xml";
    WriteTextFile(instance, ReadTextFile(GoldenPath(std::string(golden.name) + ".xml")));
    std::string log = folder + "/validator.log";
    EXPECT_EQ(RunCommand("xmllint --noout --schema '" + schemaFile + "' '" + instance + "'", log), 0) << ReadTextFile(log);
    EXPECT_EQ(RunCommand("SAX2Count -v=always -f '" + instance + "'", log), 0) << ReadTextFile(log);
    EXPECT_EQ(ReadTextFile(log).find("Error"), std::string::npos) << ReadTextFile(log);
#endif
}

INSTANTIATE_TEST_SUITE_P(Model, GoldenSchemas, ::testing::ValuesIn(GoldenCases), [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace xsdmill::test
