#pragma once

// The base of the native DOM engine's nodes. Each node implements the IDOM interfaces of its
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
#include <vector>

namespace xsdmill::dom {

inline constexpr const char16_t* VendorName = u"xsdmill";

class Document;
class Node;
struct NodeRareData;

// A doubly linked run of nodes owned by one node: its children, entities or notations. The
// sibling links live in the nodes; only the chain writes them. The first node's previous link
// holds the last node, so that the chain is one word: every element has one. For the same
// reason a chain of children keeps no count: only a child list asks, and it keeps its own.
struct NodeChain {
    Node* first { nullptr };

    Node* Last() const;
    void Append(Node* node);
    void InsertBefore(Node* node, Node* before);
    void Remove(Node* node);
    int Count() const;
    // Unlinks every node from the chain and its owner; hands over those nobody references.
    void ReleaseAll(std::vector<Node*>& unreferenced);
    void CollectInto(std::vector<Node*>& out) const;
};

// A chain that is only appended to and read by index: the entities and notations of a
// document type.
struct CountedNodeChain : NodeChain {
    int count { 0 };

    void Append(Node* node)
    {
        NodeChain::Append(node);
        ++count;
    }
    int Count() const { return count; }
    Node* Item(int index) const;
    void ReleaseAll(std::vector<Node*>& unreferenced)
    {
        NodeChain::ReleaseAll(unreferenced);
        count = 0;
    }
};

class Node : public virtual IDOMNodeQuery {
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
    bool HasAttributes() override { return false; }
    WideStringView PrefixView() override { return {}; }
    WideStringView LocalNameView() override { return {}; }
    bool HasAttributeWithPrefix(WideStringView) override { return false; }
    bool NodeValueEquals(WideStringView text, bool ignoringAsciiCase) override;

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
    bool IsCharacterData() const { return m_kind == TEXT_NODE || m_kind == CDATA_SECTION_NODE || m_kind == COMMENT_NODE; }

    // The tree links. The owner of an attribute, entity or notation is its parent here,
    // though the DOM shows none.
    Node* Parent() const { return m_parent; }
    // The previous link of the first node of a chain holds the last, whose next link is empty.
    Node* Previous() const { return m_previous && m_previous->m_next == this ? m_previous : nullptr; }
    Node* Next() const { return m_next; }
    Node* FirstChildNode() const;
    Node* LastChildNode() const;
    // The document the node belongs to; the document itself for a document.
    Document& OwnerDocumentRef();
    int RefCount() const { return m_refCount; }
    bool HasRareData() const { return m_hasRareData; }

    // The name of a named kind, or null.
    virtual const QualifiedName* QName() const { return nullptr; }
    // The size of the most derived object, for giving its memory back to the arena.
    virtual size_t AllocationSize() const = 0;
    // A copy of this node alone (an element with its attributes) in `target`, owned by nobody.
    virtual Node* CloneShallowInto(Document& target) = 0;
    // Whether a node of `kind` may be a child of this node.
    virtual bool AcceptsChild(DOMNodeType) const { return false; }
    // Detaches every node this node owns (children and the like) and hands over those nobody
    // references.
    virtual void ReleaseOwned(std::vector<Node*>&) { }
    // Every node this node owns, for walks over a whole subtree.
    virtual void CollectOwned(std::vector<Node*>&) const { }

    Ref<Node> CloneInto(Document& target, bool deep);
    // Links `child` before `before` (at the end when empty) without any check.
    void LinkChild(Node* child, Node* before = nullptr);
    // The same at the end, inline, for a node known to take children: the parser's way in.
    void LinkLastChild(Node* child);
    void UnlinkChild(Node* child);
    // Makes this node the owner of a node that is no child: an attribute, entity or notation.
    void LinkOwned(Node& owned) { owned.m_parent = this; }
    void UnlinkOwned(Node& owned) { owned.m_parent = nullptr; }
    // Tells the child list, if there is one, that `added` children (fewer when negative) came.
    void ChildrenChanged(int added);
    // Moves this node alone into `target`, its names interned there.
    void MoveInto(Document& target);

