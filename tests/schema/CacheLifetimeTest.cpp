// The caches of the schema model against the lifetime of their document: whatever a node
// resolved and kept must not keep the document once nothing from outside holds it, whether
// the caches were dropped by RefreshFromDom or are still filled. The sanitizer build also
// reports what a cycle would leak.

#include "SchemaTestSupport.h"

#include <functional>

namespace xsdmill::test {
namespace {

using CacheLifetime = SchemaTest;

constexpr const char* LifetimeSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:test" targetNamespace="urn:test">
  <xs:complexType name="Base">
    <xs:sequence>
      <xs:element name="a" type="tns:Base"/>
      <xs:element name="b"/>
    </xs:sequence>
    <xs:attribute name="x"/>
  </xs:complexType>
  <xs:complexType name="Extended">
    <xs:complexContent>
      <xs:extension base="tns:Base">
        <xs:sequence>
          <xs:element name="c"/>
        </xs:sequence>
        <xs:attributeGroup ref="tns:attributes"/>
      </xs:extension>
    </xs:complexContent>
  </xs:complexType>
  <xs:complexType name="Grouped">
    <xs:group ref="tns:one"/>
  </xs:complexType>
  <xs:complexType name="Empty"/>
  <xs:group name="one">
    <xs:choice>
      <xs:element name="g1"/>
      <xs:group ref="tns:two"/>
    </xs:choice>
  </xs:group>
  <xs:group name="two">
    <xs:sequence>
      <xs:element name="g2"/>
    </xs:sequence>
  </xs:group>
  <xs:attributeGroup name="attributes">
    <xs:attribute name="y"/>
  </xs:attributeGroup>
</xs:schema>)";

constexpr const char* LifetimeSchema1999 = R"(<xsd:schema xmlns:xsd="http://www.w3.org/1999/XMLSchema">
  <xsd:complexType name="Base">
    <xsd:element name="a"/>
  </xsd:complexType>
  <xsd:complexType name="Derived" base="Base" derivedBy="extension">
    <xsd:element name="b"/>
  </xsd:complexType>
</xsd:schema>)";

// Fills every cache of the type that reading its content model can fill.
void ReadContent(IXMLComplexTypeDef* type)
{
    type->ContentModel();
    type->Derivation();
    type->BaseTypeDef();
    type->GroupRef();
    if (auto compositor = type->ModelCompositor()) {
        compositor->CompositorItems();
        compositor->ElementDefItems();
        compositor->ElementGroupItems();
    }
    type->CompositorItems();
    type->ElementGroupItems();
    type->AttributeDefItems();
    type->AttributeGroupItems();
    auto elements = type->ElementDefItems();
    for (int i = 0; elements && i < elements->ItemCount(); ++i)
        elements->ElementDefAt(i)->ItemName();
    type->FlatElementDefs();
    type->FlatAttributeDefs();
}

enum class Refresh { None, Type, Schema, Twice };

void Apply(Refresh refresh, IXMLSchemaDef* schema, IXMLComplexTypeDef* type)
{
    switch (refresh) {
    case Refresh::None:
        break;
    case Refresh::Type:
        type->RefreshFromDom();
        break;
    case Refresh::Schema:
        schema->RefreshFromDom();
        break;
    case Refresh::Twice:
        // Read again between the two, so that the rebuilt caches are dropped in turn.
        type->RefreshFromDom();
        ReadContent(type);
        schema->RefreshFromDom();
        break;
    }
}

const char* NameOf(Refresh refresh)
{
    switch (refresh) {
    case Refresh::None:
        return "no refresh";
    case Refresh::Type:
        return "refreshing the type";
    case Refresh::Schema:
        return "refreshing the schema";
    case Refresh::Twice:
        return "refreshing twice";
    }
    return "";
}

TEST_F(CacheLifetime, ResolvedContentDoesNotKeepTheDocument)
{
    struct Case {
        const char* text;
        const char16_t* type;
    };
    const Case cases[] = {
        { LifetimeSchema, u"Base" },
        { LifetimeSchema, u"Extended" },
        { LifetimeSchema, u"Grouped" },
        { LifetimeSchema, u"Empty" },
        { LifetimeSchema1999, u"Base" },
        { LifetimeSchema1999, u"Derived" },
    };
    for (auto& c : cases) {
        for (auto refresh : { Refresh::None, Refresh::Type, Refresh::Schema, Refresh::Twice }) {
            SCOPED_TRACE(Utf8(c.type) + ", " + NameOf(refresh));
            bool closed = false;
            WeakLink<WeakTarget> typeObject;
            WeakLink<WeakTarget> compositorObject;
            {
                auto document = ParseSchema(c.text);
                CachedDynamicCast<TXMLDocument>(document.get())->SetAfterClose([&closed](TXMLDocument*) { closed = true; });
                auto schema = document->SchemaDefinition();
                auto type = schema->ComplexTypeDefs()->FindComplexType(c.type);
                ASSERT_TRUE(type);
                typeObject.Reset(CachedDynamicCast<WeakTarget>(type.get()));
                ReadContent(type);
                compositorObject.Reset(CachedDynamicCast<WeakTarget>(type->ModelCompositor().get()));
                Apply(refresh, schema, type);
                // What the type answers after the refresh is rebuilt from the DOM.
                ReadContent(type);
            }
            EXPECT_TRUE(closed);
            EXPECT_FALSE(typeObject);
            EXPECT_FALSE(compositorObject);
        }
    }
}

