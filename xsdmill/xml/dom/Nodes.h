#pragma once

// The node classes of the native DOM engine. Each node implements the IDOM interfaces of its
// kind itself. Ownership follows the tree: a parent owns its children, an element its
// attributes, a document type its entities and notations; a node referenced from outside
// lives on when its owner lets it go, and every referenced node keeps its document alive, so
// that no reference can ever dangle and no cycle can keep a tree alive.

#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/dom/CompactText.h"
#include "xsdmill/xml/dom/NameTable.h"
#include "xsdmill/xml/dom/NodeArena.h"
#include "xsdmill/xml/idom/DOMInterfaces.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace xsdmill::dom {

inline constexpr const char16_t* VendorName = u"xsdmill";

class Document;
class Node;
struct NodeRareData;

// A doubly linked run of nodes owned by one node: its children, attributes, entities or
// notations. The links live in the nodes.
struct NodeChain {
    Node* first { nullptr };
    Node* last { nullptr };

    void Append(Node* node);
    void InsertBefore(Node* node, Node* before);
    void Remove(Node* node);
    int Count() const;
    Node* Item(int index) const;
};

class Node : public virtual IDOMNodeExtension, public virtual IDOMNodeQuery {
public:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    void AddRef() final;
    void Release() final;

    // IDOMNode
    int NodeType() final { return m_kind; }
    WideString NodeValue() override { return {}; }
    void SetNodeValue(const WideString&) override { }
    Ref<IDOMNode> ParentNode() override;
    Ref<IDOMNodeList> ChildNodes() final;
    Ref<IDOMNode> FirstChild() final;
    Ref<IDOMNode> LastChild() final;
    Ref<IDOMNode> PreviousSibling() override;
    Ref<IDOMNode> NextSibling() override;
    Ref<IDOMNamedNodeMap> Attributes() override { return nullptr; }
    Ref<IDOMDocument> OwnerDocument() override;
    WideString NamespaceURI() override { return {}; }
    WideString Prefix() override { return {}; }
    WideString LocalName() override { return {}; }
    Ref<IDOMNode> InsertBefore(IDOMNode* newChild, IDOMNode* refChild) final;
    Ref<IDOMNode> ReplaceChild(IDOMNode* newChild, IDOMNode* oldChild) final;
    Ref<IDOMNode> RemoveChild(IDOMNode* child) final;
    Ref<IDOMNode> AppendChild(IDOMNode* newChild) final;
    bool HasChildNodes() final { return FirstChildNode() != nullptr; }
    Ref<IDOMNode> CloneNode(bool deep) override;
    void Normalize() final;
    bool Supports(const WideString& feature, const WideString& version) final;

    // IDOMNodeExtension
    WideString Text() override;
    WideString Xml() override;
    void SetText(const WideString& text) override;
    WideString TransformNode(IDOMNode* stylesheet) final;
    void TransformNodeToDocument(IDOMNode* stylesheet, IDOMDocument* output) final;

    // IDOMNodeQuery
    Ref<IDOMNode> SelectNode(const WideString& xpath) final;
    Ref<IDOMNodeList> SelectNodes(const WideString& xpath) final;

    // Engine internals.
    DOMNodeType Kind() const { return static_cast<DOMNodeType>(m_kind); }
    // Kinds that can have children; only they hold a chain of them.
    bool IsParentNode() const
    {
        return m_kind == ELEMENT_NODE || m_kind == DOCUMENT_NODE || m_kind == DOCUMENT_FRAGMENT_NODE || m_kind == ENTITY_REFERENCE_NODE
            || m_kind == ENTITY_NODE || m_kind == DOCUMENT_TYPE_NODE;
    }
    Node* FirstChildNode() const;
    Node* LastChildNode() const;
    // The name of a named kind, or null.
    virtual const QualifiedName* QName() const { return nullptr; }
    // The document the node belongs to; the document itself for a document.
    Document& OwnerDocumentRef();
    int RefCount() const { return m_refCount; }
    bool IsCharacterData() const { return m_kind == TEXT_NODE || m_kind == CDATA_SECTION_NODE || m_kind == COMMENT_NODE; }

