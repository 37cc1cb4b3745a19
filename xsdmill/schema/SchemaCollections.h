#pragma once

#include "xsdmill/schema/SchemaNodeClasses.h"
#include "xsdmill/schema/XMLSchemaInterfaces.h"
#include "xsdmill/xml/XMLNodeCollection.h"

#include <optional>
#include <vector>

namespace xsdmill {

class TXMLSchemaDef;

// The base of the schema model's collections. TXMLNodeCollection implements IXMLNodeCollection
// as a plain base, and the collection interfaces bring a second copy of it; the five operations
// are overridden here once, which serves both.
template<typename Interface>
class TSchemaNodeCollection : public TXMLNodeCollection, public virtual Interface {
public:
    explicit TSchemaNodeCollection(const NodeCreation& creation)
        : TXMLNodeCollection(creation)
    {
    }

    int ItemCount() override { return TXMLNodeCollection::ItemCount(); }
    Ref<IXMLNode> ItemAt(int index) override { return TXMLNodeCollection::ItemAt(index); }
    void ClearItems() override { TXMLNodeCollection::ClearItems(); }
    int RemoveItemAt(int index) override { return TXMLNodeCollection::RemoveItemAt(index); }
    int RemoveItem(IXMLNode* node) override { return TXMLNodeCollection::RemoveItem(node); }

protected:
    template<typename I>
    Ref<I> TypedAt(int index) { return Query<I>(ItemAt(index)); }
    template<typename I>
    Ref<I> TypedInsert(int index)
    {
        // The new item's reference is handed on rather than counted again.
        Ref<IXMLNode> item = this->InsertNewItem(index);
        I* typed = CachedDynamicCast<I>(item.get());
        if (!typed)
            return nullptr;
        item.leak();
        return Ref<I>::Adopt(typed);
    }
};

class TXMLSchemaDocRefs : public TSchemaNodeCollection<IXMLSchemaDocRefs> {
public:
    using TSchemaNodeCollection::TSchemaNodeCollection;
    Ref<IXMLSchemaReference> DocRefAt(int index) override { return TypedAt<IXMLSchemaReference>(index); }
};

class TXMLSchemaImports : public TXMLSchemaDocRefs, public virtual IXMLSchemaImports {
public:
    using TXMLSchemaDocRefs::TXMLSchemaDocRefs;
    Ref<IXMLImportReference> ImportAt(int index) override { return TypedAt<IXMLImportReference>(index); }
    Ref<IXMLImportReference> AppendImport(const WideString& location) override;
    Ref<IXMLImportReference> InsertImportAt(int index) override { return TypedInsert<IXMLImportReference>(index); }
};

class TXMLSchemaIncludes : public TXMLSchemaDocRefs, public virtual IXMLSchemaIncludes {
public:
    using TXMLSchemaDocRefs::TXMLSchemaDocRefs;
    Ref<IXMLIncludeReference> IncludeAt(int index) override { return TypedAt<IXMLIncludeReference>(index); }
    Ref<IXMLIncludeReference> AppendInclude(const WideString& location) override;
    Ref<IXMLIncludeReference> InsertIncludeAt(int index) override { return TypedInsert<IXMLIncludeReference>(index); }
};

// A collection of named schema items: lookup by name, also across linked schemas for the
// schema's own collections, and no new items under a content holder without content model.
class TXMLSchemaItems : public TSchemaNodeCollection<IXMLSchemaItems> {
public:
    using TSchemaNodeCollection::TSchemaNodeCollection;

    void AfterCreate() override;

    Ref<IXMLSchemaItem> SchemaItemAt(int index) override { return TypedAt<IXMLSchemaItem>(index); }
    Ref<IXMLSchemaItem> FindSchemaItem(const WideString& name) override;
    int IndexOfSchemaItem(const WideString& name) final;

    // Fails with "ContentModel not set" when the collection has no parent.
    Ref<IXMLNode> InsertNewItem(int index) override;

