/*
 * Finds, creates and tracks the items of a schema through collections hosted on its nodes. A
 * lookup by name tries the collection itself first; a collection on the schema element then goes
 * on to imports, includes and sibling schemas, and simple types end with the built-in ones. The
 * typed append methods insert an empty item first and fill it in afterwards, and the insertion is
 * refused when a schema item collection has no parent. Attribute and element collections also tell
 * a complex type above them to drop its flat list before its children change.
 */
#include "xsdmill/schema/SchemaCollections.h"

#include "xsdmill/schema/ComplexTypeDef.h"
#include "xsdmill/schema/SchemaMessages.h"
#include "xsdmill/schema/SchemaNode.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/schema/XMLSchemaDef.h"
#include "xsdmill/xml/NodeNames.h"
#include "xsdmill/xml/XMLNodeList.h"

namespace xsdmill {

// Each entry names a class, its parent entry and the function that constructs it. The parent
// follows the C++ base class, skipping the template TSchemaNodeCollection, which has no entry; a
// change of base class has to be made in both places.
const NodeClass TXMLSchemaDocRefsClass { "TXMLSchemaDocRefs", &TXMLNodeCollectionClass, &NodeClass::Construct<TXMLSchemaDocRefs> };
const NodeClass TXMLSchemaImportsClass { "TXMLSchemaImports", &TXMLSchemaDocRefsClass, &NodeClass::Construct<TXMLSchemaImports> };
const NodeClass TXMLSchemaIncludesClass { "TXMLSchemaIncludes", &TXMLSchemaDocRefsClass, &NodeClass::Construct<TXMLSchemaIncludes> };
const NodeClass TXMLSchemaItemsClass { "TXMLSchemaItems", &TXMLNodeCollectionClass, &NodeClass::Construct<TXMLSchemaItems> };
const NodeClass TXMLSimpleTypeDefsClass { "TXMLSimpleTypeDefs", &TXMLSchemaItemsClass, &NodeClass::Construct<TXMLSimpleTypeDefs> };
const NodeClass TXMLComplexTypeDefsClass { "TXMLComplexTypeDefs", &TXMLSchemaItemsClass, &NodeClass::Construct<TXMLComplexTypeDefs> };
const NodeClass TXMLAttributeDefsClass { "TXMLAttributeDefs", &TXMLSchemaItemsClass, &NodeClass::Construct<TXMLAttributeDefs> };
const NodeClass TXMLElementDefsClass { "TXMLElementDefs", &TXMLSchemaItemsClass, &NodeClass::Construct<TXMLElementDefs> };
const NodeClass TXMLElementCompositorsClass { "TXMLElementCompositors", &TXMLSchemaItemsClass, &NodeClass::Construct<TXMLElementCompositors> };
const NodeClass TXMLAttributeGroupsClass { "TXMLAttributeGroups", &TXMLSchemaItemsClass, &NodeClass::Construct<TXMLAttributeGroups> };
const NodeClass TXMLElementGroupsClass { "TXMLElementGroups", &TXMLSchemaItemsClass, &NodeClass::Construct<TXMLElementGroups> };
const NodeClass TXMLAnnotationCollectionClass { "TXMLAnnotationCollection", &TXMLNodeCollectionClass, &NodeClass::Construct<TXMLAnnotationCollection> };
const NodeClass TXMLAppInfoCollectionClass { "TXMLAppInfoCollection", &TXMLNodeCollectionClass, &NodeClass::Construct<TXMLAppInfoCollection> };
const NodeClass TXMLDocumentationCollectionClass { "TXMLDocumentationCollection", &TXMLNodeCollectionClass, &NodeClass::Construct<TXMLDocumentationCollection> };
const NodeClass TXMLEnumerationCollectionClass { "TXMLEnumerationCollection", &TXMLNodeCollectionClass, &NodeClass::Construct<TXMLEnumerationCollection> };

// ---------------------------------------------------------------------------------------------
// Imports and includes

Ref<IXMLImportReference> TXMLSchemaImports::AppendImport(const WideString& location)
{
    auto entry = TypedInsert<IXMLImportReference>(-1);
    entry->SetLinkLocation(location);
    return entry;
}

Ref<IXMLIncludeReference> TXMLSchemaIncludes::AppendInclude(const WideString& location)
{
    auto entry = TypedInsert<IXMLIncludeReference>(-1);
    entry->SetLinkLocation(location);
    return entry;
}

// ---------------------------------------------------------------------------------------------
// Schema items

void TXMLSchemaItems::AfterCreate()
{
    // Only a collection whose local name is "schema" counts as global, and only a global one lets
    // FindSchemaItem go on into linked schemas.
    m_isGlobalCollection = LocalPart() == u"schema";
    // Kept so that FindInLinkedSchema can ask another schema for its collection of the same class.
    m_collectionKindClass = ClassOfNode();
    TSchemaNodeCollection::AfterCreate();
}

TXMLSchemaDef* TXMLSchemaItems::SchemaDefinition()
{
    if (auto* known = m_schemaDefinition.get())
        return known;
    // A search that finds nothing is not remembered, so the next call looks again.
    auto* schema = SchemaDefObjectAbove(HostNode());
    if (schema)
        m_schemaDefinition.Reset(schema);
    return schema;
}

void TXMLSchemaItems::SetSchemaDefinition(TXMLSchemaDef* schema)
{
    // A schema set here is answered by SchemaDefinition without a search above the host.
    m_schemaDefinition.Reset(schema);
}

int TXMLSchemaItems::IndexOfSchemaItem(const WideString& name)
{
    // The resolved namespace matters only to a search that goes further, so it is dropped here.
    std::optional<WideString> prefixNamespace;
    return IndexOfSchemaItemResolving(name, prefixNamespace);
}

int TXMLSchemaItems::IndexOfSchemaItemResolving(const WideString& name, std::optional<WideString>& prefixNamespace)
{
    WideString searchName = name;
    // A name with a prefix can match only when the prefix stands for the target namespace. If p
    // stands for the target namespace, "p:Size" is searched as "Size"; if it stands for another,
    // the result is -1 and prefixNamespace keeps that other namespace for FindSchemaItem. A name
    // without prefix is searched as it is and leaves prefixNamespace unset.
    if (HasPrefix(name)) {
        auto* schema = SchemaDefinition();
        if (schema)
            prefixNamespace = schema->ResolveNamespace(name);
        // Without a schema both sides of the comparison are empty text.
        WideString targetNamespace = schema ? schema->TargetNamespace().AsText() : WideString();
        if (!SameNamespaceText(prefixNamespace.value_or(WideString()), targetNamespace))
            return -1;
        searchName = LocalPartOf(name);
    }
    return IndexOfItemNamed(searchName);
}

int TXMLSchemaItems::IndexOfItemNamed(const WideString& searchName)
{
    // One pass over the items; an item answers its name from what it read of the DOM, so an
    // item costs a comparison. The list holds every item while this runs.
    auto items = ItemList();
    // A TXMLNodeList is read by plain pointer; another kind of list goes through its interface,
    // one counted reference at a time.
    auto* list = CachedDynamicCast<TXMLNodeList>(items.get());
    size_t count = list ? list->Size() : static_cast<size_t>(items->Count());
    // A type inside an element or an attribute takes that item's name.
    bool itemsNamedByParent = IsOfClass(HostNode(), TXMLTypedSchemaItemClass);
    CachedDynamicCaster<TXMLSchemaItem, IXMLNode> schemaItemOf;
    for (size_t i = 0; i < count; ++i) {
        IXMLNode* node = list ? list->NodeAt(i) : items->At(static_cast<int>(i)).get();
        if (auto* item = schemaItemOf(node)) {
            // NameForLookup may give null, and is not asked at all when the parent supplies the
            // name; ItemName answers in both cases.
            const WideString* name = itemsNamedByParent ? nullptr : item->NameForLookup();
            if (name ? *name == searchName : item->ItemName() == searchName)
                return static_cast<int>(i);
        } else if (auto* other = CachedDynamicCast<IXMLSchemaItem>(node); other && other->ItemName() == searchName) {
            // The index counts every node of the list, also those that are no schema items, so
            // that it can be passed to At of the same list. The first of several equal names wins.
            return static_cast<int>(i);
        }
    }
    return -1;
}

Ref<IXMLSchemaItem> TXMLSchemaItems::FindSchemaItem(const WideString& name)
{
    std::optional<WideString> resolved;
    int index = IndexOfSchemaItemResolving(name, resolved);
    // An item of this collection goes before one of the same name in a linked schema.
    if (index != -1)
        return Query<IXMLSchemaItem>(ItemList()->At(index));
    // The second condition ends a circle. If schemas A and B import each other, A's collection
    // asks B's, B's may ask A's again, and that inner call stops here after looking through its
    // own items.
    if (!m_isGlobalCollection || m_searchingLinkedSchemas)
        return nullptr;
    auto* schema = SchemaDefinition();
    if (!schema)
        return nullptr;
    // A name without prefix has not been resolved yet, so this happens here; the value is empty
    // when no namespace applies, and the search ends.
    WideString prefixNamespace = resolved ? std::move(*resolved) : schema->ResolveNamespace(name);
    if (prefixNamespace.empty())
        return nullptr;
    // Names in the namespace of the schema element itself, such as the built-in types, are not
    // looked for in linked schemas; FindSimpleType turns to the built-in types after this null.
    if (SameNamespaceText(prefixNamespace, schema->NamespaceName()))
        return nullptr;
    // A name in the target namespace has already been looked for in this collection.
    if (SameNamespaceText(prefixNamespace, schema->TargetNamespace().AsText()))
        return nullptr;

    m_searchingLinkedSchemas = true;
    // The destructor clears the flag on each way out, exceptions included. A flag left set would
    // keep this collection from searching linked schemas again.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset { m_searchingLinkedSchemas };

    auto searchReferences = [&](IXMLSchemaDocRefs* references) -> Ref<IXMLSchemaItem> {
        int count = references->ItemCount();
        for (int i = 0; i < count; ++i) {
            auto linked = references->DocRefAt(i)->LinkedSchema();
            // A reference without a loaded schema is skipped. A schema with the right namespace
            // but without the item does not end the loop, since several schemas can share one
            // namespace.
            if (linked && SameNamespaceText(linked->TargetNamespace().AsText(), prefixNamespace)) {
                if (auto found = FindInLinkedSchema(linked, name))
                    return found;
            }
        }
        return nullptr;
    };
    // The order decides between equal names: imports, then includes, then siblings.
    if (auto found = searchReferences(schema->SchemaImports()))
        return found;
    if (auto found = searchReferences(schema->SchemaIncludes()))
        return found;

    // A schema embedded in a larger document: its sibling schemas.
    auto* container = schema->ParentObject();
    // A schema that is the root of its document has no element above it and so no siblings to
    // search.
    if (container && container->Kind() == TNodeKind::Element) {
        auto siblings = container->ChildList();
        int count = siblings->Count();
        for (int i = 0; i < count; ++i) {
            auto sibling = Query<IXMLSchemaDef>(siblings->At(i));
            // The list also holds the schema itself, but its target namespace was ruled out above,
            // so it is not searched a second time.
            if (sibling && SameNamespaceText(sibling->TargetNamespace().AsText(), prefixNamespace)) {
                if (auto found = FindInLinkedSchema(sibling, name))
                    return found;
            }
        }
    }
    return nullptr;
}

Ref<IXMLSchemaItem> TXMLSchemaItems::FindInLinkedSchema(IXMLSchemaDef* schema, const WideString& name)
{
    // The search stays within one kind of collection, so a complex type name is not answered by an
    // element. The name is passed on as written and the other collection resolves its prefix
    // against its own schema. That collection may go on into its own links, which makes the search
    // reach indirect ones too.
    auto internals = Query<IXMLNodeInternals>(schema);
    auto collection = internals ? Query<IXMLSchemaItems>(internals->HostedNodeOfClass(m_collectionKindClass)) : nullptr;
    return collection ? collection->FindSchemaItem(name) : nullptr;
}

void TXMLSchemaItems::RequireParent()
{
    // AppendCompositor makes this check itself because it creates its item by tag with
    // AppendElement.
    if (!ParentObject())
        FailValidation(SchemaMessages::ContentModelNotSet);
}

Ref<IXMLNode> TXMLSchemaItems::InsertNewItem(int index)
{
    // TypedInsert calls this override, so the typed append and insert methods share the check and
    // fail before a node is made.
    RequireParent();
    return TSchemaNodeCollection::InsertNewItem(index);
}

// ---------------------------------------------------------------------------------------------
// Typed collections

Ref<IXMLSimpleType> TXMLSimpleTypeDefs::AppendSimpleType(const WideString& name, const WideString& baseTypeName)
{
    auto type = TypedInsert<IXMLSimpleType>(-1);
    type->SetItemName(name);
    // An empty base type name leaves the base unset.
    if (!baseTypeName.empty())
        type->SetBaseTypeRef(baseTypeName);
    return type;
}

Ref<IXMLSimpleType> TXMLSimpleTypeDefs::FindSimpleType(const WideString& name)
{
    // A type found in this schema or a linked one hides a built-in type of the same name.
    if (auto found = Query<IXMLSimpleType>(FindSchemaItem(name)))
        return found;
    auto* schema = SchemaDefinition();
    return schema ? schema->BuiltInTypeDefs()->FindSimpleType(name) : nullptr;
}

Ref<IXMLComplexTypeDef> TXMLComplexTypeDefs::AppendComplexType(const WideString& name, TContentModelKind contentModel)
{
    auto type = TypedInsert<IXMLComplexTypeDef>(-1);
    type->SetItemName(name);
    type->SetContentModel(contentModel);
    return type;
}

Ref<IXMLComplexTypeDef> TXMLComplexTypeDefs::AppendDerivedComplexType(const WideString& name, const WideString& baseTypeName, TDerivationKind derivation, TContentModelKind contentModel)
{
    auto type = TypedInsert<IXMLComplexTypeDef>(-1);
    type->SetItemName(name);
    type->SetDerivation(derivation);
    type->SetBaseTypeRef(baseTypeName);
    // With cmNoContent the content model is left alone, whereas AppendComplexType passes on
    // whatever kind it is given.
    if (contentModel != cmNoContent)
        type->SetContentModel(contentModel);
    return type;
}

Ref<IXMLComplexTypeDef> TXMLComplexTypeDefs::FindComplexType(const WideString& name)
{
    return Query<IXMLComplexTypeDef>(FindSchemaItem(name));
}

namespace {

// Inserting or removing an attribute or element directly below a complex type makes its flat
// list stale.
TXMLComplexTypeDef* ComplexTypeHost(TXMLNode* collection, TNodeListOperation operation, bool before)
{
    // Only the report that comes before an insertion or removal counts; the one after it, and
    // other operations, give null, as does a host that is no complex type.
    if (!before || (operation != nloInsert && operation != nloRemove))
        return nullptr;
    return CachedDynamicCast<TXMLComplexTypeDef>(collection->HostNode());
}

} // namespace

void TXMLAttributeDefs::AfterCreate()
{
    // Reports from the host are asked for only if it is a complex type, the same condition under
    // which ComplexTypeHost finds a flat list to drop.
    TXMLSchemaItems::AfterCreate();
    // The host's flat list goes before its children change.
    HearHostChildReports(CachedDynamicCast<TXMLComplexTypeDef>(HostNode()) != nullptr);
}

void TXMLAttributeDefs::HostChildListChanged(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    // Reports about the host's children arrive here and changes to the collection's own list
    // arrive in ChildListChanged; both have to drop the flat list, or one kind of change would
    // leave it stale.
    MaintainItemList(operation, node, before, indexOrName);
    DropFlatListOfHost(operation, before);
}

void TXMLAttributeDefs::ChildListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    TXMLSchemaItems::ChildListChanged(list, operation, node, before, indexOrName);
    DropFlatListOfHost(operation, before);
}