    // The size of the most derived object, for giving its memory back to the arena.
    virtual size_t AllocationSize() const = 0;
    // A copy of this node alone (an element with its attributes) in `target`.
    virtual Node* CloneShallowInto(Document& target) = 0;
    // Re-interns this node's names in `target` when it moves there.
    virtual void RenameInto(Document&) { }
    // Whether a node of `kind` may be a child of this node.
    virtual bool AcceptsChild(DOMNodeType) const { return false; }
    // Detaches every node this node owns (children and the like) and hands them over.
    virtual void ReleaseOwned(std::vector<Node*>&) { }
    // Every node this node owns, for walks over a whole subtree.
    virtual void CollectOwned(std::vector<Node*>&) const { }

    Node* CloneInto(Document& target, bool deep);
    // Links `child` before `before` (at the end when empty) without any check.
    void LinkChild(Node* child, Node* before = nullptr);
    void UnlinkChild(Node* child);
    void ChildrenChanged();

    // Deletes `root` and everything it owns that nobody references; referenced nodes inside
    // are detached and live on. Never recurses.
    static void DestroyTree(Node* root);
    static void Free(Node* node);

    Node* m_parent { nullptr };
    Node* m_previous { nullptr };
    Node* m_next { nullptr };
    Document* m_document; // empty for a document
    NodeRareData* m_rare { nullptr }; // the lists and maps made for this node, on first request
    int m_refCount { 0 };
    uint8_t m_kind;
    bool m_flag { false }; // per kind: an attribute's "specified" is its negation

protected:
    Node(Document* document, DOMNodeType kind);
    ~Node() override;

    Node* InsertChecked(Node* newChild, Node* before, Node* replacing);
    void CheckCanTake(Node* child, Node* replacing);
    NodeRareData& Rare();

};

// A node of a kind that can have children.
class ContainerNode : public Node {
public:
    void ReleaseOwned(std::vector<Node*>& unreferenced) override;
    void CollectOwned(std::vector<Node*>& out) const override;

    NodeChain m_children;

protected:
    using Node::Node;
};

inline Node* Node::FirstChildNode() const
{
    return IsParentNode() ? static_cast<const ContainerNode*>(this)->m_children.first : nullptr;
}

inline Node* Node::LastChildNode() const
{
    return IsParentNode() ? static_cast<const ContainerNode*>(this)->m_children.last : nullptr;
}

// The engine's node behind an interface reference, or a DOMException: "Node cannot be null"
// for an empty one, another message for a node of another vendor.
Node* ToNode(IDOMNode* node);
Node* ToNodeOrNull(IDOMNode* node);

// The allocation size of a node class made by MakeNode.
#define XSDMILL_NODE_ALLOCATION_SIZE \
    size_t AllocationSize() const override { return sizeof(*this); }

class CharacterData : public Node, public virtual IDOMCharacterData {
public:
    WideString NodeValue() override { return m_data.ToWide(); }
    void SetNodeValue(const WideString& value) override { m_data.Assign(value); }
    WideString Text() override { return m_data.ToWide(); }
    void SetText(const WideString& text) override { m_data.Assign(text); }

    WideString Data() final { return m_data.ToWide(); }
    void SetData(const WideString& data) final { m_data.Assign(data); }
    int Length() final { return static_cast<int>(m_data.Length()); }
    WideString SubstringData(int offset, int count) final;
    void AppendData(const WideString& data) final;
    void InsertData(int offset, const WideString& data) final;
    void DeleteData(int offset, int count) final;
    void ReplaceData(int offset, int count, const WideString& data) final;

    CompactText m_data;

protected:
    CharacterData(Document* document, DOMNodeType kind, CompactText data)
        : Node(document, kind)
        , m_data(std::move(data))
    {
    }
};

class TextNode : public CharacterData, public virtual IDOMText {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    TextNode(Document* document, CompactText data, DOMNodeType kind = TEXT_NODE)
        : CharacterData(document, kind, std::move(data))
    {
    }
    WideString NodeName() override { return u"#text"; }
    Ref<IDOMText> SplitText(int offset) final;
    Node* CloneShallowInto(Document& target) override;
};

class CDATASection final : public TextNode, public virtual IDOMCDATASection {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    CDATASection(Document* document, CompactText data)
        : TextNode(document, std::move(data), CDATA_SECTION_NODE)
    {
    }
    WideString NodeName() override { return u"#cdata-section"; }
    Node* CloneShallowInto(Document& target) override;
};