    // The schema definition above the host, found on first use.
    TXMLSchemaDef* SchemaDefinition();
    void SetSchemaDefinition(TXMLSchemaDef* schema);
    bool IsGlobalCollection() const { return m_isGlobalCollection; }
    const NodeClass* CollectionKindClass() const { return m_collectionKindClass; }

protected:
    void RequireParent();
    // IndexOfSchemaItem, keeping the namespace of the name's prefix when it resolved one, so
    // that a search that goes on into the linked schemas does not resolve it again.
    virtual int IndexOfSchemaItemResolving(const WideString& name, std::optional<WideString>& prefixNamespace);
    // The index of the item whose name, as it is written, is `searchName`, or -1.
    int IndexOfItemNamed(const WideString& searchName);

private:
    Ref<IXMLSchemaItem> FindInLinkedSchema(IXMLSchemaDef* schema, const WideString& name);
    WeakLink<TXMLSchemaDef> m_schemaDefinition;
    const NodeClass* m_collectionKindClass { nullptr };
    bool m_isGlobalCollection { false };
    // Set while the linked schemas are searched, so that schemas that link each other are
    // not searched round and round.
    bool m_searchingLinkedSchemas { false };
};

class TXMLSimpleTypeDefs : public TXMLSchemaItems, public virtual IXMLSimpleTypeDefs {
public:
    using TXMLSchemaItems::TXMLSchemaItems;
    Ref<IXMLSimpleType> SimpleTypeAt(int index) override { return TypedAt<IXMLSimpleType>(index); }
    Ref<IXMLSimpleType> AppendSimpleType(const WideString& name, const WideString& baseTypeName) override;
    Ref<IXMLSimpleType> FindSimpleType(const WideString& name) override;
    Ref<IXMLSimpleType> InsertSimpleTypeAt(int index) override { return TypedInsert<IXMLSimpleType>(index); }
};

// The built-in simple types, over an element that is never part of the document; a type is
// made the first time its name is asked for.
class TXMLBuiltInTypes : public TXMLSimpleTypeDefs {
public:
    using TXMLSimpleTypeDefs::TXMLSimpleTypeDefs;

    void AfterCreate() override;

    Ref<IXMLSimpleType> AppendSimpleType(const WideString& name, const WideString& baseTypeName) override;
    Ref<IXMLSimpleType> FindSimpleType(const WideString& name) override;

    bool IsValidBuiltInTypeName(const WideString& name);

protected:
    // Built-in types are found by their name as written, prefix and all.
    int IndexOfSchemaItemResolving(const WideString& name, std::optional<WideString>& prefixNamespace) override;
};

class TXMLComplexTypeDefs : public TXMLSchemaItems, public virtual IXMLComplexTypeDefs {
public:
    using TXMLSchemaItems::TXMLSchemaItems;
    Ref<IXMLComplexTypeDef> ComplexTypeAt(int index) override { return TypedAt<IXMLComplexTypeDef>(index); }
    Ref<IXMLComplexTypeDef> AppendComplexType(const WideString& name, TContentModelKind contentModel) override;
    Ref<IXMLComplexTypeDef> AppendDerivedComplexType(const WideString& name, const WideString& baseTypeName, TDerivationKind derivation, TContentModelKind contentModel) override;
    Ref<IXMLComplexTypeDef> FindComplexType(const WideString& name) override;
    Ref<IXMLComplexTypeDef> InsertComplexTypeAt(int index) override { return TypedInsert<IXMLComplexTypeDef>(index); }
};

// Keeps the flat attribute list of a complex type it is hosted on current.
class TXMLAttributeDefs : public TXMLSchemaItems, public virtual IXMLAttributeDefs {
public:
    using TXMLSchemaItems::TXMLSchemaItems;
    void AfterCreate() override;
    void ChildListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName) override;
    void HostChildListChanged(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName) override;

    Ref<IXMLAttributeDecl> AttributeDefAt(int index) override { return TypedAt<IXMLAttributeDecl>(index); }
    Ref<IXMLAttributeDecl> AppendAttributeRef(const WideString& referenceName) override;
    Ref<IXMLAttributeDecl> AppendAttributeDef(const WideString& name, const WideString& typeName) override;
    Ref<IXMLAttributeDecl> AppendAttributeWithLocalType(const WideString& name, bool localType, const WideString& typeName) override;
    Ref<IXMLAttributeDecl> FindAttributeDef(const WideString& name) override;
    Ref<IXMLAttributeDecl> InsertAttributeDefAt(int index) override { return TypedInsert<IXMLAttributeDecl>(index); }

private:
    void DropFlatListOfHost(TNodeListOperation operation, bool before);
};

// Keeps the flat element list of a complex type it is hosted on current.
class TXMLElementDefs : public TXMLSchemaItems, public virtual IXMLElementDefs {
public:
    using TXMLSchemaItems::TXMLSchemaItems;
    void AfterCreate() override;
    void ChildListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName) override;
    void HostChildListChanged(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName) override;

    Ref<IXMLElementDef> ElementDefAt(int index) override { return TypedAt<IXMLElementDef>(index); }
    Ref<IXMLElementDef> AppendElementRef(const WideString& referenceName) override;
    Ref<IXMLElementDef> AppendElementDef(const WideString& name, const WideString& typeName) override;
    Ref<IXMLElementDef> AppendElementWithLocalType(const WideString& name, bool complexType, const WideString& baseTypeName) override;
    Ref<IXMLElementDef> FindElementDef(const WideString& name) override;
    Ref<IXMLElementDef> InsertElementDefAt(int index) override { return TypedInsert<IXMLElementDef>(index); }