void TXMLAttributeDefs::DropFlatListOfHost(TNodeListOperation operation, bool before)
{
    if (auto* type = ComplexTypeHost(this, operation, before))
        type->DropFlatAttributeList();
}

Ref<IXMLAttributeDecl> TXMLAttributeDefs::AppendAttributeRef(const WideString& referenceName)
{
    auto attribute = TypedInsert<IXMLAttributeDecl>(-1);
    attribute->SetRefTargetName(referenceName);
    return attribute;
}

Ref<IXMLAttributeDecl> TXMLAttributeDefs::AppendAttributeDef(const WideString& name, const WideString& typeName)
{
    auto attribute = TypedInsert<IXMLAttributeDecl>(-1);
    attribute->SetItemName(name);
    // The type name is set even when it is empty, unlike in AppendElementDef.
    attribute->SetTypeName(typeName);
    return attribute;
}

Ref<IXMLAttributeDecl> TXMLAttributeDefs::AppendAttributeWithLocalType(const WideString& name, bool localType, const WideString& typeName)
{
    auto attribute = TypedInsert<IXMLAttributeDecl>(-1);
    attribute->SetItemName(name);
    // With "size" and "xs:int", a local type gives the attribute a simpleType child based on
    // xs:int; otherwise the attribute just names xs:int as its type. The child is appended first
    // so that DataType has it to answer with.
    if (localType) {
        attribute->AppendElement(u"simpleType", -1);
        attribute->DataType()->SetBaseTypeRef(typeName);
    } else {
        attribute->SetTypeName(typeName);
    }
    return attribute;
}

