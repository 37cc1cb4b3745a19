#pragma once

#include "xsdmill/xml/WeakLink.h"
#include "xsdmill/xml/XMLInterfaces.h"
#include "xsdmill/xml/idom/Namespaces.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace xsdmill {

class TXMLNodeList;

// A typed node object over exactly one DOM node. Its child and attribute lists are caches,
// built on first use and dropped whenever they may be stale; the DOM is the only lasting state.
// Derived classes register their child classes and create their collections in AfterCreate.
class TXMLNode : public IXMLNodeInternals, public WeakTarget {
public:
    // (operation, node, before, index or name): how a hosted node hears about changes of its
    // host's lists.
    using ListHandler = std::function<void(TNodeListOperation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)>;

    explicit TXMLNode(const NodeCreation& creation);
    ~TXMLNode() override;

    virtual void AfterCreate() { }

    // The count is atomic. A document element also holds its document for every reference
    // beyond the first, so references from outside keep the document alive while the one
    // from the document node's child list does not.
    void AddRef() override;
    void Release() override;

    Variant AttributeValue(const WideString& name) override;
    Ref<IXMLNodeList> AttributeList() override;
    Ref<IXMLNodeList> ChildList() override;
    Variant ChildElementValue(const Variant& indexOrName) override;
    Ref<IXMLNodeCollection> OwningCollection() override;
    Ref<IDOMNode> UnderlyingNode() override { return m_domNode; }
    bool HasChildren() override;
    bool HoldsOnlyText() override;
    WideString LocalPart() override;
    WideString NamespaceName() override;
    WideString QualifiedName() override;
    TNodeKind Kind() override;
    Variant Value() override;
    Ref<IXMLDocument> Document() override;
    Ref<IXMLNode> Parent() override;
    WideString NamePrefix() override;
    bool IsReadOnly() override { return m_readOnly; }
    WideString ElementText() override;
    WideString Markup() override;
    void SetAttributeValue(const WideString& name, const Variant& value) override;
    void SetChildElementValue(const Variant& indexOrName, const Variant& value) override;
    void SetValue(const Variant& value) override;
    void SetIsReadOnly(bool readOnly) override { m_readOnly = readOnly; }
    void SetElementText(const WideString& text) override;
    Ref<IXMLNode> AppendElement(const WideString& tag, int index = -1) override;
    Ref<IXMLNode> AppendElementNS(const WideString& tag, const WideString& namespaceURI, bool generatePrefix = false, int index = -1) override;
    Ref<IXMLNode> Duplicate(bool deep) override;
    void AddNamespaceDeclaration(const WideString& prefix, const WideString& namespaceURI) override;
    WideString ResolveNamespace(const WideString& tagOrPrefix) override;
    Ref<IXMLNode> LookupNamespaceDeclaration(const WideString& namespaceURI) override;
    Variant AttributeValueNS(const WideString& localName, const WideString& namespaceURI) override;
    bool AttributeExists(const WideString& name) override;
    bool AttributeExistsNS(const WideString& name, const WideString& namespaceURI) override;
    Ref<IXMLNode> FollowingSibling() override;
    void MergeTextNodes() override;
    Ref<IXMLNode> PrecedingSibling() override;
    void RefreshFromDom() override;
    void SetAttributeValueNS(const WideString& name, const WideString& namespaceURI, const Variant& value) override;
    WideString ApplyStylesheet(IXMLNode* stylesheet) override;
    void ApplyStylesheet(IXMLNode* stylesheet, IXMLDocument* output) override;

    Ref<IXMLNode> AppendTypedElement(const WideString& tag, const WideString& namespaceURI, const NodeClass* nodeClass, int index) override;
    void EnsureSingleTextChild() override;
    void DetachFromDocument() override;
    Ref<IXMLNode> NewAttributeNode(IDOMNode* attribute) override;
    Ref<IXMLNode> NewChildNode(IDOMNode* node) override;
    Ref<IXMLNodeCollection> CreateHostedCollection(const NodeClass* collectionClass, const InterfaceId& itemInterface, const WideString& itemTag, const WideString& itemNamespace) override;
    Ref<IDOMElement> UnderlyingElement() override;
    Ref<IXMLNode> HostedNodeOfClass(const NodeClass* nodeClass) override;
    const NodeClassTable& ChildClassTable() override;
    TXMLNode* HostNode() override { return m_host; }
    void Reserved() override { }
    bool ChildElementExists(const WideString& tag) override;
    bool ChildElementExistsNS(const WideString& tag, const WideString& namespaceURI) override;
    Ref<IXMLNode> CreateChildElement(const NodeClass* nodeClass, const WideString& qualifiedName, const WideString& namespaceURI, int index) override;
    int Depth() override;
    void RegisterChildNodeClass(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI = {}) override;
    void RegisterChildNodes(const std::vector<WideString>& tags, const std::vector<const NodeClass*>& nodeClasses) override;
    void SetOwningCollection(TXMLNodeCollection* collection) override;
    void AttachToParent(TXMLNode* parent) override;

    // The handlers the lists report to (the list change protocol). The child-list handler
    // may be overridden; a derived class calls the inherited one.
    virtual void ChildListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName);
    void AttributeListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName);
    // Tells the document first, then refuses the change of a read-only node in the before phase.
    virtual void NotifyNodeChange(TNodeChange change, bool before);
    // Store the list (empty drops it) and hand it to every hosted node; nothing on a hosted node.
    virtual void ReplaceAttributeList(Ref<IXMLNodeList> list);
    virtual void ReplaceChildList(Ref<IXMLNodeList> list);
    virtual Ref<IXMLNodeList> BuildAttributeList();
    virtual Ref<IXMLNodeList> BuildChildList();

    void SetHostChildListHandler(ListHandler handler);
    void SetHostAttributeListHandler(ListHandler handler);

    TXMLDocument* DocumentObject() const;
    TXMLNode* ParentObject() const;
    const NodeClass* ClassOfNode() const { return m_class; }
    IDOMNode* DOMNode() const { return m_domNode.get(); }
    bool IsDocumentElement() const { return m_isDocumentElement; }

protected:
    // The node whose lists and class table this node uses: its host, or itself.
    TXMLNode& ListOwner() { return m_host ? *m_host : *this; }
    Variant MissingAttributeValue();
    // The name with the prefix declared for the namespace, when the document prefixes names.
    WideString PrefixedName(const WideString& name, const WideString& namespaceURI);
    void PassToHostedNodes(bool attributes, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName);

private:
    // What only some nodes have, kept apart so that the node objects of a large document
    // stay small.
    struct Extras;
    Extras& ExtrasOf();
    void DetachSelf();

    Ref<IDOMNode> m_domNode;
    WeakLink<TXMLDocument> m_document;
    WeakLink<TXMLNode> m_parent;
    TXMLNode* m_host { nullptr };
    std::unique_ptr<Extras> m_extras;
    Ref<IXMLNodeList> m_childList;
    Ref<IXMLNodeList> m_attributeList;
    WeakLink<TXMLNodeCollection> m_collection;
    const NodeClass* m_class;
    std::atomic<int> m_refCount { 0 };
    bool m_isDocumentElement { false };
    bool m_readOnly { false };
};

extern const NodeClass TXMLNodeClass;

// Creates a node object of the class and runs its AfterCreate hook.
Ref<TXMLNode> CreateNodeObject(const NodeClass* nodeClass, NodeCreation creation);

// The node object behind an interface of this layer, or null.
inline TXMLNode* NodeObject(IXMLNode* node) { return dynamic_cast<TXMLNode*>(node); }

} // namespace xsdmill