private:
    void DropFlatListOfHost(TNodeListOperation operation, bool before);
};

class TXMLElementCompositors : public TXMLSchemaItems, public virtual IXMLElementCompositors {
public:
    using TXMLSchemaItems::TXMLSchemaItems;
    Ref<IXMLElementCompositor> CompositorAt(int index) override { return TypedAt<IXMLElementCompositor>(index); }
    Ref<IXMLElementCompositor> AppendCompositor(TCompositorKind kind) override;
    Ref<IXMLElementCompositor> InsertCompositorAt(int index) override { return TypedInsert<IXMLElementCompositor>(index); }
};

class TXMLAttributeGroups : public TXMLSchemaItems, public virtual IXMLAttributeGroups {
public:
    using TXMLSchemaItems::TXMLSchemaItems;
    Ref<IXMLAttrGroup> AttributeGroupAt(int index) override { return TypedAt<IXMLAttrGroup>(index); }
    Ref<IXMLAttrGroup> AppendAttributeGroup() override { return TypedInsert<IXMLAttrGroup>(-1); }
    Ref<IXMLAttrGroup> FindAttributeGroup(const WideString& name) override { return Query<IXMLAttrGroup>(FindSchemaItem(name)); }
    Ref<IXMLAttrGroup> InsertAttributeGroupAt(int index) override { return TypedInsert<IXMLAttrGroup>(index); }
};

class TXMLElementGroups : public TXMLSchemaItems, public virtual IXMLElementGroups {
public:
    using TXMLSchemaItems::TXMLSchemaItems;
    Ref<IXMLElementGroup> ElementGroupAt(int index) override { return TypedAt<IXMLElementGroup>(index); }
    Ref<IXMLElementGroup> AppendElementGroup(const WideString& name) override;
    Ref<IXMLElementGroup> FindElementGroup(const WideString& name) override { return Query<IXMLElementGroup>(FindSchemaItem(name)); }
    Ref<IXMLElementGroup> InsertElementGroupAt(int index) override { return TypedInsert<IXMLElementGroup>(index); }
};

class TXMLAnnotationCollection : public TSchemaNodeCollection<IXMLAnnotationItems> {
public:
    using TSchemaNodeCollection::TSchemaNodeCollection;
    Ref<IXMLAnnotation> AppendAnnotation() override { return TypedInsert<IXMLAnnotation>(-1); }
    Ref<IXMLAnnotation> AnnotationAt(int index) override { return TypedAt<IXMLAnnotation>(index); }
    Ref<IXMLAnnotation> InsertAnnotationAt(int index) override { return TypedInsert<IXMLAnnotation>(index); }
};

class TXMLAppInfoCollection : public TSchemaNodeCollection<IXMLAppInfoCollection> {
public:
    using TSchemaNodeCollection::TSchemaNodeCollection;
    Ref<IXMLAppInfoItem> AppendAppInfo() override { return TypedInsert<IXMLAppInfoItem>(-1); }
    Ref<IInterface> AppInfoOfKind(const InterfaceId& interfaceId, const NodeClass* nodeClass) override;
    Ref<IXMLAppInfoItem> AppInfoAt(int index) override { return TypedAt<IXMLAppInfoItem>(index); }
    Ref<IXMLAppInfoItem> InsertAppInfoAt(int index) override { return TypedInsert<IXMLAppInfoItem>(index); }
};

class TXMLDocumentationCollection : public TSchemaNodeCollection<IXMLDocumentationCollection> {
public:
    using TSchemaNodeCollection::TSchemaNodeCollection;
    Ref<IXMLDocumentationItem> AppendDocumentation() override { return TypedInsert<IXMLDocumentationItem>(-1); }
    Ref<IXMLDocumentationItem> DocumentationAt(int index) override { return TypedAt<IXMLDocumentationItem>(index); }
    Ref<IXMLDocumentationItem> InsertDocumentationAt(int index) override { return TypedInsert<IXMLDocumentationItem>(index); }
};

class TXMLEnumerationCollection : public TSchemaNodeCollection<IXMLEnumerationCollection> {
public:
    using TSchemaNodeCollection::TSchemaNodeCollection;
    Ref<IXMLEnumerationItem> AppendEnumeration(const WideString& value) override;
    Ref<IXMLEnumerationItem> EnumerationAt(int index) override { return TypedAt<IXMLEnumerationItem>(index); }
    Ref<IXMLEnumerationItem> InsertEnumerationAt(int index) override { return TypedInsert<IXMLEnumerationItem>(index); }
};

} // namespace xsdmill