Ref<IXMLAttributeDecl> TXMLAttributeDefs::FindAttributeDef(const WideString& name)
{
    return Query<IXMLAttributeDecl>(FindSchemaItem(name));
}

void TXMLElementDefs::AfterCreate()
{
    TXMLSchemaItems::AfterCreate();
    // The host's flat list goes before its children change.
    HearHostChildReports(CachedDynamicCast<TXMLComplexTypeDef>(HostNode()) != nullptr);
}

void TXMLElementDefs::HostChildListChanged(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    // Works as in TXMLAttributeDefs, but for the flat element list; the attribute list of the same
    // type stays untouched.
    MaintainItemList(operation, node, before, indexOrName);
    DropFlatListOfHost(operation, before);
}

void TXMLElementDefs::ChildListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    TXMLSchemaItems::ChildListChanged(list, operation, node, before, indexOrName);
    DropFlatListOfHost(operation, before);
}

void TXMLElementDefs::DropFlatListOfHost(TNodeListOperation operation, bool before)
{
    if (auto* type = ComplexTypeHost(this, operation, before))
        type->DropFlatElementList();
}

Ref<IXMLElementDef> TXMLElementDefs::AppendElementRef(const WideString& referenceName)
{
    auto element = TypedInsert<IXMLElementDef>(-1);
    element->SetRefTargetName(referenceName);
    return element;
}

