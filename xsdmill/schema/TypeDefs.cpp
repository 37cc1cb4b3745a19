// Type definitions in general, simple types with their restriction and enumeration facets.

#include "xsdmill/schema/TypeDefs.h"

#include "xsdmill/schema/SchemaCollections.h"
#include "xsdmill/schema/SchemaMessages.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/schema/XMLSchemaDef.h"

namespace xsdmill {

namespace {

// A node that belongs to no schema has no prefixes to choose from, so its type name stays as
// given.
WideString QualifiedIn(TXMLSchemaNode& node, const WideString& typeName)
{
    auto* schema = node.OwningSchemaDefObject();
    return schema ? schema->QualifyTypeName(typeName) : typeName;
}

} // namespace

// There is no constructor entry because the class is abstract: FacetHolder is pure virtual. The
// entry serves as the parent of the concrete type classes.
const NodeClass TXMLTypeDefClass { "TXMLTypeDef", &TXMLSchemaItemClass, nullptr };

void TXMLTypeDef::AfterCreate()
{
    static constexpr ClassChildClass Children[] = {
        { u"attribute", &TXMLAttributeDefClass },
        { u"attributeGroup", &TXMLAttributeGroupClass },
        { u"annotation", &TXMLAnnotationClass },
    };
    // A derived class's table holds these too.
    if (!UsesClassChildClasses())
        UseChildClasses(Children);
    TXMLSchemaItem::AfterCreate();
}

// The holder is asked first: an unnamed type inside an element named "price" answers "price", and
// any name attribute of its own is not read. Other types must have a name, and a missing one fails
// as a parse error rather than giving an empty text.
WideString TXMLTypeDef::ItemName()
{
    auto* parent = ParentObject();
    if (IsOfClass(parent, TXMLTypedSchemaItemClass))
        return Query<IXMLSchemaItem>(parent)->ItemName();
    if (auto* own = OwnNameUnlessReference()) {
        if (own->present)
            return own->text;
        FailParse(SchemaMessages::MissingTypeName);
    }
    // With no own-name record to go by, the attribute itself is tested before ItemNameOfItem is
    // asked, so that a missing name reaches the failure below.
    auto* element = DOMElement();
    if (element ? element->HasAttribute(u"name") : AttributeExists(u"name"))
        return ItemNameOfItem();
    FailParse(SchemaMessages::MissingTypeName);
}

const WideString* TXMLTypeDef::NameForLookup()
{
    // A type without a name answers through ItemName, which fails.
    auto* own = OwnNameUnlessReference();
    return own && own->present ? &own->text : nullptr;
}

// A type held by an element takes its name from that element, so naming it is refused. The name in
// the message is therefore the element's.
void TXMLTypeDef::SetItemName(const WideString& name)
{
    if (IsOfClass(ParentObject(), TXMLElementDefClass))
        FailValidation(SchemaMessages::LocalTypeWithName, ItemName());
    SetAttributeValue(u"name", name);
}

// This is the name of the resolved type, not the text written in the schema. A base that
// BaseTypeDef cannot resolve gives an empty name, just as no base does.
WideString TXMLTypeDef::BaseTypeRef()
{
    auto base = BaseTypeDef();
    return base ? base->ItemName() : WideString();
}

// Only a type directly under the schema node is global. A type without a parent counts as not
// local.
bool TXMLTypeDef::IsLocalType()
{
    auto* parent = ParentObject();
    return parent && !CachedDynamicCast<TXMLSchemaDef>(parent);
}

void TXMLTypeDef::FailFacetsNotAllowed()
{
    FailValidation(SchemaMessages::FacetsNotAllowed, ItemName());
}

// Reading asks for the holder without requiring it, so a type that cannot carry facets answers
// Null instead of failing. The child is searched in the holder's own namespace.
Variant TXMLTypeDef::FacetValue(const WideString& facetName)
{
    auto holder = FacetHolder(false);
    if (!holder)
        return Variant();
    auto facet = holder->ChildList()->FindByName(facetName, holder->NamespaceName());
    return facet ? facet->AttributeValue(u"value") : Variant();
}

// The holder is required here, so a type without one fails before anything is written. An existing
// facet element is reused: storing maxLength 10 and then 20 leaves one element with the value 20.
void TXMLTypeDef::StoreFacetValue(const WideString& facetName, const Variant& value)
{
    auto holder = Query<IXMLNodeInternals>(FacetHolder(true));
    Ref<IXMLNode> facet = holder->ChildElementExists(facetName) ? holder->ChildList()->Entry(facetName) : holder->AppendElement(facetName, -1);
    facet->SetAttributeValue(u"value", value);
}

// The collection is made on the first call and kept. Without a facet holder it is hosted by the
// type itself and marked read-only, so the caller still gets a collection to walk through rather
// than null.
Ref<IXMLEnumerationCollection> TXMLTypeDef::EnumerationItems()
{
    if (m_enumerationItems)
        return m_enumerationItems;
    auto holder = Query<IXMLNodeInternals>(FacetHolder(false));
    bool readOnly = !holder;
    IXMLNodeInternals* host = readOnly ? this : holder.get();
    m_enumerationItems = Query<IXMLEnumerationCollection>(host->CreateHostedCollection(&TXMLEnumerationCollectionClass, InterfaceIdOf<IXMLEnumerationItem>(), u"enumeration", {}));
    m_enumerationItems->SetIsReadOnly(readOnly);
    return m_enumerationItems;
}

namespace {

class TXMLSimpleTypeDef final : public TXMLTypeDef, public virtual IXMLSimpleType {
public:
    using TXMLTypeDef::TXMLTypeDef;

