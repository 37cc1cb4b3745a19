/*
 * Fixes the contracts through which documents, nodes and lists call one another and are held by
 * counted references. A document leads to its top-level list, a list to nodes, and a node to its
 * attribute and child lists; UnderlyingDocument and UnderlyingNode step down to the DOM. Node
 * classes travel as values: a table maps a tag and namespace to a NodeClass, whose factory
 * receives a NodeCreation. Operations meant for the implementing classes stand apart in the
 * Internals interfaces. Inheriting IInterface virtually gives an object that implements several of
 * these interfaces a single IInterface part.
 */
#pragma once

// The interfaces of the document layer: node lists, nodes, node collections and documents,
// with the kinds, changes, options and class descriptors they pass. Operations are declared
// in their slot order.

#include "xsdmill/base/ClassRef.h"
#include "xsdmill/base/InterfaceId.h"
#include "xsdmill/base/Ref.h"
#include "xsdmill/base/Stream.h"
#include "xsdmill/base/Text.h"
#include "xsdmill/base/Variant.h"
#include "xsdmill/xml/OptionSet.h"
#include "xsdmill/xml/idom/DOMInterfaces.h"

#include <functional>
#include <span>
#include <vector>

namespace xsdmill {

// The interfaces refer to each other in a circle, by pointer, reference or Ref, so declaring the
// names is enough and their headers are not needed here.
class IXMLDocument;
class IXMLNode;
class IXMLNodeCollection;
class TXMLDocument;
class TXMLNode;
class TXMLNodeCollection;
class XMLLines;

// The DOM node type codes, with the display names of NodeKindName.
enum class TNodeKind : int {
    Element = 1,
    Attribute = 2,
    Text = 3,
    CDATASection = 4,
    EntityRef = 5,
    // A DOM can contain this kind, as well as Document, DocumentType and Notation, but
    // TXMLDocument::NewNode refuses to make any of the four.
    Entity = 6,
    ProcessingInstr = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
};

const char16_t* NodeKindName(TNodeKind kind);

// TXMLDocument::NodeChanged hands these to the change handlers; its count of changes goes up
// whatever the kind.
enum TNodeChange : int {
    ncValueWritten = 0,
    ncChildInserted = 1,
    ncChildDeleted = 2,
    ncAttributeWritten = 3,
    ncAttributeDeleted = 4,
};

enum TNodeListOperation : int {
    nloInsert = 0,
    nloRemove = 1,
    nloCreate = 2,
};

enum TXMLDocOption : unsigned {
    // A new TXMLDocument starts with this option, doAttrNull, doAutoPrefix and doNamespaceDecl
    // set; doNodeAutoIndent and doAutoSave have to be asked for.
    doNodeAutoCreate,
    doNodeAutoIndent,
    doAttrNull,
    doAutoPrefix,
    doNamespaceDecl,
    // Acts when a modified document closes, and only if it was loaded from lines or a file.
    doAutoSave,
};
using TXMLDocOptions = OptionSet<TXMLDocOption>;

// TXMLDocument passes these to the DOM while opening or reloading, so a change made on an open
// document waits for the next load. Setting any of them makes opening fail with a DOM that does
// not offer parse options.
enum TParseOption : unsigned {
    poResolveExternals,
    poValidateOnParse,
    poPreserveWhiteSpace,
    poAsyncLoad,
};
using TParseOptions = OptionSet<TParseOption>;

// What a node class's factory is given. A hosted node is made from its host alone; every other
// node from its DOM node, its parent (or none) and its document (or none).
struct NodeCreation;
// A node class passed as a value: its name, the class it derives from and its factory.
using NodeClass = ClassRef<TXMLNode, const NodeCreation&>;

// Carries plain pointers and owns nothing, so the caller must keep the objects alive until the
// factory is done; TXMLDocument::NewNode holds its new DOM node in a Ref for that reason. Fields
// left null mean that there is no such object.
struct NodeCreation {
    IDOMNode* domNode { nullptr };
    TXMLNode* parent { nullptr };
    TXMLDocument* document { nullptr };
    TXMLNode* host { nullptr };
    const NodeClass* nodeClass { nullptr };
};

struct ChildClassEntry {
    // The tag and the namespace together are the key, so one tag may have different classes in
    // different namespaces.
    WideString tag;
    WideString namespaceURI;
    // The descriptor is not owned and must outlive the table; the two strings are the entry's own.
    const NodeClass* nodeClass;
};
using NodeClassTable = std::vector<ChildClassEntry>;
// Registers the class for the tag in the namespace, replacing what was registered for them;
// a null class removes the entry.
void SetChildClass(NodeClassTable& table, const WideString& tag, const WideString& namespaceURI, const NodeClass* nodeClass);

// A child class that every node of a class registers, for a tag in the node's own namespace.
// A class keeps its list once, as a static table, instead of each node keeping a copy of it.
struct ClassChildClass {
    // A plain pointer, like the class below, so a table of these needs no construction or copying.
    // ClassChildClasses is a view of such a table, which must therefore live as long as the view
    // is used, as a static one does.
    const char16_t* tag;
    const NodeClass* nodeClass;
};
using ClassChildClasses = std::span<const ClassChildClass>;

class IXMLNodeList : public virtual IInterface {
public:
    // Indexes run from 0 to Count() - 1; TXMLDocument::RootElement walks them downwards.
    virtual int Count() = 0;
    // An integer or boolean is an index; anything else a name, looked up and, when the
    // document allows it, created.
    virtual Ref<IXMLNode> Entry(const Variant& indexOrName) = 0;
    virtual int BatchDepth() = 0;
    virtual int Append(IXMLNode* node) = 0;
    virtual void BeginBatch() = 0;
    virtual void RemoveAll() = 0;
    virtual int RemoveAt(int index) = 0;
    virtual int RemoveNamed(const WideString& name) = 0;
    virtual int RemoveNamed(const WideString& name, const WideString& namespaceURI) = 0;
    virtual void EndBatch() = 0;
    // The result can be empty, so TXMLDocument::PrologNode tests it before use.
    virtual Ref<IXMLNode> Front() = 0;
    // Gives an empty result for a name that is not there, unlike Entry, which may create the node.
    // TXMLDocument::SchemaLocation relies on this to probe for a system identifier.
    virtual Ref<IXMLNode> FindByName(const WideString& name) = 0;
    virtual Ref<IXMLNode> FindByName(const WideString& name, const WideString& namespaceURI) = 0;
    virtual Ref<IInterface> FindByInterface(const InterfaceId& interfaceId) = 0;
    virtual Ref<IXMLNode> SiblingOf(IXMLNode* node, int distance) = 0;
    virtual Ref<IXMLNode> At(int index) = 0;
    virtual int PositionOf(IXMLNode* node) = 0;
    virtual int PositionOf(const WideString& name) = 0;
    virtual int PositionOf(const WideString& name, const WideString& namespaceURI) = 0;
    // Index 0 puts the node before all others, which is how a new prolog gets its place.
    virtual int InsertAt(int index, IXMLNode* node) = 0;
    virtual Ref<IXMLNode> Back() = 0;
    virtual int Detach(IXMLNode* node) = 0;
    // The node to be replaced comes first. The document uses this for its root element and prolog,
    // so that the new node takes the old one's position.
    virtual Ref<IXMLNode> Substitute(IXMLNode* oldNode, IXMLNode* newNode) = 0;
};

// The first node of `list` that implements I, or empty.
template<typename I>
Ref<I> FindByInterface(IXMLNodeList* list)
{
    // The list answers with a bare IInterface, which Query turns into I. The temporary Ref lives
    // to the end of the statement, so the object stays held until the result has its own
    // reference.
    return Query<I>(list->FindByInterface(InterfaceIdOf<I>()).get());
}

class IXMLNode : public virtual IInterface {
public:
    virtual Variant AttributeValue(const WideString& name) = 0;
    // Not for elements alone: TXMLDocument::SchemaLocation looks up SYSTEM in the attribute list
    // of a document type node.
    virtual Ref<IXMLNodeList> AttributeList() = 0;
    virtual Ref<IXMLNodeList> ChildList() = 0;
    virtual Variant ChildElementValue(const Variant& indexOrName) = 0;
    virtual Ref<IXMLNodeCollection> OwningCollection() = 0;
    // The way to what the DOM itself stores. For the prolog, its NodeValue is the raw text from
    // which version, encoding and standalone are read.
    virtual Ref<IDOMNode> UnderlyingNode() = 0;
    virtual bool HasChildren() = 0;
    virtual bool HoldsOnlyText() = 0;
    virtual WideString LocalPart() = 0;
    virtual WideString NamespaceName() = 0;
    virtual WideString QualifiedName() = 0;
    virtual TNodeKind Kind() = 0;
    virtual Variant Value() = 0;
    virtual Ref<IXMLDocument> Document() = 0;
    virtual Ref<IXMLNode> Parent() = 0;
    virtual WideString NamePrefix() = 0;
    virtual bool IsReadOnly() = 0;
    virtual WideString ElementText() = 0;
    virtual WideString Markup() = 0;
    virtual void SetAttributeValue(const WideString& name, const Variant& value) = 0;
    virtual void SetChildElementValue(const Variant& indexOrName, const Variant& value) = 0;
    virtual void SetValue(const Variant& value) = 0;
    virtual void SetIsReadOnly(bool readOnly) = 0;
    virtual void SetElementText(const WideString& text) = 0;
    virtual Ref<IXMLNode> AppendElement(const WideString& tag, int index = -1) = 0;
    virtual Ref<IXMLNode> AppendElementNS(const WideString& tag, const WideString& namespaceURI, bool generatePrefix = false, int index = -1) = 0;
    virtual Ref<IXMLNode> Duplicate(bool deep) = 0;
    virtual void AddNamespaceDeclaration(const WideString& prefix, const WideString& namespaceURI) = 0;
    // An empty result means that the prefix is unbound. TXMLDocument::NextPrefix loops until it
    // gets one, so an implementation has to answer empty for unknown prefixes.
    virtual WideString ResolveNamespace(const WideString& tagOrPrefix) = 0;
    virtual Ref<IXMLNode> LookupNamespaceDeclaration(const WideString& namespaceURI) = 0;
    // Takes the local name, so the caller need not know the prefix used in the document.
    // TXMLDocument::SchemaLocation treats a value with empty text like a missing attribute.
    virtual Variant AttributeValueNS(const WideString& localName, const WideString& namespaceURI) = 0;
    virtual bool AttributeExists(const WideString& name) = 0;
    virtual bool AttributeExistsNS(const WideString& name, const WideString& namespaceURI) = 0;
    virtual Ref<IXMLNode> FollowingSibling() = 0;
    virtual void MergeTextNodes() = 0;
    virtual Ref<IXMLNode> PrecedingSibling() = 0;
    virtual void RefreshFromDom() = 0;
    virtual void SetAttributeValueNS(const WideString& name, const WideString& namespaceURI, const Variant& value) = 0;
    virtual WideString ApplyStylesheet(IXMLNode* stylesheet) = 0;
    virtual void ApplyStylesheet(IXMLNode* stylesheet, IXMLDocument* output) = 0;
};

class IXMLNodeInternals : public virtual IXMLNode {
public:
    virtual Ref<IXMLNode> AppendTypedElement(const WideString& tag, const WideString& namespaceURI, const NodeClass* nodeClass, int index) = 0;
    virtual void EnsureSingleTextChild() = 0;
    // When its owner goes, TXMLDocument calls this on the document node before it closes, while
    // the node objects can still be reached from there.
    virtual void DetachFromDocument() = 0;
    virtual Ref<IXMLNode> NewAttributeNode(IDOMNode* attribute) = 0;
    virtual Ref<IXMLNode> NewChildNode(IDOMNode* node) = 0;
    virtual Ref<IXMLNodeCollection> CreateHostedCollection(const NodeClass* collectionClass, const InterfaceId& itemInterface, const WideString& itemTag, const WideString& itemNamespace) = 0;
    virtual Ref<IDOMElement> UnderlyingElement() = 0;
    virtual Ref<IXMLNode> HostedNodeOfClass(const NodeClass* nodeClass) = 0;
    virtual const NodeClassTable& ChildClassTable() = 0;
    virtual TXMLNode* HostNode() = 0;
    // Takes up a slot; removing it would move the operations declared after it.
    virtual void Reserved() = 0;
    virtual bool ChildElementExists(const WideString& tag) = 0;
    virtual bool ChildElementExistsNS(const WideString& tag, const WideString& namespaceURI) = 0;
    virtual Ref<IXMLNode> CreateChildElement(const NodeClass* nodeClass, WideStringView qualifiedName, const WideString& namespaceURI, int index) = 0;
    virtual int Depth() = 0;
    // TXMLDocument::DocNode calls this for each registered root class whenever it builds a
    // document node.
    virtual void RegisterChildNodeClass(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI = {}) = 0;
    virtual void RegisterChildNodes(const std::vector<WideString>& tags, const std::vector<const NodeClass*>& nodeClasses) = 0;
    virtual void SetOwningCollection(TXMLNodeCollection* collection) = 0;
    virtual void AttachToParent(TXMLNode* parent) = 0;
};

// A collection is itself a node, so it can be passed wherever an IXMLNode is wanted; its items
// have an index of their own, apart from that of the child list.
class IXMLNodeCollection : public virtual IXMLNode {
public:
    virtual int ItemCount() = 0;
    virtual Ref<IXMLNode> ItemAt(int index) = 0;
    virtual void ClearItems() = 0;
    virtual int RemoveItemAt(int index) = 0;
    virtual int RemoveItem(IXMLNode* node) = 0;
};

class IXMLDocument : public virtual IInterface {
public:
    virtual bool Active() = 0;
    // TXMLDocument answers 0 while it is closed and otherwise asks the DOM.
    virtual int LoadState() = 0;
    virtual Ref<IXMLNodeList> TopLevelNodes() = 0;
    virtual Ref<IXMLNode> RootElement() = 0;
    virtual Ref<IXMLNode> DocNode() = 0;
    // Empty while a TXMLDocument is closed. Changes made directly on the DOM bypass NodeChanged,
    // so they do not by themselves mark the document as modified.
    virtual Ref<IDOMDocument> UnderlyingDocument() = 0;
    virtual WideString PrologEncoding() = 0;
    virtual WideString FileName() = 0;
    // In TXMLDocument, loading and SaveFile reset this; saving to a stream or to text does not.
    virtual bool IsModified() = 0;
    virtual WideString NodeIndentStr() = 0;
    virtual TXMLDocOptions Options() = 0;
    virtual TParseOptions ParseOptions() = 0;
    virtual WideString SchemaLocation() = 0;
    virtual WideString PrologStandalone() = 0;
    virtual WideString PrologVersion() = 0;
    // Refers to the document's own lines, not to a copy: a later call may rebuild them after node
    // changes, and they go when the document does.
    virtual XMLLines& XML() = 0;
    virtual void SetActive(bool active) = 0;
    virtual void SetRootElement(IXMLNode* node) = 0;
    virtual void SetUnderlyingDocument(IDOMDocument* document) = 0;
    virtual void SetPrologEncoding(const Variant& encoding) = 0;
    virtual void SetFileName(const WideString& fileName) = 0;
    virtual void SetNodeIndentStr(const WideString& indent) = 0;
    virtual void SetOptions(TXMLDocOptions options) = 0;
    virtual void SetParseOptions(TParseOptions options) = 0;
    virtual void SetPrologStandalone(const WideString& standalone) = 0;
    virtual void SetPrologVersion(const WideString& version) = 0;
    virtual void SetXML(std::vector<NarrowString> lines) = 0;
    virtual Ref<IXMLNode> AppendElement(const WideString& tag) = 0;
    virtual Ref<IXMLNode> AppendElementNS(const WideString& tag, const WideString& namespaceURI) = 0;
    virtual Ref<IXMLNode> NewElement(const WideString& tag, const WideString& namespaceURI = {}) = 0;
    virtual Ref<IXMLNode> NewNode(const WideString& nameOrData, TNodeKind kind, const WideString& extra = {}) = 0;
    virtual WideString NextPrefix(IXMLNode* node) = 0;
    virtual Ref<IXMLNode> BindRootElement(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI = {}) = 0;
    virtual bool IsEmpty() = 0;
    // Without a name TXMLDocument loads the file it already knows, and throws if it knows none.
    virtual void LoadFile(const WideString& fileName = {}) = 0;
    // The encoding kind is not used.
    virtual void LoadStream(Stream& stream, int encodingKind = 0) = 0;
    virtual void LoadText(const NarrowString& text) = 0;
    virtual void LoadText(const WideString& text) = 0;
    // TXMLDocument can do this for content from lines or a file, and drops unsaved changes without
    // an automatic save.
    virtual void Reload() = 0;
    virtual void RegisterRootClass(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI = {}) = 0;
    // Node objects fetched before stay with their holders, but the document no longer hands them
    // out: it builds new ones over the same DOM.
    virtual void DropNodeCache() = 0;
    virtual void SaveFile(const WideString& fileName = {}) = 0;
    virtual void SaveStream(Stream& stream) = 0;
    virtual void SaveText(WideString& text) = 0;
    virtual void SaveText(NarrowString& text) = 0;
    virtual void SetOnAsyncLoad(AsyncLoadHandler handler) = 0;
};

class IXMLDocumentInternals : public virtual IInterface {
public:
    virtual void Reserved() = 0;
    // Empty in a closed TXMLDocument, so callers have to check that the document is open or test
    // the result.
    virtual Ref<IDOMPersist> DOMPersist() = 0;
};

} // namespace xsdmill