Ref<IXMLElementDef> TXMLElementDefs::AppendElementDef(const WideString& name, const WideString& typeName)
{
    auto element = TypedInsert<IXMLElementDef>(-1);
    element->SetItemName(name);
    // An empty type name leaves the element without a type reference.
    if (!typeName.empty())
        element->SetTypeName(typeName);
    return element;
}

Ref<IXMLElementDef> TXMLElementDefs::AppendElementWithLocalType(const WideString& name, bool complexType, const WideString& baseTypeName)
{
    auto element = TypedInsert<IXMLElementDef>(-1);
    element->SetItemName(name);
    // The type's child element has to exist before DataType is used. A complex type starts with a
    // sequence as its content model, while a simple type needs none.
    if (complexType) {
        element->AppendElement(u"complexType", -1);
        Query<IXMLComplexTypeDef>(element->DataType())->SetContentModel(cmSequenceGroup);
    } else {
        element->AppendElement(u"simpleType", -1);
    }
    // An empty name leaves the new local type without a base.
    if (!baseTypeName.empty())
        element->DataType()->SetBaseTypeRef(baseTypeName);
    return element;
}

Ref<IXMLElementDef> TXMLElementDefs::FindElementDef(const WideString& name)
{
    return Query<IXMLElementDef>(FindSchemaItem(name));
}