class Comment final : public CharacterData, public virtual IDOMComment {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    Comment(Document* document, CompactText data)
        : CharacterData(document, COMMENT_NODE, std::move(data))
    {
    }
    WideString NodeName() override { return u"#comment"; }
    Node* CloneShallowInto(Document& target) override;
};

// A node known by a name of the document's name table.
template<typename Base>
class Named : public Base {
public:
    WideString NodeName() override { return m_name->qualified; }
    void RenameInto(Document& target) override;
    const QualifiedName* QName() const override { return m_name; }

    const QualifiedName* m_name;

protected:
    Named(Document* document, DOMNodeType kind, const QualifiedName* name)
        : Base(document, kind)
        , m_name(name)
    {
    }
};

class ProcessingInstruction final : public Named<Node>, public virtual IDOMProcessingInstruction {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    ProcessingInstruction(Document* document, const QualifiedName* target, CompactText data)
        : Named<Node>(document, PROCESSING_INSTRUCTION_NODE, target)
        , m_data(std::move(data))
    {
    }
    WideString NodeValue() override { return m_data.ToWide(); }
    void SetNodeValue(const WideString& value) override { m_data.Assign(value); }
    WideString LocalName() override { return m_name->qualified; }
    WideString Text() override { return m_data.ToWide(); }
    void SetText(const WideString& text) override { m_data.Assign(text); }
    WideString Target() final { return m_name->qualified; }
    WideString Data() final { return m_data.ToWide(); }
    void SetData(const WideString& data) final { m_data.Assign(data); }
    Node* CloneShallowInto(Document& target) override;

    CompactText m_data;
};

class AttributeHolder;

// An attribute node. Attributes live in their element as slots (name and value); an Attr
// object is made only when one is asked for, reads and writes the slot while it belongs to
// the element, and keeps the value itself once it is taken off.
class Attr final : public Named<Node>, public virtual IDOMAttr {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    Attr(Document* document, const QualifiedName* name, CompactText value = {})
        : Named<Node>(document, ATTRIBUTE_NODE, name)
        , m_value(std::move(value))
    {
    }
    WideString NodeValue() override { return Value(); }
    void SetNodeValue(const WideString& value) override { SetValue(value); }
    Ref<IDOMNode> ParentNode() override { return nullptr; }
    Ref<IDOMNode> PreviousSibling() override { return nullptr; }
    Ref<IDOMNode> NextSibling() override { return nullptr; }
    WideString NamespaceURI() override { return m_name->namespaceURI; }
    WideString Prefix() override { return m_name->prefix; }
    WideString LocalName() override { return m_name->localName; }
    WideString Text() override { return Value(); }
    void SetText(const WideString& text) override { SetValue(text); }

    WideString Name() final { return m_name->qualified; }
    bool Specified() final;
    WideString Value() final { return ValueText().ToWide(); }
    void SetValue(const WideString& value) final;
    Ref<IDOMElement> OwnerElement() final;
    Node* CloneShallowInto(Document& target) override;

    // The value wherever it is kept: in the owner's slot, or here.
    const CompactText& ValueText() const;
    AttributeHolder* Holder() const;

    // Used while the attribute belongs to no element; m_flag marks a defaulted value.
    CompactText m_value;
    // Where the holder last found this attribute's slot: walking a long attribute map stays
    // linear.
    mutable uint32_t m_slotHint { 0 };
};

struct AttributeSlot {
    const QualifiedName* name;
    CompactText value;
    // Supplied by the document type's default rather than written in the document.
    bool defaulted { false };
    // One more than the place of the slot's Attr object among the holder's attribute nodes, or
    // 0 while it has none. The place may have moved since; the name tells.
    uint32_t node { 0 };
};

// A node with an attribute map: an element, or a document type with its identifiers.
class AttributeHolder : public Named<ContainerNode> {
public:
    ~AttributeHolder() override;
    Ref<IDOMNamedNodeMap> Attributes() override;
    void ReleaseOwned(std::vector<Node*>& unreferenced) override;
    void CollectOwned(std::vector<Node*>& out) const override;
    void RenameInto(Document& target) override;

