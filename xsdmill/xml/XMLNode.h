#pragma once

#include "xsdmill/base/CachedCast.h"
#include "xsdmill/xml/EmptyListStandIn.h"
#include "xsdmill/xml/NodeListSlot.h"
#include "xsdmill/xml/NodeObjectArena.h"
#include "xsdmill/xml/WeakLink.h"
#include "xsdmill/xml/XMLInterfaces.h"
#include "xsdmill/xml/idom/Namespaces.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace xsdmill {

class TXMLNodeList;

// A typed node object over exactly one DOM node. Its child and attribute lists are caches,
// built on first use and dropped whenever they may be stale; the DOM is the only lasting state.
// Derived classes register their child classes and create their collections in AfterCreate.
//
// The links to the parent and from a list to its owner are plain pointers kept true by the
// node: when a node goes it clears them in the nodes and lists it holds, and a list or child
// that outlives the list it came from holds its parent (see ReleaseList), so a link never
// dangles and no object needs an anchor of its own.
class TXMLNode : public IXMLNodeInternals {
public:
    // (operation, node, before, index or name): how a hosted node hears about changes of its
    // host's lists.
    using ListHandler = std::function<void(TNodeListOperation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)>;

    explicit TXMLNode(const NodeCreation& creation);
    ~TXMLNode() override;

    // Node objects live in their document's arena (NodeObjectArena.h).
    static void* operator new(size_t size) { return NodeObjectArena::Allocate(size); }
    static void operator delete(void* object, size_t size) { NodeObjectArena::Free(object, size); }

    virtual void AfterCreate() { }

    // The count is atomic. A document element also holds its document for every reference
    // beyond the first, so references from outside keep the document alive while the one
    // from the document node's child list does not. Final, so that a call through a node
    // object is a direct one.
    void AddRef() final;
    void Release() final;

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
    // SetAttributeValue with a text, for writers that hold the name and value in place: the
    // same reports and the same refusals, without a variant or a copy of either.
    void SetAttributeText(WideStringView name, WideStringView value);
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
    TXMLNode* HostNode() override;
    void Reserved() override { }
    bool ChildElementExists(const WideString& tag) override;
    bool ChildElementExistsNS(const WideString& tag, const WideString& namespaceURI) override;
    Ref<IXMLNode> CreateChildElement(const NodeClass* nodeClass, WideStringView qualifiedName, const WideString& namespaceURI, int index) override;
    int Depth() override;
    void RegisterChildNodeClass(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI = {}) override;
    void RegisterChildNodes(const std::vector<WideString>& tags, const std::vector<const NodeClass*>& nodeClasses) override;
    void SetOwningCollection(TXMLNodeCollection* collection) override;
    void AttachToParent(TXMLNode* parent) override;