    void AfterCreate() override
    {
        static constexpr ClassChildClass Children[] = {
            { u"restriction", &TXMLTypeRestrictionClass },
            { u"attribute", &TXMLAttributeDefClass },
            { u"attributeGroup", &TXMLAttributeGroupClass },
            { u"annotation", &TXMLAnnotationClass },
        };
        // The table must be set before the base call, because TXMLTypeDef::AfterCreate registers
        // its shorter one only when none is there, and that one lacks "restriction".
        UseChildClasses(Children);
        TXMLTypeDef::AfterCreate();
    }

    Ref<IXMLRestrictionNode> RestrictionNode() override { return FindByInterface<IXMLRestrictionNode>(ChildList()); }
    bool IsPredefined() override { return IsOfClass(ParentObject(), TXMLBuiltInTypesClass); }
    // A built-in type hangs under the built-in types node and not under the schema, so the
    // inherited test alone would call it local.
    bool IsLocalType() override { return TXMLTypeDef::IsLocalType() && !IsPredefined(); }
    bool IsComplexDef() override { return false; }

    // In a 1999 schema the facets are children of the type itself, so a holder is always found.
    // Otherwise they sit under the restriction child, which may be absent.
    Ref<IXMLNode> FacetHolder(bool required) override
    {
        Ref<IXMLNode> holder = InSchema1999() ? Ref<IXMLNode>(this) : Ref<IXMLNode>(RestrictionNode());
        if (!holder && required)
            FailFacetsNotAllowed();
        return holder;
    }

    // The base name is read from the type in a 1999 schema and from its restriction otherwise,
    // then looked up among the schema's simple types. No schema, no restriction or an empty base
    // all give null.
    Ref<IXMLTypeDef> BaseTypeDef() override
    {
        auto* schema = OwningSchemaDefObject();
        if (!schema)
            return nullptr;
        WideString base;
        if (schema->Is1999Schema()) {
            base = AttributeText(u"base");
        } else if (auto restriction = RestrictionNode()) {
            base = restriction->RestrictionBase();
        }
        return base.empty() ? nullptr : Ref<IXMLTypeDef>(schema->SimpleTypeDefs()->FindSimpleType(base));
    }

    void SetBaseTypeRef(const WideString& typeName) override
    {
        auto restriction = RestrictionNode();
        if (!restriction)
            restriction = Query<IXMLRestrictionNode>(AppendElement(u"restriction", -1));
        // SetRestrictionBase qualifies the name once more, which does no harm: a name that already
        // has a prefix comes back unchanged.
        restriction->SetRestrictionBase(QualifiedIn(*this, typeName));
    }
};

// Enumeration is the one child given a class of its own here. The single-valued facets need none,
// since FacetValue and StoreFacetValue reach them by name and use only their "value" attribute.
class TXMLTypeRestriction final : public TXMLSchemaNode, public virtual IXMLRestrictionNode {
public:
    using TXMLSchemaNode::TXMLSchemaNode;

    void AfterCreate() override
    {
        static constexpr ClassChildClass Children[] = { { u"enumeration", &TXMLEnumerationClass } };
        UseChildClasses(Children);
        TXMLSchemaNode::AfterCreate();
    }

    WideString RestrictionBase() override { return AttributeText(u"base"); }
    void SetRestrictionBase(const WideString& typeName) override { SetAttributeValue(u"base", QualifiedIn(*this, typeName)); }
};

class TXMLEnumeration final : public TXMLSchemaNode, public virtual IXMLEnumerationItem {
public:
    using TXMLSchemaNode::TXMLSchemaNode;

    Variant EnumValue() override { return AttributeValue(u"value"); }
    void SetEnumValue(const Variant& value) override { SetAttributeValue(u"value", value); }
};

} // namespace

const NodeClass TXMLSimpleTypeDefClass { "TXMLSimpleTypeDef", &TXMLTypeDefClass, &NodeClass::Construct<TXMLSimpleTypeDef> };
const NodeClass TXMLTypeRestrictionClass { "TXMLTypeRestriction", &TXMLSchemaNodeClass, &NodeClass::Construct<TXMLTypeRestriction> };
const NodeClass TXMLEnumerationClass { "TXMLEnumeration", &TXMLSchemaNodeClass, &NodeClass::Construct<TXMLEnumeration> };

} // namespace xsdmill