    int AttributeCount() const { return static_cast<int>(m_slotCount); }
    const AttributeSlot& SlotAt(int index) const { return m_slots[index]; }
    int FindSlot(WideStringView qualified) const;
    int FindSlotNS(WideStringView namespaceURI, WideStringView localName) const;
    int FindSlotOf(const Attr& attribute) const;
    // The Attr object of a slot, made on first request.
    Attr* AttributeNodeAt(int index);
    // Sets the value of an existing slot, or appends one.
    void SetSlotValue(const QualifiedName* name, int index, WideStringView value);
    // Puts the attribute node in, replacing one of the same name (or namespace and local name
    // when `byNamespace`); answers the one replaced, taken off, or null.
    Ref<Attr> PutAttribute(Attr* attribute, bool byNamespace);
    // Takes the slot off and answers its Attr object, made for the purpose when `answerNode`.
    Ref<Attr> RemoveSlot(int index, bool answerNode = true);
    // Appends a slot without any check; the parser's way in.
    void AppendSlot(const QualifiedName* name, CompactText value, bool defaulted = false);
    void ReserveSlots(size_t count);
    void CloneAttributesInto(AttributeHolder& copy, Document& target) const;

protected:
    AttributeHolder(Document* document, DOMNodeType kind, const QualifiedName* name)
        : Named<ContainerNode>(document, kind, name)
    {
    }

private:
    Attr* ExistingNodeAt(int index) const;
    void Detach(Attr& attribute, AttributeSlot& slot);

    AttributeSlot* m_slots { nullptr };
    uint32_t m_slotCount { 0 };
    uint32_t m_slotCapacity { 0 };
};

class Element final : public AttributeHolder, public virtual IDOMElement {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    Element(Document* document, const QualifiedName* name)
        : AttributeHolder(document, ELEMENT_NODE, name)
    {
    }
    WideString NamespaceURI() override { return m_name->namespaceURI; }
    WideString Prefix() override { return m_name->prefix; }
    WideString LocalName() override { return m_name->localName; }
    bool AcceptsChild(DOMNodeType kind) const override;
    Node* CloneShallowInto(Document& target) override;

    WideString TagName() final { return m_name->qualified; }
    WideString GetAttribute(const WideString& name) final;
    void SetAttribute(const WideString& name, const WideString& value) final;
    void RemoveAttribute(const WideString& name) final;
    Ref<IDOMAttr> GetAttributeNode(const WideString& name) final;
    Ref<IDOMAttr> SetAttributeNode(IDOMAttr* attribute) final;
    Ref<IDOMAttr> RemoveAttributeNode(IDOMAttr* attribute) final;
    Ref<IDOMNodeList> GetElementsByTagName(const WideString& name) final;
    WideString GetAttributeNS(const WideString& namespaceURI, const WideString& localName) final;
    void SetAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName, const WideString& value) final;
    void RemoveAttributeNS(const WideString& namespaceURI, const WideString& localName) final;
    Ref<IDOMAttr> GetAttributeNodeNS(const WideString& namespaceURI, const WideString& localName) final;
    Ref<IDOMAttr> SetAttributeNodeNS(IDOMAttr* attribute) final;
    Ref<IDOMNodeList> GetElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName) final;
    bool HasAttribute(const WideString& name) final;
    bool HasAttributeNS(const WideString& namespaceURI, const WideString& localName) final;
};

class EntityReference final : public Named<ContainerNode>, public virtual IDOMEntityReference {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    EntityReference(Document* document, const QualifiedName* name)
        : Named<ContainerNode>(document, ENTITY_REFERENCE_NODE, name)
    {
    }
    WideString LocalName() override { return m_name->qualified; }
    bool AcceptsChild(DOMNodeType kind) const override;
    Node* CloneShallowInto(Document& target) override;
};

class Entity final : public Named<ContainerNode>, public virtual IDOMEntity {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    Entity(Document* document, const QualifiedName* name)
        : Named<ContainerNode>(document, ENTITY_NODE, name)
    {
    }
    Ref<IDOMNode> ParentNode() override { return nullptr; }
    WideString LocalName() override { return m_name->qualified; }
    WideString PublicId() final { return m_publicId; }
    WideString SystemId() final { return m_systemId; }
    WideString NotationName() final { return m_notationName; }
    bool AcceptsChild(DOMNodeType kind) const override;
    Node* CloneShallowInto(Document& target) override;

