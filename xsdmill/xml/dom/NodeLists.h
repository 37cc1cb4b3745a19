#pragma once

// The node lists and named node maps the engine hands out. A node's child list and its maps
// are made once and live as long as the node: their reference counts are the node's.

#include "xsdmill/xml/dom/Nodes.h"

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

    void Invalidate()
    {
        m_cachedNode = nullptr;
        m_cachedLength = -1;
    }

private:
    Node& m_owner;
    Node* m_cachedNode { nullptr };
    int m_cachedIndex { 0 };
    int m_cachedLength { -1 };
};

// A list fixed when it is made, holding its nodes.
class StaticNodeList final : public RefCounted, public IDOMNodeList {
public:
    Ref<IDOMNode> Item(int index) override;
    int Length() override { return static_cast<int>(m_nodes.size()); }

    std::vector<Ref<Node>> m_nodes;
};

// Attributes, entities or notations of a node, by name.
class NamedChainMap final : public IDOMNamedNodeMap {
public:
    enum class Content { Attributes, Entities, Notations };
    NamedChainMap(Node& owner, NodeChain& chain, Content content)
        : m_owner(owner)
        , m_chain(chain)
        , m_content(content)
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
    Element& WritableElement();
    Attr& AttributeArgument(IDOMNode* node);

    Node& m_owner;
    NodeChain& m_chain;
    Content m_content;
};

struct NodeRareData {
    std::unique_ptr<ChildNodeList> childNodes;
    std::unique_ptr<NamedChainMap> attributes;
    std::unique_ptr<NamedChainMap> entities;
    std::unique_ptr<NamedChainMap> notations;
};

// Elements of the subtree below `root` in document order that match: `name` "*" matches any.
Ref<StaticNodeList> ElementsByTagName(Node& root, WideStringView name);
Ref<StaticNodeList> ElementsByTagNameNS(Node& root, WideStringView namespaceURI, WideStringView localName);

} // namespace xsdmill::dom