    // The handlers the lists report to (the list change protocol). The child-list handler
    // may be overridden; a derived class calls the inherited one, and says in its constructor
    // that it hears its own reports (HearOwnChildReports).
    virtual void ChildListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName);
    // Whether the insertion of a formatting text into the child list concerns nobody but this
    // node and its document: the node hears its child list as a plain node does, and no node
    // hosted on it hears a text's reports. The list then takes the text in without the two
    // reports (TXMLNodeList::InsertFormattingNode), and this node is told as the reports
    // would have told it: FormattingTextInserting before, NotifyNodeChange after.
    bool TakesFormattingNodesAlone() const;
    // Tells the document, refuses when read-only, then puts a new DOM text of `text` into the
    // DOM where the list is to hold it at `index`, and answers it.
    Ref<IDOMNode> FormattingTextInserting(TXMLNodeList* list, int index, const WideString& text);
    // The node object of a text that `list`, a child list of this node, holds alone: made
    // when somebody asks the list for it.
    Ref<TXMLNode> ObjectForListedText(const TXMLNodeList& list, IDOMNode* text);
    void AttributeListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName);
    // Tells the document first, then refuses the change of a read-only node in the before phase.
    virtual void NotifyNodeChange(TNodeChange change, bool before);
    // Store the list (empty drops it) and hand it to every hosted node; nothing on a hosted node.
    virtual void ReplaceAttributeList(Ref<TXMLNodeList> list);
    virtual void ReplaceChildList(Ref<TXMLNodeList> list);
    virtual Ref<TXMLNodeList> BuildAttributeList();
    virtual Ref<TXMLNodeList> BuildChildList();

    // Told by a list of this node after it took `item` in. A list that ChildList or
    // AttributeList answered without keeping it (an empty list of a plain node) becomes the
    // cache here when there is none yet; a child in the kept child list no longer holds this
    // node. `item` is null for a text the list holds alone.
    void ListInserted(TXMLNodeList* list, TXMLNode* item);
    // Told by a list answered without being kept when it goes.
    void UnkeptListGone(TXMLNodeList* list);
    // Told by the kept child list when only this node keeps it again: the lists of the
    // children whose items nothing else holds are dropped, as caches may be, and built again
    // when asked for. A node held by nothing but its parent's list drops its own lists so
    // too. A walk over a large document then keeps the node objects of the nodes it is in,
    // not of the whole document, while a node that is held answers the same lists.
    void ChildListWalkedPast(TXMLNodeList* list);

    // The list the stand-in answered for (EmptyListStandIn.h): the one this node keeps, or,
    // for ListOfStandIn, one made and kept when it keeps none.
    TXMLNodeList* KeptListOfStandIn() const;
    Ref<TXMLNodeList> ListOfStandIn();
    // Whether the list the stand-in stands for is empty: a leaf's starts so, as it is made
    // without asking the DOM; an element's is known without asking while no list of this node
    // was let go since the stand-in was answered.
    bool StandInListIsEmpty();

    void SetHostChildListHandler(ListHandler handler);
    void SetHostAttributeListHandler(ListHandler handler);
    // How a hosted node hears a report of its host's child or attribute list, in both phases:
    // through the handler set on it, unless a derived class hears the reports itself.
    virtual void HostChildListChanged(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName);
    virtual void HostAttributeListChanged(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName);

    // Whether `child` is the element CreateChildElement is making a child of this node from
    // the names it was made in a namespace with, until the child list took it in; if so,
    // `localName` is its local name, read from those names rather than from the DOM.
    bool LocalNameOfChildInMaking(IDOMNode* child, WideStringView& localName) const;
    // The same for the node object made for the element, once it is made.
    bool LocalNameOfChildInMaking(IXMLNode* child, WideStringView& localName) const;
    // That node object as it is, when `child` is it, without asking for the interface.
    TXMLNode* ObjectOfChildInMaking(IXMLNode* child) const;
    // The namespace of the node this one is hosted on, when this node keeps a copy of it; the
    // host's own namespace is read from the DOM, as a copy, otherwise.
    virtual const WideString* HostNamespaceKnown() const { return nullptr; }

    TXMLDocument* DocumentObject() const;
    TXMLNode* ParentObject() const;
    const NodeClass* ClassOfNode() const;
    IDOMNode* DOMNode() const { return m_domNode.get(); }
    bool IsDocumentElement() const { return m_isDocumentElement; }

protected:
    // The node whose lists and class table this node uses: its host, or itself.
    TXMLNode& ListOwner();
    // Registers the class's table of child classes (in the node's own namespace) as
    // RegisterChildNodes would, without copying it: the node copies it only when something
    // registers on it afterwards. Registered on a node that has a table of its own already,
    // the entries are added to that one by one.
    void UseChildClasses(ClassChildClasses table);
    bool UsesClassChildClasses() const;
    // Derived classes that hear the host's child-list reports through HostChildListChanged.
    // One that does nothing in the before phase but refuse the change while it is read-only
    // clears `beforeAlsoWhenWritable`: it then hears that phase only while it is read-only.
    void HearHostChildReports(bool beforeAlsoWhenWritable = true);
    // Whether a hosted node that hears its host's child reports hears those of a text, CDATA
    // section or comment too (it does unless it says otherwise); while it is read-only it
    // hears their before phase all the same.
    void HearHostTextReports(bool hears);
    // Whether a hosted node that hears its host's child reports hears the after phase of an
    // element's insertion whatever its name (null) or, when the host knows the name from
    // making the element, only for this local name. The string is the hosted node's own and
    // lives as long as it.
    void HearOnlyElementsNamed(const WideString* localName);
    // Said by a hosted node whose handling of its host's reports and lists lets go of no
    // hosted node: it is then not held while it hears them.
    void HearReportsUnheld();
    // Said by a derived class that overrides ChildListChanged.
    void HearOwnChildReports();
    Variant MissingAttributeValue();
    // The name with the prefix declared for the namespace, when the document prefixes names.
    WideString PrefixedName(const WideString& name, const WideString& namespaceURI);
    // LookupNamespaceDeclaration, answering the node object.
    Ref<TXMLNode> FindNamespaceDeclaration(const WideString& namespaceURI);
    void PassToHostedNodes(bool attributes, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName);
    // Calls `call` on every hosted node that `filter` accepts, in order of hosting, each held
    // while the calls run.
    template<typename Filter, typename Call>
    void ForEachHostedNode(Filter&& filter, Call&& call);