    WideString m_publicId;
    WideString m_systemId;
    WideString m_notationName;
    // The replacement text of an internal entity, for the document type's serialisation.
    WideString m_value;
};

class Notation final : public Named<Node>, public virtual IDOMNotation {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    Notation(Document* document, const QualifiedName* name)
        : Named<Node>(document, NOTATION_NODE, name)
    {
    }
    Ref<IDOMNode> ParentNode() override { return nullptr; }
    WideString LocalName() override { return m_name->qualified; }
    WideString PublicId() final { return m_publicId; }
    WideString SystemId() final { return m_systemId; }
    Node* CloneShallowInto(Document& target) override;

    WideString m_publicId;
    WideString m_systemId;
};

class DocumentType final : public AttributeHolder, public virtual IDOMDocumentType {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    DocumentType(Document* document, const QualifiedName* name)
        : AttributeHolder(document, DOCUMENT_TYPE_NODE, name)
    {
    }
    WideString LocalName() override { return m_name->qualified; }
    void ReleaseOwned(std::vector<Node*>& unreferenced) override;
    void CollectOwned(std::vector<Node*>& out) const override;
    Node* CloneShallowInto(Document& target) override;

    WideString Name() final { return m_name->qualified; }
    Ref<IDOMNamedNodeMap> Entities() final;
    Ref<IDOMNamedNodeMap> Notations() final;
    WideString PublicId() final { return m_publicId; }
    WideString SystemId() final { return m_systemId; }
    WideString InternalSubset() final { return m_internalSubset; }

    // The identifiers also appear in the attribute map as "PUBLIC" and "SYSTEM".
    void SetIdentifiers(WideStringView publicId, WideStringView systemId);

    WideString m_publicId;
    WideString m_systemId;
    WideString m_internalSubset;
    NodeChain m_entities;
    NodeChain m_notations;
};

class DocumentFragment final : public ContainerNode, public virtual IDOMDocumentFragment {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    explicit DocumentFragment(Document* document)
        : ContainerNode(document, DOCUMENT_FRAGMENT_NODE)
    {
    }
    WideString NodeName() override { return u"#document-fragment"; }
    bool AcceptsChild(DOMNodeType kind) const override;
    Node* CloneShallowInto(Document& target) override;
};

// What the last load of a document reported.
struct ParseErrorInfo {
    int code { 0 };
    WideString url;
    WideString reason;
    WideString srcText;
    int line { 0 };
    int linePos { 0 };
    int filePos { 0 };
};

