/*
 * Builds small DOM trees in which a prefix is claimed twice, then checks the exact text that
 * saving gives and the tree that text parses back to. A table supplies a builder and the expected
 * text for each case, and one parameterized test runs build, save, reload, tree comparison and a
 * second save. The trees come from DOM calls because a clash such as an element p:r in urn:a that
 * also declares p as urn:b has no spelling in XML text. The second save must equal the first, so
 * prefixes added on saving have to be stable once they are parsed as ordinary declarations.
 */
#include "EngineTest.h"

#include "xsdmill/xml/idom/Namespaces.h"

#include <functional>

namespace xsdmill::testing {
namespace {

constexpr const char16_t* XS = u"http://www.w3.org/2001/XMLSchema";

// Elements and attributes whose prefixes collide with namespace declarations written
// explicitly on the same element or on an ancestor. Each document is saved, must read back,
// and must come back node for node: the same namespaces and local names, the explicit
// declarations and the attribute values.
struct CollisionCase {
    const char* name;
    // Gets an empty document and must append a root to it, because the test compares from
    // DocumentElement() down.
    std::function<void(IDOMDocument&)> build;
    const char16_t* saved;
    // The namespace the document element reads back in, when it cannot keep its own.
    const char16_t* reloadedRootNamespace { nullptr };
};

// An empty prefix sets xmlns and any other sets xmlns:prefix, both in the namespace reserved for
// declarations. This adds an attribute only: the element keeps the namespace it was created with,
// and that is how the two come to disagree.
void Declare(IDOMElement& element, const WideString& prefix, const WideString& uri)
{
    element.SetAttributeNS(XmlnsNamespaceURI, prefix.empty() ? WideString(u"xmlns") : u"xmlns:" + prefix, uri);
}

// An empty namespace goes through CreateElement, so the element is in no namespace at all. The
// root is already attached when it is returned, and builders add declarations and children to it
// afterwards.
Ref<IDOMElement> Root(IDOMDocument& document, const WideString& namespaceURI, const WideString& name)
{
    auto root = namespaceURI.empty() ? document.CreateElement(name) : document.CreateElementNS(namespaceURI, name);
    document.AppendChild(root);
    return root;
}

// The expected texts share one rule: an explicit declaration keeps its prefix, and the clashing
// name moves to a prefix already bound to its namespace or to a generated ns0, ns1. Added
// declarations stand before explicit ones. The first case has no such way out, as a name in no
// namespace cannot take a prefix, so its root reads back in urn:d1.
const CollisionCase CollisionCases[] = {
    { "DefaultDeclarationOnAnElementInNoNamespace",
        [](IDOMDocument& d) { Declare(*Root(d, u"", u"r"), u"", u"urn:d1"); },
        u"<r xmlns=\"urn:d1\"/>\r\n", u"urn:d1" },
    { "DefaultDeclarationOnAnElementOfAnotherDefaultNamespace",
        [](IDOMDocument& d) { Declare(*Root(d, XS, u"schema"), u"", u"urn:t"); },
        u"<ns0:schema xmlns:ns0=\"http://www.w3.org/2001/XMLSchema\" xmlns=\"urn:t\"/>\r\n" },
    { "PrefixDeclarationOnAnElementOfThatPrefix",
        [](IDOMDocument& d) { Declare(*Root(d, u"urn:a", u"p:r"), u"p", u"urn:b"); },
        u"<ns0:r xmlns:ns0=\"urn:a\" xmlns:p=\"urn:b\"/>\r\n" },
    { "PrefixDeclarationAndAnAttributeOfThatPrefix",
        [](IDOMDocument& d) {
            auto root = Root(d, u"", u"r");
            Declare(*root, u"p", u"urn:b");
            root->SetAttributeNS(u"urn:a", u"p:a", u"1");
        },
        u"<r xmlns:ns0=\"urn:a\" xmlns:p=\"urn:b\" ns0:a=\"1\"/>\r\n" },
    { "AnAttributeWhosePrefixTheElementTakes",
        [](IDOMDocument& d) { Root(d, u"urn:a", u"p:r")->SetAttributeNS(u"urn:b", u"p:a", u"1"); },
        u"<p:r xmlns:p=\"urn:a\" xmlns:ns0=\"urn:b\" ns0:a=\"1\"/>\r\n" },
    { "APrefixInScopeForTheNamespaceIsUsed",
        [](IDOMDocument& d) {
            auto root = Root(d, XS, u"xs:schema");
            // Written without a prefix, this child would read back in urn:t because of its own
            // default declaration. The parent's xs is bound to the right namespace, so it is
            // reused and no ns0 appears.
            auto child = d.CreateElementNS(XS, u"element");
            Declare(*child, u"", u"urn:t");
            root->AppendChild(child);
        },
        u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element xmlns=\"urn:t\"/></xs:schema>\r\n" },
    { "ADeclarationOnAnAncestorIsRedeclared",
        [](IDOMDocument& d) {
            auto root = Root(d, u"", u"r");
            Declare(*root, u"p", u"urn:a");
            // The child declares nothing itself, so p can simply be bound again on it, and the
            // name keeps its prefix.
            root->AppendChild(d.CreateElementNS(u"urn:b", u"p:c"));
        },
        u"<r xmlns:p=\"urn:a\"><p:c xmlns:p=\"urn:b\"/></r>\r\n" },
    { "AnAncestorDeclarationAndOneOnTheElementForAThirdNamespace",
        [](IDOMDocument& d) {
            auto root = Root(d, u"", u"r");
            Declare(*root, u"p", u"urn:a");
            auto child = d.CreateElementNS(u"urn:b", u"p:c");
            // Three namespaces now claim p: urn:a on the parent, urn:b for the child's name and
            // urn:c here. This declaration wins and also hides the parent's, so the attribute in
            // urn:a needs ns1 although an ancestor already binds that namespace.
            Declare(*child, u"p", u"urn:c");
            child->SetAttributeNS(u"urn:a", u"p:x", u"2");
            root->AppendChild(child);
        },
        u"<r xmlns:p=\"urn:a\"><ns0:c xmlns:ns0=\"urn:b\" xmlns:ns1=\"urn:a\" xmlns:p=\"urn:c\" ns1:x=\"2\"/></r>\r\n" },
    { "AGeneratedPrefixInScopeIsNotTakenAgain",
        [](IDOMDocument& d) {
            auto root = Root(d, u"", u"r");
            // Occupies the first generated name, so the child has to move on to ns1 instead of
            // hiding this binding.
            Declare(*root, u"ns0", u"urn:z");
            auto child = d.CreateElementNS(u"urn:b", u"p:c");
            Declare(*child, u"p", u"urn:c");
            root->AppendChild(child);
        },
        u"<r xmlns:ns0=\"urn:z\"><ns1:c xmlns:ns1=\"urn:b\" xmlns:p=\"urn:c\"/></r>\r\n" },
    { "AnUnprefixedAttributeInANamespace",
        [](IDOMDocument& d) {
            auto root = Root(d, u"", u"r");
            Declare(*root, u"p", u"urn:a");
            // A default namespace does not apply to attributes, so an attribute in a namespace
            // needs a prefix: urn:a finds p in scope, and urn:b below gets ns0.
            root->SetAttributeNS(u"urn:a", u"a", u"1");
            root->SetAttributeNS(u"urn:b", u"b", u"2");
        },
        u"<r xmlns:ns0=\"urn:b\" xmlns:p=\"urn:a\" p:a=\"1\" ns0:b=\"2\"/>\r\n" },
    { "AnAttributeInTheXmlNamespaceUnderAnotherPrefix",
        [](IDOMDocument& d) {
            auto root = Root(d, u"", u"r");
            root->SetAttributeNS(XMLNamespaceURI, u"lang", u"en");
            // The xml prefix is bound to this namespace by definition, so x gives way to it and no
            // declaration is written.
            root->SetAttributeNS(XMLNamespaceURI, u"x:space", u"preserve");
        },
        u"<r xml:lang=\"en\" xml:space=\"preserve\"/>\r\n" },
    { "AnElementInNoNamespaceUnderADefaultDeclaration",
        [](IDOMDocument& d) {
            auto root = Root(d, u"urn:a", u"r");
            // Written plainly, c would inherit urn:a from its parent, hence the xmlns="" that
            // cancels the default.
            root->AppendChild(d.CreateElement(u"c"));
        },
        u"<r xmlns=\"urn:a\"><c xmlns=\"\"/></r>\r\n" },
};

class NamespaceCollisionTest : public EngineTest, public ::testing::WithParamInterface<CollisionCase> {
protected:
    // Walks both trees in step. Prefixes are not compared, since saving may replace them. The
    // namespace override holds for this one node: the recursion passes null, so descendants must
    // keep their own.
    static void ExpectSameElements(IDOMNode* built, IDOMNode* reloaded, const char16_t* rootNamespace)
    {
        auto builtElement = Query<IDOMElement>(built);
        auto reloadedElement = Query<IDOMElement>(reloaded);
        ASSERT_TRUE(builtElement && reloadedElement);
        EXPECT_EQ(reloaded->LocalName(), built->LocalName());
        EXPECT_EQ(reloaded->NamespaceURI(), rootNamespace ? WideString(rootNamespace) : built->NamespaceURI()) << Utf8FromWide(built->NodeName());
        auto attributes = built->Attributes();
        // Only the built attributes are looked up, which leaves room for declarations that saving
        // added to the reloaded element.
        for (int i = 0; i < attributes->Length(); ++i) {
            auto attribute = attributes->Item(i);
            WideString localName = attribute->LocalName().empty() ? attribute->NodeName() : attribute->LocalName();
            // Presence is checked apart from the value, because a missing attribute and an empty
            // one can both read as an empty string.
            EXPECT_TRUE(reloadedElement->HasAttributeNS(attribute->NamespaceURI(), localName)) << Utf8FromWide(attribute->NodeName());
            EXPECT_EQ(reloadedElement->GetAttributeNS(attribute->NamespaceURI(), localName), attribute->NodeValue());
        }
        auto builtChild = built->FirstChild();
        auto reloadedChild = reloaded->FirstChild();
        for (; builtChild && reloadedChild; builtChild = builtChild->NextSibling(), reloadedChild = reloadedChild->NextSibling())
            ExpectSameElements(builtChild, reloadedChild, nullptr);
        // The loop stops at the shorter list, so both must be at their end or one side has extra
        // children.
        EXPECT_EQ(!builtChild, !reloadedChild);
    }
};

TEST_P(NamespaceCollisionTest, TheSavedDocumentLoadsBackWithItsNamespaces)
{
    const CollisionCase& parameter = GetParam();
    auto document = NewDocument();
    parameter.build(*document);
    WideString saved = Query<IDOMPersist>(document)->Xml();
    EXPECT_EQ(saved, parameter.saved);

    auto reloaded = Parse(saved);
    ASSERT_TRUE(reloaded->DocumentElement());
    ExpectSameElements(document->DocumentElement(), reloaded->DocumentElement(), parameter.reloadedRootNamespace);
    // What was read back is written the same way again.
    EXPECT_EQ(Query<IDOMPersist>(reloaded)->Xml(), saved);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Collisions, NamespaceCollisionTest, ::testing::ValuesIn(CollisionCases),
    [](const ::testing::TestParamInfo<CollisionCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace xsdmill::testing