    // Deletes `root` and everything it owns that nobody references; referenced nodes inside
    // are detached and live on. Never recurses.
    static void DestroyTree(Node* root);
    static void Free(Node* node);
    // Runs the destructor alone, for a node whose memory goes with its arena.
    static void Destruct(Node* node);
    // For a node whose memory goes with its arena and whose destructor is not run: frees what
    // the node holds outside the arena. Answers false, having freed nothing, for a kind that
    // needs its destructor.
    bool ReleaseOutsideArena();

protected:
    // Inline, as are the constructors of every class between it and a node class: the file
    // that makes the nodes of a class folds them into one store per vtable pointer.
    Node(Document* document, DOMNodeType kind)
        : m_document(document)
        , m_kind(static_cast<uint8_t>(kind))
    {
    }
    ~Node() override;

    // Re-interns this node's names in `target` when it moves there.
    virtual void RenameInto(Document&) { }

    Node* InsertChecked(Node* newChild, Node* before, Node* replacing);
    void CheckCanTake(Node* child, Node* replacing);
    // The lists and maps made for this node on first request. Few nodes are asked for them,
    // so their document keeps them by node, and the node only knows whether it has any.
    NodeRareData& Rare();
    void DropRareData();

private:
    friend struct NodeChain;

    Node* m_parent { nullptr };
    Node* m_previous { nullptr };
    Node* m_next { nullptr };
    Document* m_document; // empty for a document
    int m_refCount { 0 };
    uint8_t m_kind;
    bool m_hasRareData { false };
};

// A node of a kind that can have children.
class ContainerNode : public Node {
public:
    void ReleaseOwned(std::vector<Node*>& unreferenced) override;
    void CollectOwned(std::vector<Node*>& out) const override;

    const NodeChain& Children() const { return m_children; }

protected:
    using Node::Node;

private:
    friend class Node;

    NodeChain m_children;
};

inline Node* NodeChain::Last() const
{
    return first ? first->m_previous : nullptr;
}

inline void NodeChain::Append(Node* node)
{
    node->m_next = nullptr;
    if (!first) {
        first = node;
        node->m_previous = node;
        return;
    }
    Node* last = first->m_previous;
    last->m_next = node;
    node->m_previous = last;
    first->m_previous = node;
}

inline void Node::LinkLastChild(Node* child)
{
    static_cast<ContainerNode*>(this)->m_children.Append(child);
    child->m_parent = this;
    if (m_hasRareData)
        ChildrenChanged(1);
}

inline Node* Node::FirstChildNode() const
{
    return IsParentNode() ? static_cast<const ContainerNode*>(this)->Children().first : nullptr;
}

inline Node* Node::LastChildNode() const
{
    return IsParentNode() ? static_cast<const ContainerNode*>(this)->Children().Last() : nullptr;
}

// The kinds an element, entity, entity reference or fragment takes as children.
bool IsContentKind(DOMNodeType kind);

// The engine's node behind an interface reference, or a DOMException: "Node cannot be null"
// for an empty one, another message for a node of another vendor.
Node* ToNode(IDOMNode* node);
Node* ToNodeOrNull(IDOMNode* node);

bool HasCoreFeature(WideStringView feature, WideStringView version);

// `name` as `target`'s name table holds it.
const QualifiedName* NameIn(Document& target, const QualifiedName* name);

// The allocation size of a node class made by MakeNode.
#define XSDMILL_NODE_ALLOCATION_SIZE \
    size_t AllocationSize() const override { return sizeof(*this); }

// A node known by a name of the document's name table.
template<typename Base>
class Named : public Base {
public:
    WideString NodeName() override { return m_name->qualified; }
    const QualifiedName* QName() const final { return m_name; }

    const QualifiedName* m_name;

protected:
    Named(Document* document, DOMNodeType kind, const QualifiedName* name)
        : Base(document, kind)
        , m_name(name)
    {
    }
    void RenameInto(Document& target) override { m_name = NameIn(target, m_name); }
};

} // namespace xsdmill::dom
