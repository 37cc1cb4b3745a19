#pragma once

#include "xsdmill/schema/SchemaNode.h"

namespace xsdmill {

// What simple and complex types share: the naming of global and local types, the base type
// and the facets, kept as children of the type's facet holder.
class TXMLTypeDef : public TXMLSchemaItem, public virtual IXMLTypeDef {
public:
    using TXMLSchemaItem::TXMLSchemaItem;

    // Registers "attribute" and "attributeGroup"; subclasses register their own children first.
    void AfterCreate() override;

    // A local type is known by the name of the element or attribute that holds it.
    WideString ItemName() override;
    void SetItemName(const WideString& name) override;
    const WideString* NameForLookup() override;

    WideString BaseTypeRef() override;
    Variant BoundedFacet() override { return FacetValue(u"bounded"); }
    Variant CardinalityFacet() override { return FacetValue(u"cardinality"); }
    Ref<IXMLEnumerationCollection> EnumerationItems() override;
    Variant FractionalDigitsFacet() override { return FacetValue(u"fractionalDigits"); }
    Variant LengthFacet() override { return FacetValue(u"length"); }
    Variant MaxExclusiveFacet() override { return FacetValue(u"maxExclusive"); }
    Variant MaxInclusiveFacet() override { return FacetValue(u"maxInclusive"); }
    Variant MaxLengthFacet() override { return FacetValue(u"maxLength"); }
    Variant MinExclusiveFacet() override { return FacetValue(u"minExclusive"); }
    Variant MinInclusiveFacet() override { return FacetValue(u"minInclusive"); }
    Variant MinLengthFacet() override { return FacetValue(u"minLength"); }
    Variant NumericFacet() override { return FacetValue(u"numeric"); }
    Variant OrderedFacet() override { return FacetValue(u"ordered"); }
    Variant PatternFacet() override { return FacetValue(u"pattern"); }
    Variant TotalDigitsFacet() override { return FacetValue(u"totalDigits"); }
    Variant WhiteSpaceFacet() override { return FacetValue(u"whiteSpace"); }
    void SetBoundedFacet(const Variant& value) override { StoreFacetValue(u"bounded", value); }
    void SetCardinalityFacet(const Variant& value) override { StoreFacetValue(u"cardinality", value); }
    void SetFractionalDigitsFacet(const Variant& value) override { StoreFacetValue(u"fractionalDigits", value); }
    void SetLengthFacet(const Variant& value) override { StoreFacetValue(u"length", value); }
    void SetMaxExclusiveFacet(const Variant& value) override { StoreFacetValue(u"maxExclusive", value); }
    void SetMaxInclusiveFacet(const Variant& value) override { StoreFacetValue(u"maxInclusive", value); }
    void SetMaxLengthFacet(const Variant& value) override { StoreFacetValue(u"maxLength", value); }
    void SetMinExclusiveFacet(const Variant& value) override { StoreFacetValue(u"minExclusive", value); }
    void SetMinInclusiveFacet(const Variant& value) override { StoreFacetValue(u"minInclusive", value); }
    void SetMinLengthFacet(const Variant& value) override { StoreFacetValue(u"minLength", value); }
    void SetNumericFacet(const Variant& value) override { StoreFacetValue(u"numeric", value); }
    void SetOrderedFacet(const Variant& value) override { StoreFacetValue(u"ordered", value); }
    void SetPatternFacet(const Variant& value) override { StoreFacetValue(u"pattern", value); }
    void SetTotalDigitsFacet(const Variant& value) override { StoreFacetValue(u"totalDigits", value); }
    void SetWhiteSpaceFacet(const Variant& value) override { StoreFacetValue(u"whiteSpace", value); }
    bool IsLocalType() override;

    // The "value" of the facet child of the facet holder, or Null.
    virtual Variant FacetValue(const WideString& facetName);
    // The node whose children are the facets; with `required`, its absence fails.
    virtual Ref<IXMLNode> FacetHolder(bool required) = 0;

    void StoreFacetValue(const WideString& facetName, const Variant& value);

protected:
    [[noreturn]] void FailFacetsNotAllowed();

private:
    Ref<IXMLEnumerationCollection> m_enumerationItems;
};

} // namespace xsdmill
