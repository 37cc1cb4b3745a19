#pragma once

#include "xsdmill/schema/TypeDefs.h"

namespace xsdmill {

// A complex type. Its content (compositor, elements, groups, attributes, base name) is reached
// through one content holder: the extension or restriction element of a derived type, or a
// view of the complexType element itself.
class TXMLComplexTypeDef : public TXMLTypeDef, public virtual IXMLComplexTypeDef {
public:
    using TXMLTypeDef::TXMLTypeDef;

    void AfterCreate() override;

    bool IsAbstractType() override;
    Ref<IXMLAttributeDefList> FlatAttributeDefs() override;
    Ref<IXMLAttributeDefs> AttributeDefItems() override;
    Ref<IXMLAttributeGroups> AttributeGroupItems() override;
    Ref<IXMLDerivationNode> DerivationNode() override;
    Ref<IXMLElementCompositor> ModelCompositor() override;
    Ref<IXMLElementCompositors> CompositorItems() override;
    TContentModelKind ContentModel() override;
    TDerivationKind Derivation() override;
    Ref<IXMLElementDefList> FlatElementDefs() override;
    Ref<IXMLElementDefs> ElementDefItems() override;
    Ref<IXMLElementGroups> ElementGroupItems() override;
    Ref<IXMLElementGroup> GroupRef() override;
    void SetAbstractType(bool isAbstract) override;
    void SetContentModel(TContentModelKind contentModel) override;
    void SetDerivation(TDerivationKind derivation) override;

    Ref<IXMLTypeDef> BaseTypeDef() override;
    void SetBaseTypeRef(const WideString& typeName) override;
    bool IsComplexDef() override { return true; }
    Ref<IXMLNode> FacetHolder(bool required) override;

    // Dropping the child list drops the content holder and the flat lists: they hold nodes
    // below this one, which hold this node once their list is gone.
    void ReplaceChildList(Ref<TXMLNodeList> list) override;

    Ref<IXMLComplexContent> ContentHolder();
    void DropFlatAttributeList() { m_flatAttributeDefs = nullptr; }
    void DropFlatElementList() { m_flatElementDefs = nullptr; }

private:
    void ResolveContentHolder();
    Ref<IXMLComplexContent> NewHostedContentHolder();

    Ref<IXMLComplexContent> m_contentHolder;
    TDerivationKind m_derivation { dkNone };
    Ref<IXMLAttributeDefList> m_flatAttributeDefs;
    Ref<IXMLElementDefList> m_flatElementDefs;
};

} // namespace xsdmill