class Document final : public ContainerNode,
                       public virtual IDOMDocument,
                       public virtual IDOMParseError,
                       public virtual IDOMPersist,
                       public virtual IDOMParseOptions {
public:
    Document();
    ~Document() override;

    // IDOMNode
    WideString NodeName() override { return u"#document"; }
    Ref<IDOMDocument> OwnerDocument() override { return nullptr; }
    Ref<IDOMNode> CloneNode(bool deep) override;
    bool AcceptsChild(DOMNodeType kind) const override;
    Node* CloneShallowInto(Document& target) override;
    size_t AllocationSize() const override { return sizeof(*this); }
    WideString Xml() override;
    void SetText(const WideString& text) override;

    // IDOMDocument
    Ref<IDOMDocumentType> Doctype() final;
    Ref<IDOMImplementation> Implementation() final;
    Ref<IDOMElement> DocumentElement() final;
    void SetDocumentElement(IDOMElement* element) final;
    Ref<IDOMElement> CreateElement(const WideString& tagName) final;
    Ref<IDOMDocumentFragment> CreateDocumentFragment() final;
    Ref<IDOMText> CreateTextNode(const WideString& data) final;
    Ref<IDOMComment> CreateComment(const WideString& data) final;
    Ref<IDOMCDATASection> CreateCDATASection(const WideString& data) final;
    Ref<IDOMProcessingInstruction> CreateProcessingInstruction(const WideString& target, const WideString& data) final;
    Ref<IDOMAttr> CreateAttribute(const WideString& name) final;
    Ref<IDOMEntityReference> CreateEntityReference(const WideString& name) final;
    Ref<IDOMNodeList> GetElementsByTagName(const WideString& tagName) final;
    Ref<IDOMNode> ImportNode(IDOMNode* node, bool deep) final;
    Ref<IDOMElement> CreateElementNS(const WideString& namespaceURI, const WideString& qualifiedName) final;
    Ref<IDOMAttr> CreateAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName) final;
    Ref<IDOMNodeList> GetElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName) final;
    Ref<IDOMElement> GetElementById(const WideString& elementId) final;

    // IDOMParseError
    int ErrorCode() final { return m_error.code; }
    WideString Url() final { return m_error.url; }
    WideString Reason() final { return m_error.reason; }
    WideString SrcText() final { return m_error.srcText; }
    int Line() final { return m_error.line; }
    int LinePos() final { return m_error.linePos; }
    int FilePos() final { return m_error.filePos; }

    // IDOMPersist
    int AsyncLoadState() final { return 4; }
    bool Load(const Variant& source) final;
    bool LoadFromStream(Stream& stream) final;
    bool LoadXml(const WideString& text) final;
    void Save(const Variant& destination) final;
    void SaveToStream(Stream& stream) final;
    void SetAsyncLoadHandler(IInterface* sender, AsyncLoadHandler handler) final;

    // IDOMParseOptions
    bool Async() final { return m_async; }
    bool PreserveWhiteSpace() final { return m_preserveWhiteSpace; }
    bool ResolveExternals() final { return m_resolveExternals; }
    bool Validate() final { return m_validate; }
    void SetAsync(bool value) final { m_async = value; }
    void SetPreserveWhiteSpace(bool value) final { m_preserveWhiteSpace = value; }
    void SetResolveExternals(bool value) final { m_resolveExternals = value; }
    void SetValidate(bool value) final { m_validate = value; }

    // Engine internals.
    NameTable& Names() { return m_names; }
    NodeArena& Arena() { return *m_arena; }
    // Called when a node of this document gains its first reference or loses its last.
    void NodeReferenced() { ++m_nodeReferences; }
    void NodeUnreferenced();
    void LastReferenceGone();
    // Moves `root` and everything it owns into this document.
    void Adopt(Node* root);
    void RemoveAllChildren();
    // Starts a new arena for a load, so that the memory of the content it replaces is given
    // back as soon as nothing references it.
    void RenewArena();
    Element* FirstElementChild() const;
    DocumentType* FirstDocumentType() const;
    void CopyOptionsFrom(const Document& other);

    ParseErrorInfo m_error;

private:
    bool FinishLoad(bool loaded);

    NameTable m_names;
    Ref<NodeArena> m_arena;
    // Arenas of other documents whose nodes moved here.
    std::vector<Ref<NodeArena>> m_borrowedArenas;
    int m_nodeReferences { 0 };
    bool m_async { false };
    bool m_preserveWhiteSpace { false };
    bool m_resolveExternals { false };
    bool m_validate { false };
    IInterface* m_asyncSender { nullptr };
    AsyncLoadHandler m_asyncHandler;
};

class NativeImplementation final : public RefCounted, public IDOMImplementation {
public:
    bool HasFeature(const WideString& feature, const WideString& version) override;
    Ref<IDOMDocumentType> CreateDocumentType(const WideString& qualifiedName, const WideString& publicId, const WideString& systemId) override;
    Ref<IDOMDocument> CreateDocument(const WideString& namespaceURI, const WideString& qualifiedName, IDOMDocumentType* doctype) override;
};

bool HasCoreFeature(WideStringView feature, WideStringView version);

template<typename Base>
void Named<Base>::RenameInto(Document& target)
{
    m_name = target.Names().Intern(m_name->qualified, m_name->namespaceURI);
}

// A new node of `document`, in the document's arena.
template<typename T, typename... Args>
T* MakeNode(Document& document, Args&&... args)
{
    void* memory = document.Arena().Allocate(sizeof(T));
    try {
        return new (memory) T(&document, std::forward<Args>(args)...);
    } catch (...) {
        document.Arena().Deallocate(memory, sizeof(T));
        throw;
    }
}

} // namespace xsdmill::dom