private:
    // Marks what it makes as known to be plain.
    friend Ref<TXMLNode> CreatePlainNodeObject(NodeCreation creation);
    // A plain child of `parent`, of its document, made without a class's factory; it starts
    // with the one reference its maker adopts.
    TXMLNode(TXMLNode& parent, Ref<IDOMNode> domNode);
    // A plain attribute node of `document`, made the same way.
    TXMLNode(TXMLDocument* document, IDOMNode* attribute);

    // What only some nodes have, kept apart so that the node objects of a large document
    // stay small.
    struct Extras;
    struct ChildInMaking;
    // The record of the element CreateChildElement is making a child of this node, while it does.
    const ChildInMaking* ChildBeingMade() const;
    Extras& ExtrasOf();
    TXMLNode* Host() const;
    // The class's table copied into the node's own, so that it can be changed.
    NodeClassTable& OwnChildClasses();
    const NodeClass* ChildClassFor(IDOMNode* node);
    void DetachSelf();
    // Inserts the DOM node of a new child at `index` of the child list, which has not taken
    // it in yet.
    void InsertChildIntoDOM(IXMLNodeList* list, long long index, IDOMNode* child);
    void SetParentLink(TXMLNode* parent);
    // What NewChildNode and NewAttributeNode make, as the node objects they are.
    Ref<TXMLNode> WrapChild(IDOMNode* node);
    Ref<TXMLNode> WrapAttribute(IDOMNode* attribute);
    // WrapChild of a node that is not hosted, in the allocation scope of its document.
    Ref<TXMLNode> WrapChildInScope(Ref<IDOMNode> node, TXMLDocument* document);
    // The class a new node object for a child's DOM node takes, or null for a plain one.
    const NodeClass* ClassOfChild(IDOMNode* node, TXMLDocument* document);
    Ref<TXMLNode> CreateChildObject(const NodeClass* nodeClass, IDOMNode* node, TXMLDocument* document);
    void HoldParent();
    // Whether an empty list is kept as the cache: always, except for plain nodes without
    // extras (hosted nodes, registered classes, handlers), whose empty lists are made when
    // asked for and kept only once filled.
    bool KeepsEmptyLists() const { return m_extras || (!m_knownPlain && typeid(*this) != typeid(TXMLNode)); }
    // Lets go of a list this node kept: what outlives it holds this node from then on.
    void ReleaseList(NodeListSlot& slot, Ref<TXMLNodeList> replacement);
    // After the child classes changed: the children built so far may be of the wrong class.
    void DropChildrenOfOldClasses();
    // Drops the lists this node keeps whose items only the list holds and carry nothing but
    // what the DOM has; answers whether it keeps none from then on.
    bool DropListsNobodyHolds();
    Ref<TXMLNodeList> BuildAttributeListFrom(IDOMNamedNodeMap* attributes);
    // Keeps a list just built for a plain node that keeps none in the slot.
    void KeepBuiltList(NodeListSlot& slot, Ref<TXMLNodeList> list);
    // Lets go of a kept list that IsDisposableCache accepted.
    void DropDisposableList(NodeListSlot& slot);
    // Tells the parent's kept child list that this node, one of its items, keeps a list.
    void NoteListKept();
    static bool IsDisposableCache(TXMLNodeList& list);

    Ref<IDOMNode> m_domNode;
    WeakLink<TXMLDocument> m_document;
    TXMLNode* m_parent { nullptr };
    std::unique_ptr<Extras> m_extras;
    // The kept lists; or the empty lists answered without being kept, while they live, so
    // that asked again the node answers the same list.
    NodeListSlot m_childList;
    NodeListSlot m_attributeList;
    // Answered for the child list of a plain node that can have no children, or else for the
    // attribute list of a plain node that has no attributes.
    EmptyListStandIn m_emptyList { *this };
    std::atomic<int> m_refCount { 0 };
    // The DOM node's type, which never changes.
    int8_t m_nodeType { 0 };
    bool m_isDocumentElement { false };
    bool m_readOnly { false };
    // Set while this node holds a reference to its parent: it is in no list the parent keeps.
    bool m_holdsParent { false };
    // Set while the child list is built: its children are kept by it, so they hold nothing.
    bool m_buildingChildren { false };
    // Set when the stand-in was answered for a DOM node found without the items; cleared when
    // a list is let go, as it is when the node changes.
    bool m_standInSeenEmpty { false };
    // Set when the node was made as a plain TXMLNode, so that its class need not be looked up.
    bool m_knownPlain { false };
};

extern const NodeClass TXMLNodeClass;

// Creates a node object of the class and runs its AfterCreate hook.
Ref<TXMLNode> CreateNodeObject(const NodeClass* nodeClass, NodeCreation creation);

// A node object of the plain class, made without going through its factory: the class runs
// nothing after creation.
Ref<TXMLNode> CreatePlainNodeObject(NodeCreation creation);

// The node object behind an interface of this layer, or null.
inline TXMLNode* NodeObject(IXMLNode* node) { return CachedDynamicCast<TXMLNode>(node); }

} // namespace xsdmill
