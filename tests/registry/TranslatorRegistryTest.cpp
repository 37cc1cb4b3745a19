/*
 * Checks how translator factories accept file names and how the registry picks an importer or
 * exporter among them. The translators used here do no work: their constructors note a name in a
 * shared list, so a test can tell which factories built something and in what order. The fixture
 * empties that list before a test, then unregisters its factories and releases the registry, which
 * is global state that would otherwise reach the next test.
 */
#include "xsdmill/registry/TranslatorRegistry.h"

#include <gtest/gtest.h>
#include <vector>

using namespace xsdmill;

namespace {

// Records which translator class made each importer, in creation order.
std::vector<const char*> g_created;

// The name is a template argument, so the two names give two distinct classes that dynamic_cast
// can tell apart.
template<const char* Name>
class RecordingTranslator final : public RefCounted, public virtual ISchemaTranslator {
public:
    RecordingTranslator() { g_created.push_back(Name); }
    void TranslateFile(const WideString&, IXMLSchemaDef*) override { }
};

constexpr char FirstName[] = "first";
constexpr char SecondName[] = "second";
const TranslatorClass FirstTranslator { FirstName, nullptr, &TranslatorClass::Construct<RecordingTranslator<FirstName>> };
const TranslatorClass SecondTranslator { SecondName, nullptr, &TranslatorClass::Construct<RecordingTranslator<SecondName>> };

class TranslatorRegistry : public ::testing::Test {
protected:
    void SetUp() override { g_created.clear(); }
    void TearDown() override
    {
        // A test may have unregistered its factory already, so this relies on a second
        // unregistration doing no harm.
        for (auto& factory : m_factories)
            UnregisterTranslatorFactory(factory);
        ReleaseTranslatorRegistry();
    }
    // A null class means that the factory offers nothing in that direction.
    Ref<TXMLSchemaTranslatorFactory> Register(const TranslatorClass* importer, const TranslatorClass* exporter, const char16_t* extension)
    {
        auto factory = MakeRef<TXMLSchemaTranslatorFactory>(importer, exporter, extension, u"test");
        RegisterTranslatorFactory(factory);
        m_factories.push_back(factory);
        return factory;
    }

    std::vector<Ref<TXMLSchemaTranslatorFactory>> m_factories;
};

// The dot belongs to the extension, and a delimiter after the last dot leaves none. On Windows the
// backslash and the colon delimit but the slash does not, so "c:orders.d/x" gives ".d/x";
// elsewhere only the slash does, so "data.d\orders" gives ".d\orders".
TEST(FileExtension, IsThePartFromTheLastDotAfterTheLastDelimiter)
{
    struct {
        const char16_t* name;
        const char16_t* extension;
    } cases[] = {
        { u"orders.xml", u".xml" },
#ifdef _WIN32
        { u"C:\\data\\orders.v2.XML", u".XML" },
        { u"C:\\data.d\\orders", u"" },
        { u"c:orders", u"" },
        { u"c:orders.d/x", u".d/x" },
#else
        { u"/data/orders.v2.XML", u".XML" },
        { u"/data.d/orders", u"" },
        { u"data.d/orders", u"" },
        { u"data\\orders.v2.xml", u".xml" },
        { u"data.d\\orders", u".d\\orders" },
#endif
        { u"orders", u"" },
        { u"orders.", u"." },
        { u".dtd", u".dtd" },
        { u"", u"" },
    };
    for (auto& c : cases)
        EXPECT_EQ(FileExtensionOf(c.name), c.extension) << Utf8FromWide(c.name);
}

TEST_F(TranslatorRegistry, AcceptsByExtensionWithoutRegardToCase)
{
    auto factory = Register(&FirstTranslator, nullptr, u".xml");
    EXPECT_TRUE(factory->AcceptsImport(u"Orders.XML"));
    // Holds whether or not the backslash is a delimiter, because the last dot comes after it.
    EXPECT_TRUE(factory->AcceptsImport(u"dir\\orders.xml"));
    EXPECT_FALSE(factory->AcceptsImport(u"orders.xml.bak"));
    EXPECT_FALSE(factory->AcceptsImport(u"orders"));
    EXPECT_FALSE(factory->AcceptsExport(u"orders.xml")); // no exporter class
    EXPECT_TRUE(FindImporter("Orders.XML"));
    EXPECT_FALSE(FindImporter("orders.dtd"));
}

TEST_F(TranslatorRegistry, FindImporterAnswersTheEarliestRegisteredAndAsksEveryFactory)
{
    Register(&FirstTranslator, nullptr, u".xml");
    Register(&SecondTranslator, nullptr, u".xml");
    Ref<ISchemaTranslator> importer = FindImporter("a.xml");
    ASSERT_TRUE(importer);
    // Visited from the last registered to the first; each accepting factory makes an importer.
    ASSERT_EQ(g_created.size(), 2u);
    EXPECT_STREQ(g_created[0], SecondName);
    EXPECT_STREQ(g_created[1], FirstName);
    // The answer is the importer made last, which comes from the factory registered first.
    EXPECT_TRUE(dynamic_cast<RecordingTranslator<FirstName>*>(importer.get()));
}

TEST_F(TranslatorRegistry, FindExporterAnswersTheLatestRegisteredOnly)
{
    Register(nullptr, &FirstTranslator, u".xsd");
    Register(nullptr, &SecondTranslator, u".xsd");
    Ref<ISchemaTranslator> exporter = FindExporter("a.xsd");
    ASSERT_TRUE(exporter);
    // A single record shows that the search ended at the first factory that accepted, without
    // constructing the other translator.
    ASSERT_EQ(g_created.size(), 1u);
    EXPECT_STREQ(g_created[0], SecondName);
    EXPECT_FALSE(FindImporter("a.xsd"));
}

TEST_F(TranslatorRegistry, RegisteringTwiceAndUnregisteringAStrangerChangeNothing)
{
    auto factory = Register(&FirstTranslator, nullptr, u".xml");
    // A second entry for the same factory would make two importers below and leave one behind
    // after the single unregistration.
    RegisterTranslatorFactory(factory);
    FindImporter("a.xml");
    EXPECT_EQ(g_created.size(), 1u);

    auto stranger = MakeRef<TXMLSchemaTranslatorFactory>(&SecondTranslator, nullptr, u".xml", u"stranger");
    UnregisterTranslatorFactory(stranger);
    UnregisterTranslatorFactory(factory);
    EXPECT_FALSE(FindImporter("a.xml"));
}

TEST(TranslatorRegistryBeforeUse, LookupsAndUnregistrationWithoutARegistryFindNothing)
{
    auto factory = MakeRef<TXMLSchemaTranslatorFactory>(&FirstTranslator, nullptr, u".xml", u"x");
    UnregisterTranslatorFactory(factory);
    EXPECT_FALSE(FindImporter("a.xml"));
    EXPECT_FALSE(FindExporter("a.xml"));
}

TEST(TranslatorRegistryLifetime, TheRegistryHoldsAReferenceUntilReleased)
{
    auto* factory = new TXMLSchemaTranslatorFactory(&FirstTranslator, nullptr, u".xml", u"held");
    // Keeps the raw pointer valid after the registry lets go: one reference here and one in the
    // registry make 2, then 1.
    factory->AddRef();
    RegisterTranslatorFactory(factory);
    EXPECT_EQ(factory->RefCount(), 2);
    ReleaseTranslatorRegistry();
    EXPECT_EQ(factory->RefCount(), 1);
    factory->Release();
}

} // namespace
