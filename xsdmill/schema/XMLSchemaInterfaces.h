#pragma once

// The interfaces of the XML Schema object model: the schema document and definition, the
// schema nodes and items, types, facets, content models, elements, attributes, groups, their
// collections and the flat lists. Operations are declared in their slot order, each interface's
// after those of the interface it extends.

#include "xsdmill/base/InterfaceId.h"
#include "xsdmill/base/Ref.h"
#include "xsdmill/base/Text.h"
#include "xsdmill/base/Variant.h"
#include "xsdmill/xml/XMLInterfaces.h"

namespace xsdmill {

class IXMLAnnotation;
class IXMLAnnotationItems;
class IXMLAppInfoCollection;
class IXMLAppInfoItem;
class IXMLAttrGroup;
class IXMLAttributeDecl;
class IXMLAttributeDefList;
class IXMLAttributeDefs;
class IXMLAttributeGroups;
class IXMLComplexContent;
class IXMLComplexTypeDef;
class IXMLComplexTypeDefs;
class IXMLDerivationNode;
class IXMLDocumentationCollection;
class IXMLDocumentationItem;
class IXMLElementCompositor;
class IXMLElementCompositors;
class IXMLElementDef;
class IXMLElementDefList;
class IXMLElementDefs;
class IXMLElementGroup;
class IXMLElementGroups;
class IXMLEnumerationCollection;
class IXMLEnumerationItem;
class IXMLImportReference;
class IXMLIncludeReference;
class IXMLRestrictionNode;
class IXMLSchemaDef;
class IXMLSchemaDocument;
class IXMLSchemaImports;
class IXMLSchemaIncludes;
class IXMLSchemaItem;
class IXMLSchemaItems;
class IXMLSchemaReference;
class IXMLSimpleType;
class IXMLSimpleTypeDefs;
class IXMLTypeDef;

// The element content of a complex type. The first three match the compositor kinds.
enum TContentModelKind : int {
    cmAllGroup = 0,
    cmChoiceGroup = 1,
    cmSequenceGroup = 2,
    cmGroupRef = 3,
    cmNoContent = 4,
};

// How a complex type derives from its base type, and so which wrapper and method elements
// hold its content.
enum TDerivationKind : int {
    dkNone = 0,
    dkComplexExtension = 1,
    dkComplexRestriction = 2,
    dkSimpleExtension = 3,
    dkSimpleRestriction = 4,
};

enum TCompositorKind : int {
    ckAll = 0,
    ckChoice = 1,
    ckSequence = 2,
};

enum TFormKind : int {
    fkQualified = 0,
    fkUnqualified = 1,
};

// ---------------------------------------------------------------------------------------------
// The schema document and the schema definition

// It extends IXMLDocument plainly, not virtually, as TXMLDocument implements it: the schema
// document then holds IXMLDocument twice, and one override serves both (see TXMLSchemaDoc).
class IXMLSchemaDocument : public IXMLDocument {
public:
    // The root element as a schema definition; "Interface not supported" when it is none.
    virtual Ref<IXMLSchemaDef> SchemaDefinition() = 0;
    // The last load went through an importer of the translator registry.
    virtual bool ImportedOnLoad() = 0;
};

class IXMLSchemaDef : public virtual IXMLNode {
public:
    virtual Ref<IXMLAnnotationItems> AnnotationItems() = 0;
    virtual Ref<IXMLAttributeDefs> AttributeDefs() = 0;
    virtual TFormKind AttributeFormDefault() = 0;
    virtual Ref<IXMLAttributeGroups> AttributeGroups() = 0;
    // The built-in simple types, made on first use and created by name on demand.
    virtual Ref<IXMLSimpleTypeDefs> BuiltInTypeDefs() = 0;
    virtual Ref<IXMLComplexTypeDefs> ComplexTypeDefs() = 0;
    virtual Ref<IXMLElementDefs> ElementDefs() = 0;
    virtual TFormKind ElementFormDefault() = 0;
    virtual Ref<IXMLElementGroups> ElementGroups() = 0;
    // "Interface not supported" when the owning document is a plain XML document.
    virtual Ref<IXMLSchemaDocument> SchemaDocument() = 0;
    virtual Ref<IXMLSchemaImports> SchemaImports() = 0;
    virtual Ref<IXMLSchemaIncludes> SchemaIncludes() = 0;
    virtual Ref<IXMLSimpleTypeDefs> SimpleTypeDefs() = 0;
    virtual bool StrictTypeNames() = 0;
    // The "targetNamespace" attribute; Null when absent (with the document's default options).
    virtual Variant TargetNamespace() = 0;
    virtual WideString TargetPrefix() = 0;
    virtual WideString SchemaVersion() = 0;
    virtual void SetAttributeFormDefault(TFormKind form) = 0;
    virtual void SetElementFormDefault(TFormKind form) = 0;
    virtual void SetStrictTypeNames(bool strict) = 0;
    virtual void SetSchemaVersion(const WideString& version) = 0;
    // The prefixed form a reference to the type must carry: a built-in name gets the schema's
    // own prefix, any other bare name the target prefix.
    virtual WideString QualifyTypeName(const WideString& typeName) = 0;
    virtual void RegisterAppInfoNamespace(const WideString& namespaceURI, const WideString& prefix, const NodeClass* nodeClass) = 0;
    // Writes "targetNamespace", remembers the prefix and declares it for the URI.
    virtual void AssignTargetNamespace(const WideString& namespaceURI, const WideString& prefix) = 0;
};

// ---------------------------------------------------------------------------------------------
// Schema nodes, items, references, annotations

class IXMLSchemaNode : public virtual IXMLNode {
public:
    // The nearest schema definition among this node and its ancestors, or empty.
    virtual Ref<IXMLSchemaDef> OwningSchemaDef() = 0;
};

class IXMLAnnotatedItem : public virtual IXMLSchemaNode {
public:
    // Both create the annotation when the item has none.
    virtual Ref<IXMLAppInfoCollection> AppInfoItems() = 0;
    virtual Ref<IXMLDocumentationCollection> DocumentationItems() = 0;
    // Never creates.
    virtual bool IsAnnotated() = 0;
    // Removes the annotation the item looked up before (only when it is empty, with the flag).
    virtual void DropAnnotation(bool onlyIfEmpty) = 0;
};

class IXMLSchemaItem : public virtual IXMLAnnotatedItem {
public:
    // The referenced item's name when "ref" resolves, else "name", else the "ref" text.
    virtual WideString ItemName() = 0;
    virtual void SetItemName(const WideString& name) = 0;
    // A direct child of the "schema" element.
    virtual bool IsTopLevel() = 0;
    virtual WideString UnqualifiedName() = 0;
};

class IXMLSchemaRefItem : public virtual IXMLSchemaItem {
public:
    virtual WideString RefTargetName() = 0;
    // A bare name is qualified with the target prefix of the schema.
    virtual void SetRefTargetName(const WideString& name) = 0;
    // The collection a "ref" of this item is looked up in; empty for top-level items.
    virtual Ref<IXMLSchemaItems> ReferenceScope() = 0;
};

// An import or include entry: it names another schema file, loaded on first use.
class IXMLSchemaReference : public virtual IXMLAnnotatedItem {
public:
    virtual WideString LinkLocation() = 0;
    virtual Ref<IXMLSchemaDef> LinkedSchema() = 0;
    // Does not reload a schema already linked.
    virtual void SetLinkLocation(const WideString& location) = 0;
};

class IXMLImportReference : public virtual IXMLSchemaReference {
};

class IXMLIncludeReference : public virtual IXMLSchemaReference {
};

class IXMLNotation : public virtual IXMLSchemaItem {
public:
    virtual void SetPublicIdentifier(const Variant& identifier) = 0;
    virtual void SetSystemIdentifier(const Variant& identifier) = 0;
    virtual Variant PublicIdentifier() = 0;
    virtual Variant SystemIdentifier() = 0;
};

class IXMLAnnotation : public virtual IXMLSchemaNode {
public:
    virtual Ref<IXMLAppInfoCollection> AppInfoItems() = 0;
    virtual Ref<IXMLDocumentationCollection> DocumentationItems() = 0;
    virtual bool ContainsAppInfo() = 0;
    virtual bool ContainsDocumentation() = 0;
};

class IXMLDocumentationItem : public virtual IXMLSchemaNode {
public:
    virtual Variant SourceUri() = 0;
    virtual void SetSourceUri(const Variant& uri) = 0;
};

class IXMLAppInfoItem : public virtual IXMLSchemaNode {
public:
    virtual Variant SourceUri() = 0;
    virtual void SetSourceUri(const Variant& uri) = 0;
};

// ---------------------------------------------------------------------------------------------
// Types and facets

class IXMLTypeDef : public virtual IXMLSchemaItem {
public:
    virtual Ref<IXMLTypeDef> BaseTypeDef() = 0;
    // The base type definition's name, or empty text.
    virtual WideString BaseTypeRef() = 0;
    virtual Variant BoundedFacet() = 0;
    virtual Variant CardinalityFacet() = 0;
    // Read-only, and empty, on a type that cannot carry facets.
    virtual Ref<IXMLEnumerationCollection> EnumerationItems() = 0;
    virtual Variant FractionalDigitsFacet() = 0;
    virtual Variant LengthFacet() = 0;
    virtual Variant MaxExclusiveFacet() = 0;
    virtual Variant MaxInclusiveFacet() = 0;
    virtual Variant MaxLengthFacet() = 0;
    virtual Variant MinExclusiveFacet() = 0;
    virtual Variant MinInclusiveFacet() = 0;
    virtual Variant MinLengthFacet() = 0;
    virtual Variant NumericFacet() = 0;
    virtual Variant OrderedFacet() = 0;
    virtual Variant PatternFacet() = 0;
    virtual Variant TotalDigitsFacet() = 0;
    virtual Variant WhiteSpaceFacet() = 0;
    virtual void SetBaseTypeRef(const WideString& typeName) = 0;
    virtual void SetBoundedFacet(const Variant& value) = 0;
    virtual void SetCardinalityFacet(const Variant& value) = 0;
    virtual void SetFractionalDigitsFacet(const Variant& value) = 0;
    virtual void SetLengthFacet(const Variant& value) = 0;
    virtual void SetMaxExclusiveFacet(const Variant& value) = 0;
    virtual void SetMaxInclusiveFacet(const Variant& value) = 0;
    virtual void SetMaxLengthFacet(const Variant& value) = 0;
    virtual void SetMinExclusiveFacet(const Variant& value) = 0;
    virtual void SetMinInclusiveFacet(const Variant& value) = 0;
    virtual void SetMinLengthFacet(const Variant& value) = 0;
    virtual void SetNumericFacet(const Variant& value) = 0;
    virtual void SetOrderedFacet(const Variant& value) = 0;
    virtual void SetPatternFacet(const Variant& value) = 0;
    virtual void SetTotalDigitsFacet(const Variant& value) = 0;
    virtual void SetWhiteSpaceFacet(const Variant& value) = 0;
    virtual bool IsLocalType() = 0;
    virtual bool IsComplexDef() = 0;
};

class IXMLSimpleType : public virtual IXMLTypeDef {
public:
    virtual Ref<IXMLRestrictionNode> RestrictionNode() = 0;
    // One of the built-in types.
    virtual bool IsPredefined() = 0;
};

class IXMLRestrictionNode : public virtual IXMLSchemaNode {
public:
    virtual WideString RestrictionBase() = 0;
    virtual void SetRestrictionBase(const WideString& typeName) = 0;
};

class IXMLEnumerationItem : public virtual IXMLSchemaNode {
public:
    virtual Variant EnumValue() = 0;
    virtual void SetEnumValue(const Variant& value) = 0;
};

// ---------------------------------------------------------------------------------------------
// Complex types and content models

class IXMLComplexTypeDef : public virtual IXMLTypeDef {
public:
    virtual bool IsAbstractType() = 0;
    virtual Ref<IXMLAttributeDefList> FlatAttributeDefs() = 0;
    virtual Ref<IXMLAttributeDefs> AttributeDefItems() = 0;
    virtual Ref<IXMLAttributeGroups> AttributeGroupItems() = 0;
    virtual Ref<IXMLDerivationNode> DerivationNode() = 0;
    virtual Ref<IXMLElementCompositor> ModelCompositor() = 0;
    virtual Ref<IXMLElementCompositors> CompositorItems() = 0;
    virtual TContentModelKind ContentModel() = 0;
    virtual TDerivationKind Derivation() = 0;
    virtual Ref<IXMLElementDefList> FlatElementDefs() = 0;
    virtual Ref<IXMLElementDefs> ElementDefItems() = 0;
    virtual Ref<IXMLElementGroups> ElementGroupItems() = 0;
    virtual Ref<IXMLElementGroup> GroupRef() = 0;
    virtual void SetAbstractType(bool isAbstract) = 0;
    virtual void SetContentModel(TContentModelKind contentModel) = 0;
    virtual void SetDerivation(TDerivationKind derivation) = 0;
};

// The content holder of a complex type: its extension or restriction element, or a view of
// the complexType element itself.
class IXMLComplexContent : public virtual IXMLSchemaNode {
public:
    virtual Ref<IXMLAttributeDefs> AttributeDefItems() = 0;
    virtual Ref<IXMLAttributeGroups> AttributeGroupItems() = 0;
    virtual Ref<IXMLElementCompositor> ModelCompositor() = 0;
    virtual Ref<IXMLElementCompositors> CompositorItems() = 0;
    virtual TContentModelKind ContentModel() = 0;
    virtual Ref<IXMLElementDefs> ElementDefItems() = 0;
    virtual Ref<IXMLElementGroups> ElementGroupItems() = 0;
    virtual Ref<IXMLElementGroup> GroupRef() = 0;
    virtual void SetContentModel(TContentModelKind contentModel) = 0;
};

// A "complexContent" or "simpleContent" wrapper.
class IXMLDerivationNode : public virtual IXMLSchemaNode {
public:
    virtual Variant MixedFlag() = 0;
    virtual void SetMixedFlag(const Variant& mixed) = 0;
};

// ---------------------------------------------------------------------------------------------
// Elements, attributes, compositors and groups

class IXMLTypedSchemaItem : public virtual IXMLSchemaRefItem {
public:
    // The named, local or referenced item's type; the built-in string type when untyped.
    virtual Ref<IXMLTypeDef> DataType() = 0;
    virtual WideString TypeName() = 0;
    virtual void SetDataType(IXMLTypeDef* type) = 0;
    virtual void SetTypeName(const WideString& typeName) = 0;
};

class IXMLAttributeDecl : public virtual IXMLTypedSchemaItem {
public:
    virtual Ref<IXMLAttributeDecl> RefTarget() = 0;
    virtual Variant Usage() = 0;
    virtual Variant DefaultValue() = 0;
    virtual Variant FixedValue() = 0;
    virtual void SetRefTarget(IXMLAttributeDecl* target) = 0;
    virtual void SetUsage(const Variant& use) = 0;
    virtual void SetDefaultValue(const Variant& value) = 0;
    virtual void SetFixedValue(const Variant& value) = 0;
};

class IXMLElementDef : public virtual IXMLTypedSchemaItem {
public:
    virtual Ref<IXMLAttributeDefList> FlatAttributeDefs() = 0;
    virtual Ref<IXMLElementDefList> FlatElementDefs() = 0;
    // Both read as the text "1" when the attribute is absent.
    virtual Variant MaxOccurrence() = 0;
    virtual Variant MinOccurrence() = 0;
    virtual Ref<IXMLElementDef> RefTarget() = 0;
    virtual void SetMaxOccurrence(const Variant& occurrence) = 0;
    virtual void SetMinOccurrence(const Variant& occurrence) = 0;
    virtual void SetRefTarget(IXMLElementDef* target) = 0;
    virtual bool OccursMoreThanOnce() = 0;
};

class IXMLElementCompositor : public virtual IXMLAnnotatedItem {
public:
    // The nested "sequence" compositors.
    virtual Ref<IXMLElementCompositors> CompositorItems() = 0;
    virtual TCompositorKind CompositorKind() = 0;
    virtual Ref<IXMLElementDefs> ElementDefItems() = 0;
    virtual Ref<IXMLElementGroups> ElementGroupItems() = 0;
    virtual Variant MaxOccurrence() = 0;
    virtual Variant MinOccurrence() = 0;
    virtual void SetMaxOccurrence(const Variant& occurrence) = 0;
    virtual void SetMinOccurrence(const Variant& occurrence) = 0;
};

class IXMLAttrGroup : public virtual IXMLSchemaRefItem {
public:
    // A reference answers the referenced group's collections.
    virtual Ref<IXMLAttributeDefs> AttributeDefItems() = 0;
    virtual Ref<IXMLAttributeGroups> AttributeGroupItems() = 0;
    virtual Ref<IXMLAttrGroup> RefTarget() = 0;
    virtual void SetRefTarget(IXMLAttrGroup* target) = 0;
};

class IXMLElementGroup : public virtual IXMLSchemaRefItem {
public:
    // This group's compositor, or for a reference the referenced group's.
    virtual Ref<IXMLElementCompositor> ModelCompositor() = 0;
    // The three answer empty when there is no model compositor.
    virtual Ref<IXMLElementCompositors> CompositorItems() = 0;
    virtual Ref<IXMLElementDefs> ElementDefItems() = 0;
    virtual Ref<IXMLElementGroups> ElementGroupItems() = 0;
    virtual Ref<IXMLElementGroup> RefTarget() = 0;
    virtual void SetRefTarget(IXMLElementGroup* target) = 0;
};

// ---------------------------------------------------------------------------------------------
// Collections. A typed read fails with the list error outside 0 .. ItemCount - 1; a typed
// insert creates an item at a position of the host's child list (-1 appends).
//
// The interfaces right above IXMLNodeCollection extend it plainly, not virtually, as
// TXMLNodeCollection implements it; see TXMLSchemaDoc for why.

class IXMLSchemaDocRefs : public IXMLNodeCollection {
public:
    virtual Ref<IXMLSchemaReference> DocRefAt(int index) = 0;
};

class IXMLSchemaImports : public virtual IXMLSchemaDocRefs {
public:
    virtual Ref<IXMLImportReference> ImportAt(int index) = 0;
    virtual Ref<IXMLImportReference> AppendImport(const WideString& location) = 0;
    virtual Ref<IXMLImportReference> InsertImportAt(int index) = 0;
};

class IXMLSchemaIncludes : public virtual IXMLSchemaDocRefs {
public:
    virtual Ref<IXMLIncludeReference> IncludeAt(int index) = 0;
    virtual Ref<IXMLIncludeReference> AppendInclude(const WideString& location) = 0;
    virtual Ref<IXMLIncludeReference> InsertIncludeAt(int index) = 0;
};

class IXMLSchemaItems : public IXMLNodeCollection {
public:
    virtual Ref<IXMLSchemaItem> SchemaItemAt(int index) = 0;
    // By name here, then, for the schema's own collections, in the imported, included and
    // sibling schemas whose target namespace the name's prefix stands for.
    virtual Ref<IXMLSchemaItem> FindSchemaItem(const WideString& name) = 0;
    // By name in this collection only; -1 when absent.
    virtual int IndexOfSchemaItem(const WideString& name) = 0;
};

class IXMLSimpleTypeDefs : public virtual IXMLSchemaItems {
public:
    virtual Ref<IXMLSimpleType> SimpleTypeAt(int index) = 0;
    virtual Ref<IXMLSimpleType> AppendSimpleType(const WideString& name, const WideString& baseTypeName) = 0;
    // Falls back to the built-in types.
    virtual Ref<IXMLSimpleType> FindSimpleType(const WideString& name) = 0;
    virtual Ref<IXMLSimpleType> InsertSimpleTypeAt(int index) = 0;
};

class IXMLComplexTypeDefs : public virtual IXMLSchemaItems {
public:
    virtual Ref<IXMLComplexTypeDef> ComplexTypeAt(int index) = 0;
    virtual Ref<IXMLComplexTypeDef> AppendComplexType(const WideString& name, TContentModelKind contentModel) = 0;
    virtual Ref<IXMLComplexTypeDef> AppendDerivedComplexType(const WideString& name, const WideString& baseTypeName, TDerivationKind derivation, TContentModelKind contentModel) = 0;
    virtual Ref<IXMLComplexTypeDef> FindComplexType(const WideString& name) = 0;
    virtual Ref<IXMLComplexTypeDef> InsertComplexTypeAt(int index) = 0;
};

class IXMLAttributeDefs : public virtual IXMLSchemaItems {
public:
    virtual Ref<IXMLAttributeDecl> AttributeDefAt(int index) = 0;
    virtual Ref<IXMLAttributeDecl> AppendAttributeRef(const WideString& referenceName) = 0;
    virtual Ref<IXMLAttributeDecl> AppendAttributeDef(const WideString& name, const WideString& typeName) = 0;
    virtual Ref<IXMLAttributeDecl> AppendAttributeWithLocalType(const WideString& name, bool localType, const WideString& typeName) = 0;
    virtual Ref<IXMLAttributeDecl> FindAttributeDef(const WideString& name) = 0;
    virtual Ref<IXMLAttributeDecl> InsertAttributeDefAt(int index) = 0;
};

class IXMLElementDefs : public virtual IXMLSchemaItems {
public:
    virtual Ref<IXMLElementDef> ElementDefAt(int index) = 0;
    virtual Ref<IXMLElementDef> AppendElementRef(const WideString& referenceName) = 0;
    // An empty type name writes no "type".
    virtual Ref<IXMLElementDef> AppendElementDef(const WideString& name, const WideString& typeName) = 0;
    virtual Ref<IXMLElementDef> AppendElementWithLocalType(const WideString& name, bool complexType, const WideString& baseTypeName) = 0;
    virtual Ref<IXMLElementDef> FindElementDef(const WideString& name) = 0;
    virtual Ref<IXMLElementDef> InsertElementDefAt(int index) = 0;
};

class IXMLElementCompositors : public virtual IXMLSchemaItems {
public:
    virtual Ref<IXMLElementCompositor> CompositorAt(int index) = 0;
    virtual Ref<IXMLElementCompositor> AppendCompositor(TCompositorKind kind) = 0;
    // Always a "sequence".
    virtual Ref<IXMLElementCompositor> InsertCompositorAt(int index) = 0;
};

class IXMLAttributeGroups : public virtual IXMLSchemaItems {
public:
    virtual Ref<IXMLAttrGroup> AttributeGroupAt(int index) = 0;
    virtual Ref<IXMLAttrGroup> AppendAttributeGroup() = 0;
    virtual Ref<IXMLAttrGroup> FindAttributeGroup(const WideString& name) = 0;
    virtual Ref<IXMLAttrGroup> InsertAttributeGroupAt(int index) = 0;
};

class IXMLElementGroups : public virtual IXMLSchemaItems {
public:
    virtual Ref<IXMLElementGroup> ElementGroupAt(int index) = 0;
    // Named on the schema element, a reference anywhere else.
    virtual Ref<IXMLElementGroup> AppendElementGroup(const WideString& name) = 0;
    virtual Ref<IXMLElementGroup> FindElementGroup(const WideString& name) = 0;
    virtual Ref<IXMLElementGroup> InsertElementGroupAt(int index) = 0;
};

// No class implements it; notations are reached as child nodes.
class IXMLNotationDefs : public virtual IXMLSchemaItems {
};

class IXMLAnnotationItems : public IXMLNodeCollection {
public:
    virtual Ref<IXMLAnnotation> AppendAnnotation() = 0;
    virtual Ref<IXMLAnnotation> AnnotationAt(int index) = 0;
    virtual Ref<IXMLAnnotation> InsertAnnotationAt(int index) = 0;
};

class IXMLAppInfoCollection : public IXMLNodeCollection {
public:
    virtual Ref<IXMLAppInfoItem> AppendAppInfo() = 0;
    // The first item that supports the interface; when there is none and a class is given, a
    // new appinfo element of that class.
    virtual Ref<IInterface> AppInfoOfKind(const InterfaceId& interfaceId, const NodeClass* nodeClass) = 0;
    virtual Ref<IXMLAppInfoItem> AppInfoAt(int index) = 0;
    virtual Ref<IXMLAppInfoItem> InsertAppInfoAt(int index) = 0;
};

class IXMLDocumentationCollection : public IXMLNodeCollection {
public:
    virtual Ref<IXMLDocumentationItem> AppendDocumentation() = 0;
    virtual Ref<IXMLDocumentationItem> DocumentationAt(int index) = 0;
    virtual Ref<IXMLDocumentationItem> InsertDocumentationAt(int index) = 0;
};

class IXMLEnumerationCollection : public IXMLNodeCollection {
public:
    virtual Ref<IXMLEnumerationItem> AppendEnumeration(const WideString& value) = 0;
    virtual Ref<IXMLEnumerationItem> EnumerationAt(int index) = 0;
    virtual Ref<IXMLEnumerationItem> InsertEnumerationAt(int index) = 0;
};

// ---------------------------------------------------------------------------------------------
// Flat lists: ordered lists of counted references to definitions that live elsewhere in the
// tree. They do not follow later changes of the tree.

class IXMLInterfaceList : public virtual IInterface {
public:
    virtual int Count() = 0;
    // Both fail with the list error outside 0 .. Count - 1.
    virtual Ref<IInterface> Item(int index) = 0;
    virtual void SetItem(int index, IInterface* item) = 0;
    virtual int Add(IInterface* item) = 0;
    virtual void Insert(int index, IInterface* item) = 0;
    virtual void Delete(int index) = 0;
    // The former index, or -1.
    virtual int Remove(IInterface* item) = 0;
    virtual int IndexOf(IInterface* item) = 0;
    virtual Ref<IInterface> First() = 0;
    virtual Ref<IInterface> Last() = 0;
    virtual void Exchange(int index1, int index2) = 0;
    virtual void Clear() = 0;
};

class IXMLElementDefList : public virtual IXMLInterfaceList {
public:
    virtual Ref<IXMLElementDef> ElementDefAt(int index) = 0;
};

class IXMLAttributeDefList : public virtual IXMLInterfaceList {
public:
    virtual Ref<IXMLAttributeDecl> AttributeDefAt(int index) = 0;
};

} // namespace xsdmill
