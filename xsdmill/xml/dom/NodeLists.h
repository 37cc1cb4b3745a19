#pragma once

// The node lists and named node maps the engine hands out. A node's child list and the maps of
// a document type are made once and live as long as the node: their reference counts are the
// node's. An attribute map is made for each request.

#include "xsdmill/xml/dom/Attr.h"

namespace xsdmill::dom {

// The live list of a node's children. Walking it in order costs one step per item.
class ChildNodeList final : public IDOMNodeList {
public:
    explicit ChildNodeList(Node& owner)
        : m_owner(owner)
    {
    }
    void AddRef() override { m_owner.AddRef(); }
    void Release() override { m_owner.Release(); }

    Ref<IDOMNode> Item(int index) override;
    int Length() override;

    // The position found last is forgotten; the length, counted once, is kept true.
    void ChildrenChanged(int added)
    {
        m_cachedNode = nullptr;
        if (m_cachedLength >= 0)
            m_cachedLength += added;
    }

private:
    Node& m_owner;
    Node* m_cachedNode { nullptr };
    int m_cachedIndex { 0 };
    // The chain of children keeps no count: the list counts it when first asked.
    int m_cachedLength { -1 };
};

// A list fixed when it is made, holding its nodes.
class StaticNodeList final : public RefCounted, public IDOMNodeList {
public:
    Ref<IDOMNode> Item(int index) override;
    int Length() override { return static_cast<int>(m_nodes.size()); }

    std::vector<Ref<Node>> m_nodes;
};

// The attributes of an element or document type, by name. A map is made when one is asked
// for and none of the owner lives, and it holds its owner: most elements are asked once, and
// many have no attributes at all, so keeping a map with every element would cost more than
// making one. Asked again while it lives, the owner answers the same map.
class AttributeMap final : public IDOMNamedNodeMap {
public:
    static Ref<AttributeMap> Make(AttributeHolder& owner);

    void AddRef() override { ++m_refCount; }
    void Release() override;

    Ref<IDOMNode> Item(int index) override;
    int Length() override { return m_owner->AttributeCount(); }
    Ref<IDOMNode> GetNamedItem(const WideString& name) override;
    Ref<IDOMNode> SetNamedItem(IDOMNode* node) override;
    Ref<IDOMNode> RemoveNamedItem(const WideString& name) override;
    Ref<IDOMNode> GetNamedItemNS(const WideString& namespaceURI, const WideString& localName) override;
    Ref<IDOMNode> SetNamedItemNS(IDOMNode* node) override;
    Ref<IDOMNode> RemoveNamedItemNS(const WideString& namespaceURI, const WideString& localName) override;

private:
    // Made in the arena of the owner's document, which the map holds, since the owner may move
    // to another document while the map lives.
    AttributeMap(AttributeHolder& owner, Document& arenaDocument);
    ~AttributeMap() override;

    AttributeHolder& Writable();
    Ref<IDOMNode> NodeAt(int index);

    Ref<AttributeHolder> m_owner;
    Ref<Document> m_arenaDocument;
    // The next of the document's live maps (there are seldom more than a few).
    AttributeMap* m_nextLive { nullptr };
    int m_refCount { 0 };
};

// The entities or notations of a document type: read only.
class NamedChainMap final : public IDOMNamedNodeMap {
public:
    NamedChainMap(Node& owner, const CountedNodeChain& chain)
        : m_owner(owner)
        , m_chain(chain)
    {
    }
    void AddRef() override { m_owner.AddRef(); }
    void Release() override { m_owner.Release(); }

    Ref<IDOMNode> Item(int index) override;
    int Length() override { return m_chain.Count(); }
    Ref<IDOMNode> GetNamedItem(const WideString& name) override;
    Ref<IDOMNode> SetNamedItem(IDOMNode* node) override;
    Ref<IDOMNode> RemoveNamedItem(const WideString& name) override;
    Ref<IDOMNode> GetNamedItemNS(const WideString& namespaceURI, const WideString& localName) override;
    Ref<IDOMNode> SetNamedItemNS(IDOMNode* node) override;
    Ref<IDOMNode> RemoveNamedItemNS(const WideString& namespaceURI, const WideString& localName) override;

private:
    Node& m_owner;
    const CountedNodeChain& m_chain;
};

struct NodeRareData {
    explicit NodeRareData(Node& owner)
        : childNodes(owner)
    {
    }
    ChildNodeList childNodes;
    std::unique_ptr<NamedChainMap> entities;
    std::unique_ptr<NamedChainMap> notations;
};

// Elements of the subtree below `root` in document order that match: `name` "*" matches any.
Ref<StaticNodeList> ElementsByTagName(Node& root, WideStringView name);
Ref<StaticNodeList> ElementsByTagNameNS(Node& root, WideStringView namespaceURI, WideStringView localName);

} // namespace xsdmill::dom