Ref<IXMLElementCompositor> TXMLElementCompositors::AppendCompositor(TCompositorKind kind)
{
    // The kind is used as an index, so the order of the tags must follow the values of
    // TCompositorKind: 0 is all, 1 is choice, 2 is sequence. A new kind needs its tag here.
    static constexpr const char16_t* CompositorTags[] = { u"all", u"choice", u"sequence" };
    RequireParent();
    return Query<IXMLElementCompositor>(AppendElement(CompositorTags[kind], -1));
}

Ref<IXMLElementGroup> TXMLElementGroups::AppendElementGroup(const WideString& name)
{
    auto group = TypedInsert<IXMLElementGroup>(-1);
    // Directly on the schema a group is a definition and takes the name as its own; anywhere else
    // it is a reference, and the name says which group is meant.
    if (CachedDynamicCast<TXMLSchemaDef>(HostNode()))
        group->SetItemName(name);
    else
        group->SetRefTargetName(name);
    return group;
}

Ref<IInterface> TXMLAppInfoCollection::AppInfoOfKind(const InterfaceId& interfaceId, const NodeClass* nodeClass)
{
    auto items = ItemList();
    int count = items->Count();
    for (int i = 0; i < count; ++i) {
        auto item = items->At(i);
        // The first item that supports the interface wins, and nothing is created then.
        if (interfaceId.IsSupportedBy(item.get()))
            return Ref<IInterface>(item.get());
    }
    // Without a node class this is a pure lookup; with one, a missing item is created.
    if (!nodeClass)
        return nullptr;
    // The new element takes the collection's own prefix and namespace, so with the prefix xs it
    // becomes xs:appinfo. The result is a plain IInterface on both ways out, and the caller has to
    // query it for the interface it wants.
    auto created = AppendTypedElement(JoinQualifiedName(NamePrefix(), u"appinfo"), NamespaceName(), nodeClass, -1);
    return Ref<IInterface>(Query<IXMLAppInfoItem>(created).get());
}

Ref<IXMLEnumerationItem> TXMLEnumerationCollection::AppendEnumeration(const WideString& value)
{
    // Existing values are not compared, so appending the same value twice gives two items.
    auto item = TypedInsert<IXMLEnumerationItem>(-1);
    item->SetEnumValue(value);
    return item;
}

} // namespace xsdmill
