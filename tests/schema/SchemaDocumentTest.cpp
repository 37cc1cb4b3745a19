// Schema documents and the schema definition: creation, loading, the root check, the schema
// attributes, type-name qualification, and the way loading and saving reach the translators.

#include "SchemaTestSupport.h"

#include "xsdmill/schema/SchemaTranslator.h"
#include "xsdmill/xml/XMLDocument.h"

namespace xsdmill::test {
namespace {

using SchemaDocument = SchemaTest;

// The second row passes a prefix without a namespace. The root then gets no targetNamespace
// attribute, p resolves to the empty text and TargetPrefix() reads empty although p was given.
TEST_F(SchemaDocument, NewSchemaDocumentWritesTheTargetNamespaceOnlyWhenGiven)
{
    struct Case {
        const char16_t* targetNamespace;
        const char16_t* targetPrefix;
        const char16_t* schemaPrefix;
        const char16_t* rootName;
        const char16_t* declaredForTarget; // the URI the target prefix resolves to
    };
    const Case cases[] = {
        { u"urn:a", u"tns", u"xs", u"xs:schema", u"urn:a" },
        { u"", u"p", u"xs", u"xs:schema", u"" },
        { u"urn:a", u"tns", u"", u"schema", u"urn:a" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Utf8(c.rootName) + " " + Utf8(c.targetNamespace));
        auto document = NewSchemaDocument(c.targetNamespace, c.targetPrefix, c.schemaPrefix);
        auto schema = document->SchemaDefinition();
        EXPECT_TRUE(document->Active());
        EXPECT_EQ(schema->QualifiedName(), c.rootName);
        EXPECT_EQ(schema->NamespaceName(), XMLSchemaNamespaceURI);
        // The first character decides whether the row has a namespace: u"" starts with the
        // terminator, so no attribute is expected for it.
        EXPECT_EQ(schema->AttributeExists(u"targetNamespace"), *c.targetNamespace != 0);
        EXPECT_EQ(schema->TargetNamespace().AsText(), c.targetNamespace);
        EXPECT_EQ(schema->ResolveNamespace(c.targetPrefix), c.declaredForTarget);
        EXPECT_EQ(schema->TargetPrefix(), *c.targetNamespace ? c.targetPrefix : u"");
        // A new document carries no prolog version, unlike one filled by an importer, which reads
        // 1.0 in the translation test below.
        EXPECT_TRUE(document->PrologVersion().empty());
        EXPECT_TRUE(document->Options().Has(doNodeAutoIndent));
    }
}

// With a namespace but no prefix, the target namespace has to be declared as the default one. The
// schema's own elements keep xs, so the two declarations don't collide.
TEST_F(SchemaDocument, AnEmptyTargetPrefixDeclaresTheDefaultNamespace)
{
    auto document = NewSchemaDocument(u"urn:a", u"", u"xs");
    auto schema = document->SchemaDefinition();
    EXPECT_EQ(schema->TargetNamespace().AsText(), u"urn:a");
    // The search runs over the saved text, with the leading space and the equals sign, so that the
    // xmlns:xs declaration can't match. The text is printed again when the search fails.
    EXPECT_NE(XMLText(document).find(" xmlns=\"urn:a\""), std::string::npos) << XMLText(document);
}

TEST_F(SchemaDocument, LoadsSchemasOfTheThreeNamespaces)
{
    struct Case {
        const char* namespaceURI;
        bool is1999;
    };
    // The root is empty and has no target namespace, so the namespace bound to xs is the one thing
    // that differs between the rows.
    for (auto c : { Case { "http://www.w3.org/2001/XMLSchema", false }, Case { "http://www.w3.org/2000/10/XMLSchema", false }, Case { "http://www.w3.org/1999/XMLSchema", true } }) {
        SCOPED_TRACE(c.namespaceURI);
        auto document = ParseSchema(std::string("<xs:schema xmlns:xs=\"") + c.namespaceURI + "\"/>");
        auto schema = document->SchemaDefinition();
        // Is1999Schema() is asked of the implementing class, so the interface reference is cast
        // down first. The assertion stops the test before a null pointer is used.
        auto* object = dynamic_cast<TXMLSchemaDef*>(schema.get());
        ASSERT_TRUE(object);
        EXPECT_EQ(object->Is1999Schema(), c.is1999);
    }
}

TEST_F(SchemaDocument, ARootThatIsNoSchemaFailsTheLoadAndLeavesItsContent)
{
    auto document = MakeDocument<TXMLSchemaDoc>();
    // The root has the right local name and prefix, but xs is bound to urn:other. The check
    // therefore goes by the namespace and not by how the name is written.
    EXPECT_EQ(MessageOf<ESchemaParse>([&] { document->LoadText(WideString(u"<xs:schema xmlns:xs=\"urn:other\"/>")); }), SchemaMessages::InvalidSchemaDocument);
    // The check comes after the text has been taken in: the exception reaches the caller while the
    // document stays open with the foreign root, which can still be read.
    EXPECT_TRUE(document->Active());
    EXPECT_EQ(document->RootElement()->NamespaceName(), u"urn:other");
    // The root was not made as a schema definition, so asking for it as one fails with the general
    // interface error and not with the parse error above.
    EXPECT_EQ(MessageOf([&] { document->SchemaDefinition(); }), u"Interface not supported");
}

TEST_F(SchemaDocument, AnEmptyDocumentSkipsTheRootCheck)
{
    auto document = MakeDocument<TXMLSchemaDoc>();
    // Opening without any text gives an active document with no root. There is nothing to check,
    // so no exception comes out here.
    document->SetActive(true);
    EXPECT_TRUE(document->IsEmpty());
    EXPECT_FALSE(document->RootElement());
}

TEST_F(SchemaDocument, FormDefaultsReadQualifiedOnlyForTheExactWord)
{
    // The document reference is gone after this statement; the test goes on with the schema
    // definition alone.
    auto schema = NewSchema()->SchemaDefinition();
    EXPECT_EQ(schema->ElementFormDefault(), fkUnqualified);
    // The attribute is written as raw text here, past the typed setter, to get a spelling the
    // setter would not produce. With its capital Q it reads as unqualified, the same as a missing
    // attribute.
    schema->SetAttributeValue(u"elementFormDefault", u"Qualified");
    EXPECT_EQ(schema->ElementFormDefault(), fkUnqualified);
    schema->SetElementFormDefault(fkQualified);
    EXPECT_EQ(schema->AttributeValue(u"elementFormDefault").AsText(), u"qualified");
    EXPECT_EQ(schema->ElementFormDefault(), fkQualified);
    schema->SetAttributeFormDefault(fkUnqualified);
    EXPECT_EQ(schema->AttributeValue(u"attributeFormDefault").AsText(), u"unqualified");
    EXPECT_EQ(schema->AttributeFormDefault(), fkUnqualified);
    // A missing version reads as empty text, not as an error.
    EXPECT_EQ(schema->SchemaVersion(), u"");
    schema->SetSchemaVersion(u"1.2");
    EXPECT_EQ(schema->SchemaVersion(), u"1.2");
}

// A name that already has a colon comes back unchanged, even if its prefix is not declared, as
// with other:date. The last row has no schema prefix, so string can't be told from a target name
// by prefix and becomes tns:string.
TEST_F(SchemaDocument, QualifyTypeNameGivesBuiltInsTheSchemaPrefixAndOthersTheTargetPrefix)
{
    struct Case {
        const char16_t* targetNamespace;
        const char16_t* targetPrefix;
        const char16_t* schemaPrefix;
        const char16_t* name;
        const char16_t* qualified;
    };
    const Case cases[] = {
        { u"urn:a", u"tns", u"xs", u"string", u"xs:string" },
        { u"urn:a", u"tns", u"xs", u"OrderType", u"tns:OrderType" },
        { u"urn:a", u"tns", u"xs", u"xs:date", u"xs:date" },
        { u"urn:a", u"tns", u"xs", u"other:date", u"other:date" },
        { u"", u"", u"xs", u"OrderType", u"OrderType" },
        { u"", u"", u"", u"string", u"string" },
        { u"urn:a", u"tns", u"", u"string", u"tns:string" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        auto schema = NewSchemaDocument(c.targetNamespace, c.targetPrefix, c.schemaPrefix)->SchemaDefinition();
        EXPECT_EQ(schema->QualifyTypeName(c.name), c.qualified);
        // Asked again, the name is among the built-in types the first answer made.
        EXPECT_EQ(schema->QualifyTypeName(c.name), c.qualified);
    }
}

TEST_F(SchemaDocument, SchemaDocumentIsRefusedOverAPlainDocument)
{
    auto document = TXMLDocument::Create();
    // The root is bound to the schema class by hand, so the query for IXMLSchemaDef succeeds even
    // though the owner is a plain TXMLDocument.
    auto root = Query<IXMLSchemaDef>(document->BindRootElement(u"xs:schema", &TXMLSchemaDefClass, XMLSchemaNamespaceURI));
    ASSERT_TRUE(root);
    // The root's own class isn't enough: the owning document must be a schema document too, or the
    // call throws.
    EXPECT_EQ(MessageOf([&] { root->SchemaDocument(); }), u"Interface not supported");
    auto schemaDocument = NewSchema();
    EXPECT_EQ(schemaDocument->SchemaDefinition()->SchemaDocument().get(), schemaDocument.get());
}

TEST_F(SchemaDocument, AppInfoNamespacesAreDeclaredOnceAndReplacedByNamespace)
{
    auto schema = NewSchema()->SchemaDefinition();
    auto* object = dynamic_cast<TXMLSchemaDef*>(schema.get());
    schema->RegisterAppInfoNamespace(u"urn:app", u"app", &TXMLNodeClass);
    EXPECT_EQ(schema->ResolveNamespace(u"app"), u"urn:app");
    // The namespace differs from the first one just in case, so it counts as the same entry. Its
    // class is replaced, but the new prefix is not declared, and other resolves to nothing
    // afterwards.
    schema->RegisterAppInfoNamespace(u"URN:APP", u"other", &TXMLSchemaNodeClass);
    EXPECT_EQ(object->AppInfoClassFor(u"urn:app"), &TXMLSchemaNodeClass);
    EXPECT_EQ(schema->ResolveNamespace(u"other"), u"");
    // A namespace that was not registered gives null, so callers have to choose a class of their
    // own.
    EXPECT_EQ(object->AppInfoClassFor(u"urn:none"), nullptr);
}

// Translators of a test's own: the importer adds one global element, the exporter remembers
// where it was asked to write.
int g_exports;
WideString g_exportTarget;

class TestImporter final : public TXMLSchemaTranslator {
public:
    void TranslateFile(const WideString& fileName, IXMLSchemaDef* schema) override
    {
        // The base call comes first because SchemaDefinition() below is used without being handed
        // the schema again; it relies on what the base class was given.
        TXMLSchemaTranslator::TranslateFile(fileName, schema);
        // The failure is chosen by the file name, so a test can ask for it without a real file. It
        // comes before the element is added.
        if (fileName.find(u"fails") != WideString::npos)
            FailParse(u"cannot read %s", fileName);
        SchemaDefinition()->ElementDefs()->AppendElementDef(u"imported", u"string");
    }
};

class TestExporter final : public TXMLSchemaTranslator {
public:
    void TranslateFile(const WideString& fileName, IXMLSchemaDef* schema) override
    {
        // FilePath() is read after the base call, which is what receives the file name. Nothing is
        // written to disk; the count and the path are the whole effect.
        TXMLSchemaTranslator::TranslateFile(fileName, schema);
        ++g_exports;
        g_exportTarget = FilePath();
    }
};

const TranslatorClass TestImporterClass { "TestImporter", nullptr, &TranslatorClass::Construct<TestImporter> };
const TranslatorClass TestExporterClass { "TestExporter", nullptr, &TranslatorClass::Construct<TestExporter> };

class SchemaTranslation : public SchemaTest {
protected:
    // A skip in the base SetUp() returns from that function alone, so the factory is registered
    // even then. TearDown() runs for skipped tests as well and takes it out again.
    void SetUp() override
    {
        SchemaTest::SetUp();
        m_factory = MakeRef<TXMLSchemaTranslatorFactory>(&TestImporterClass, &TestExporterClass, u".testschema", u"test translator");
        RegisterTranslatorFactory(m_factory);
        // The counters are globals shared by the tests of this fixture, so they start afresh here.
        g_exports = 0;
        g_exportTarget.clear();
    }
    // Registration reaches beyond the fixture object. A factory left behind would go on claiming
    // .testschema files in later tests.
    void TearDown() override { UnregisterTranslatorFactory(m_factory); }

    Ref<ISchemaTranslatorFactory> m_factory;
};

TEST_F(SchemaTranslation, AFileAnImporterAcceptsIsTranslatedIntoAFreshSchema)
{
    // No file of this name is made: the importer claims it by its extension and never reads it.
    auto document = LoadSchemaDocument(u"orders.testschema");
    EXPECT_TRUE(document->ImportedOnLoad());
    EXPECT_EQ(document->PrologVersion(), u"1.0");
    auto schema = document->SchemaDefinition();
    EXPECT_EQ(schema->QualifiedName(), u"xs:schema");
    ASSERT_EQ(schema->ElementDefs()->ItemCount(), 1);
    EXPECT_EQ(schema->ElementDefs()->ElementDefAt(0)->ItemName(), u"imported");
}

TEST_F(SchemaTranslation, AnImporterFailurePassesOutOfTheLoadAndLeavesTheDocumentClosed)
{
    auto document = MakeDocument<TXMLSchemaDoc>();
    // The importer throws before anything is added, and the document stays closed. A failed root
    // check, in contrast, leaves it open.
    EXPECT_EQ(MessageOf<ESchemaParse>([&] { document->LoadFile(u"fails.testschema"); }), u"cannot read fails.testschema");
    EXPECT_FALSE(document->Active());
}

TEST_F(SchemaTranslation, SavingGoesToAnExporterThatAcceptsTheTarget)
{
    auto document = NewSchema();
    // The exporter takes the save over and merely records it, so no file appears under this name.
    document->SaveFile(u"never-written.testschema");
    EXPECT_EQ(g_exports, 1);
    EXPECT_EQ(g_exportTarget, u"never-written.testschema");

    auto* object = dynamic_cast<TXMLSchemaDoc*>(document.get());
    // With translation off the same extension no longer leads to the exporter. The count stays at
    // 1 and the document writes its own XML to the target.
    object->SetTranslationEnabled(false);
    std::string target = TemporaryFolder() + "/plain.testschema";
    document->SaveFile(WideFromUtf8(target));
    EXPECT_EQ(g_exports, 1);
    EXPECT_NE(ReadTextFile(target).find("schema"), std::string::npos);
}

TEST_F(SchemaTranslation, AFileNoImporterAcceptsIsParsed)
{
    std::string path = TemporaryFolder() + "/plain.xsd";
    // The registered factory claims .testschema, so an .xsd name falls through to the parser,
    // which needs a real file to read.
    WriteTextFile(path, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\"/></xs:schema>");
    auto document = LoadSchemaDocument(WideFromUtf8(path));
    EXPECT_FALSE(document->ImportedOnLoad());
    EXPECT_EQ(document->SchemaDefinition()->ElementDefs()->ItemCount(), 1);
}

} // namespace
} // namespace xsdmill::test