// What was read before a refresh stays usable while it is held, and goes with the last
// reference to it.
TEST_F(CacheLifetime, ContentHeldAcrossARefreshGoesWithItsLastReference)
{
    auto document = ParseSchema(LifetimeSchema);
    auto type = document->SchemaDefinition()->ComplexTypeDefs()->FindComplexType(u"Base");
    auto compositor = type->ModelCompositor();
    WeakLink<WeakTarget> typeObject(CachedDynamicCast<WeakTarget>(type.get()));
    WeakLink<WeakTarget> compositorObject(CachedDynamicCast<WeakTarget>(compositor.get()));
    type->RefreshFromDom();
    EXPECT_EQ(type->ModelCompositor()->ElementDefItems()->ItemCount(), 2);
    type = nullptr;
    EXPECT_EQ(compositor->ElementDefItems()->ItemCount(), 2);
    EXPECT_EQ(compositor->ElementDefItems()->ElementDefAt(1)->ItemName(), u"b");
    // The former compositor is in no list of the tree any more; the type still is.
    compositor = nullptr;
    EXPECT_FALSE(compositorObject);
    EXPECT_TRUE(typeObject);
    document = nullptr;
    EXPECT_FALSE(typeObject);
}

// Items held while their schema document goes keep working, and what they make afterwards
// lives beside what the document let go of, none of it twice (the sanitizer build checks).
TEST_F(CacheLifetime, ItemsHeldBeyondTheirDocumentKeepWorking)
{
    auto document = ParseSchema(LifetimeSchema);
    auto type = document->SchemaDefinition()->ComplexTypeDefs()->FindComplexType(u"Base");
    auto elements = type->ModelCompositor()->ElementDefItems();
    auto b = elements->ElementDefAt(1);
    document = nullptr;

    EXPECT_EQ(b->ItemName(), u"b");
    EXPECT_EQ(elements->ItemCount(), 2);
    for (int i = 0; i < 50; ++i) {
        WideString name(u"n");
        name += WideFromUtf8(std::to_string(i));
        type->ElementDefItems()->AppendElementDef(name, u"");
    }
    EXPECT_EQ(type->ModelCompositor()->ElementDefItems()->ItemCount(), 52);
    EXPECT_EQ(type->ElementDefItems()->ElementDefAt(51)->ItemName(), u"n49");
    EXPECT_EQ(type->ElementDefItems()->ElementDefAt(1)->ItemName(), u"b");
    type->RefreshFromDom();
    EXPECT_EQ(type->ModelCompositor()->ElementDefItems()->ItemCount(), 52);
}

// The annotation child is a cache of the item as the content holder is one of the type: which
// of the two is read first must not matter to when the document goes.
TEST_F(CacheLifetime, AnnotationReadBeforeOrAfterTheContentDoesNotKeepTheDocument)
{
    const char16_t* types[] = { u"Base", u"Extended", u"Grouped", u"Empty" };
    for (auto* typeName : types) {
        for (bool annotationFirst : { true, false }) {
            for (auto refresh : { Refresh::None, Refresh::Type, Refresh::Schema }) {
                SCOPED_TRACE(Utf8(typeName) + (annotationFirst ? ", annotation first, " : ", content first, ") + NameOf(refresh));
                bool closed = false;
                WeakLink<WeakTarget> typeObject;
                {
                    auto document = ParseSchema(LifetimeSchema);
                    CachedDynamicCast<TXMLDocument>(document.get())->SetAfterClose([&closed](TXMLDocument*) { closed = true; });
                    auto schema = document->SchemaDefinition();
                    auto type = schema->ComplexTypeDefs()->FindComplexType(typeName);
                    ASSERT_TRUE(type);
                    typeObject.Reset(CachedDynamicCast<WeakTarget>(type.get()));
                    if (annotationFirst)
                        type->DocumentationItems();
                    ReadContent(type);
                    if (!annotationFirst)
                        type->DocumentationItems();
                    Apply(refresh, schema, type);
                    type->AppInfoItems();
                }
                EXPECT_TRUE(closed);
                EXPECT_FALSE(typeObject);
            }
        }
    }
}

} // namespace
} // namespace xsdmill::test
