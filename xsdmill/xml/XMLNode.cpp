#include "xsdmill/xml/XMLNode.h"

#include "xsdmill/base/AlwaysInline.h"
#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/NodeNames.h"
#include "xsdmill/xml/NodeObjectArena.h"
#include "xsdmill/xml/XMLDocument.h"
#include "xsdmill/xml/XMLMessages.h"
#include "xsdmill/xml/XMLNodeCollection.h"
#include "xsdmill/xml/XMLNodeList.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <algorithm>
#include <span>
#include <typeinfo>

namespace xsdmill {

const NodeClass TXMLNodeClass { "TXMLNode", nullptr, &NodeClass::Construct<TXMLNode> };

void NodeListSlot::ReleaseKept()
{
    Kept()->Release();
}

Ref<TXMLNodeList> NodeListSlot::Exchange(Ref<TXMLNodeList> list)
{
    Ref<TXMLNodeList> former;
    if (auto* kept = Kept()) {
        former = kept;
        kept->Release();
    }
    m_bits = reinterpret_cast<uintptr_t>(list.leak());
    return former;
}

void NodeListSlot::Keep(Ref<TXMLNodeList> list)
{
    m_bits = reinterpret_cast<uintptr_t>(list.leak());
}

Ref<TXMLNodeList> NodeListSlot::TakeKept()
{
    TXMLNodeList* kept = Kept();
    if (kept)
        m_bits = 0;
    return Ref<TXMLNodeList>::Adopt(kept);
}

struct TXMLNode::Extras {
    // Made with most node objects of the schema model: from the same arena as they are.
    static void* operator new(size_t size) { return NodeObjectArena::Allocate(size); }
    static void operator delete(void* object, size_t size) { NodeObjectArena::Free(object, size); }

    // The class of a node that is not a plain TXMLNode.
    const NodeClass* nodeClass { nullptr };
    // The node whose DOM node, lists and class table a hosted node shares; cleared when it goes.
    TXMLNode* host { nullptr };
    WeakLink<TXMLNodeCollection> collection;
    std::vector<TXMLNode*> hostedNodes;
    // The class's child classes, while nothing registered on this node; then its own copy.
    ClassChildClasses classChildClasses;
    NodeClassTable childClasses;
    ListHandler hostChildListHandler;
    ListHandler hostAttributeListHandler;
    // Whether this hosted node hears its host's reports at all: most hear those of the child
    // list alone, and a host passes a report only to those that hear it.
    bool hearsChildReports { false };
    bool hearsAttributeReports { false };
    // Whether the before phase of a child-list report is heard even while the node is not
    // read-only: a node that only refuses changes in that phase, as read-only, needs it only
    // while it is.
    bool hearsChildReportsBefore { true };
    // Whether the insertion or removal of a text, CDATA section or comment is heard beyond the
    // before phase of a read-only node: a collection, which cannot take such a node as an
    // item, needs it only while its item list is the child list.
    bool hearsTextReports { true };
    // Set on a hosted node that hears the after phase of an element's insertion only when the
    // element's local name is this one, as far as the host knows the name while it makes the
    // element: a collection whose item list is separate from the child list.
    const WideString* hearsOnlyElementsNamed { nullptr };
    // Whether the node is held while it hears a report: one that hears it through a handler
    // runs code that may let go of it. A collection's own handling lets go of no hosted node.
    bool heldWhileHearing { true };
    // Whether the node's class overrides ChildListChanged.
    bool hearsOwnChildReports { false };
    // The element CreateChildElement is making a child of this node, while it does.
    const ChildInMaking* creating { nullptr };
};

// An element CreateChildElement makes, with the names it was made with, so that its class is
// chosen, and the collections that hear of it tell whether it is an item, without reading them
// back from the DOM. It lives on the maker's stack.
struct TXMLNode::ChildInMaking {
    IDOMNode* element { nullptr };
    WideStringView qualifiedName;
    // The local part of qualifiedName.
    WideStringView localName;
    WideStringView namespaceURI;
    // The host's own namespace, when the node that makes the element keeps a copy of it.
    const WideString* ownNamespace { nullptr };
    // The node object made for the element, once it is made, as the lists see it and as it is.
    IXMLNode* node { nullptr };
    TXMLNode* object { nullptr };
};

static const NodeClassTable NoChildClasses;

// The local name of a qualified name, as the DOM answers it for an element made in a namespace.
static WideStringView LocalPartView(WideStringView qualifiedName)
{
    size_t colon = qualifiedName.find(u':');
    return colon == WideStringView::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

void SetChildClass(NodeClassTable& table, const WideString& tag, const WideString& namespaceURI, const NodeClass* nodeClass)
{
    auto entry = std::find_if(table.begin(), table.end(), [&](const ChildClassEntry& e) {
        return e.tag == tag && e.namespaceURI == namespaceURI;
    });
    if (entry != table.end()) {
        if (nodeClass)
            entry->nodeClass = nodeClass;
        else
            table.erase(entry);
    } else if (nodeClass) {
        table.push_back({ tag, namespaceURI, nodeClass });
    }
}

const char16_t* NodeKindName(TNodeKind kind)
{
    switch (kind) {
    case TNodeKind::Element: return u"Element";
    case TNodeKind::Attribute: return u"Attribute";
    case TNodeKind::Text: return u"Text";
    case TNodeKind::CDATASection: return u"CDATASection";
    case TNodeKind::EntityRef: return u"EntityRef";
    case TNodeKind::Entity: return u"Entity";
    case TNodeKind::ProcessingInstr: return u"ProcessingInstr";
    case TNodeKind::Comment: return u"Comment";
    case TNodeKind::Document: return u"Document";
    case TNodeKind::DocumentType: return u"DocumentType";
    case TNodeKind::DocumentFragment: return u"DocumentFragment";
    case TNodeKind::Notation: return u"Notation";
    }
    return u"";
}

// Whether a node of the kind can have no children in any DOM: its child list is built
// without asking the DOM.
static bool CannotHaveChildren(int nodeType)
{
    switch (nodeType) {
    case TEXT_NODE:
    case CDATA_SECTION_NODE:
    case COMMENT_NODE:
    case PROCESSING_INSTRUCTION_NODE:
        return true;
    default:
        return false;
    }
}

// Whether a node of the kind holds no attributes in any DOM and refuses them: its attribute
// list is the shared empty one.
static bool CannotHaveAttributes(int nodeType)
{
    switch (nodeType) {
    case ATTRIBUTE_NODE:
    case TEXT_NODE:
    case CDATA_SECTION_NODE:
    case COMMENT_NODE:
        return true;
    default:
        return false;
    }
}

// The attribute map of the kinds of node that have one. Not every DOM answers an empty map
// for the others, so they are not asked.
static Ref<IDOMNamedNodeMap> AttributeMapOf(IDOMNode* node)
{
    switch (node->NodeType()) {
    case ELEMENT_NODE:
    case DOCUMENT_TYPE_NODE:
    case ENTITY_NODE:
    case NOTATION_NODE:
    case PROCESSING_INSTRUCTION_NODE:
        return node->Attributes();
    default:
        return nullptr;
    }
}

Ref<TXMLNode> CreateNodeObject(const NodeClass* nodeClass, NodeCreation creation)
{
    if (!nodeClass)
        nodeClass = &TXMLNodeClass;
    creation.nodeClass = nodeClass;
    TXMLDocument* document = creation.document;
    if (!document && creation.host)
        document = creation.host->DocumentObject();
    else if (!document && creation.parent)
        document = creation.parent->DocumentObject();
    NodeAllocationScope scope(document ? document->NodeArena() : nullptr);
    return nodeClass->Create(creation);
}

Ref<TXMLNode> CreatePlainNodeObject(NodeCreation creation)
{
    creation.nodeClass = &TXMLNodeClass;
    NodeAllocationScope scope(creation.document ? creation.document->NodeArena() : nullptr);
    auto* node = new TXMLNode(creation);
    // Nobody else sees the new object yet: its first reference needs no atomic step.
    node->m_refCount.store(1, std::memory_order_relaxed);
    node->m_knownPlain = true;
    return Ref<TXMLNode>::Adopt(node);
}

TXMLNode::TXMLNode(const NodeCreation& creation)
{
    if (creation.nodeClass && creation.nodeClass != &TXMLNodeClass)
        ExtrasOf().nodeClass = creation.nodeClass;
    if (auto* host = creation.host) {
        // A hosted node reaches its parent through its host.
        TXMLNode* outermost = host->Host() ? host->Host() : host;
        ExtrasOf().host = outermost;
        m_domNode = outermost->m_domNode;
        m_nodeType = outermost->m_nodeType;
        m_document.Reset(outermost->DocumentObject());
        outermost->ExtrasOf().hostedNodes.push_back(this);
        return;
    }
    if (!creation.domNode)
        throw EXMLDocError(XMLMessages::DOMNodeRequired);
    m_domNode = creation.domNode;
    m_nodeType = static_cast<int8_t>(m_domNode->NodeType());
    m_document.Reset(creation.document);
    m_parent = creation.parent;
    // A child made while its parent builds the child list is kept by that list; any other
    // holds its parent until the parent keeps it.
    if (m_parent && !m_parent->m_buildingChildren)
        HoldParent();
    m_isDocumentElement = creation.parent && m_nodeType == ELEMENT_NODE && creation.parent->m_nodeType == DOCUMENT_NODE;
}

TXMLNode::TXMLNode(TXMLNode& parent, Ref<IDOMNode> domNode)
    : m_domNode(std::move(domNode))
    , m_document(parent.m_document)
    , m_parent(&parent)
    , m_knownPlain(true)
{
    if (!m_domNode)
        throw EXMLDocError(XMLMessages::DOMNodeRequired);
    m_refCount.store(1, std::memory_order_relaxed);
    m_nodeType = static_cast<int8_t>(m_domNode->NodeType());
    if (!parent.m_buildingChildren)
        HoldParent();
    m_isDocumentElement = m_nodeType == ELEMENT_NODE && parent.m_nodeType == DOCUMENT_NODE;
}

TXMLNode::TXMLNode(TXMLDocument* document, IDOMNode* attribute)
    : m_domNode(attribute)
    , m_document(document)
    , m_knownPlain(true)
{
    if (!attribute)
        throw EXMLDocError(XMLMessages::DOMNodeRequired);
    m_refCount.store(1, std::memory_order_relaxed);
    m_nodeType = static_cast<int8_t>(attribute->NodeType());
}

TXMLNode::~TXMLNode()
{
    // The lists this node keeps, and the children in its child list, may outlive it: they
    // see it gone from here on. Nothing else links to it, since whatever else does holds it.
    if (auto* children = m_childList.Kept()) {
        if (children->Owner() == this)
            children->OwnerGone();
        for (size_t i = 0, count = children->Size(); i < count; ++i) {
            TXMLNode* child = children->MadeNodeAt(i);
            if (child && child->m_parent == this)
                child->m_parent = nullptr;
        }
    }
    if (auto* attributes = m_attributeList.Kept(); attributes && attributes->Owner() == this)
        attributes->OwnerGone();
    if (m_extras) {
        if (auto* host = m_extras->host) {
            auto& hosted = host->ExtrasOf().hostedNodes;
            hosted.erase(std::remove(hosted.begin(), hosted.end(), this), hosted.end());
        }
        for (auto* hosted : m_extras->hostedNodes)
            hosted->m_extras->host = nullptr;
    }
    if (m_holdsParent)
        m_parent->Release();
}

const NodeClass* TXMLNode::ClassOfNode() const
{
    return m_extras && m_extras->nodeClass ? m_extras->nodeClass : &TXMLNodeClass;
}

TXMLNode* TXMLNode::Host() const
{
    return m_extras ? m_extras->host : nullptr;
}

TXMLNode* TXMLNode::HostNode()
{
    return Host();
}

TXMLNode& TXMLNode::ListOwner()
{
    auto* host = Host();
    return host ? *host : *this;
}

void TXMLNode::HoldParent()
{
    if (m_parent && !m_holdsParent) {
        m_parent->AddRef();
        m_holdsParent = true;
    }
}

void TXMLNode::SetParentLink(TXMLNode* parent)
{
    if (parent && parent == m_parent) {
        HoldParent();
        return;
    }
    TXMLNode* former = m_parent;
    bool heldFormer = std::exchange(m_holdsParent, false);
    m_parent = parent;
    HoldParent();
    if (heldFormer)
        former->Release();
}

void TXMLNode::ReleaseList(NodeListSlot& slot, Ref<TXMLNodeList> replacement)
{
    m_standInSeenEmpty = false;
    // An empty list answered without being kept may be stale from here on: it is no longer
    // answered again, nor kept when filled.
    if (auto* unkept = slot.Unkept())
        unkept->ClearUnkept();
    Ref<TXMLNodeList> former = slot.Exchange(std::move(replacement));
    if (!former || former.get() == slot.Kept())
        return;
    // What outlives the list from here on holds this node: the list itself, when it is
    // referenced elsewhere, and every child of it that is.
    bool listSurvives = former->RefCount() > 1;
    if (listSurvives && former->Owner() == this)
        former->HoldOwner();
    for (size_t i = 0, count = former->Size(); i < count; ++i) {
        TXMLNode* child = former->MadeNodeAt(i);
        if (child && child->m_parent == this && (listSurvives || child->m_refCount > 1))
            child->HoldParent();
    }
}

void TXMLNode::ListInserted(TXMLNodeList* list, TXMLNode* item)
{
    if (list == m_childList.Unkept() || list == m_attributeList.Unkept()) {
        bool children = list == m_childList.Unkept();
        (children ? m_childList : m_attributeList).ForgetUnkept();
        list->ClearUnkept();
        Ref<TXMLNodeList> keep(list);
        if (children)
            ReplaceChildList(keep);
        else
            ReplaceAttributeList(keep);
        list->DropOwnerHold();
    }
    if (item && item->m_parent == this && list == m_childList.Kept() && item->m_holdsParent) {
        item->m_holdsParent = false;
        Release();
    }
}

void TXMLNode::ChildListWalkedPast(TXMLNodeList* list)
{
    if (list != m_childList.Kept() || list->BatchDepth() != 0)
        return;
    bool noneKept = true;
    for (size_t i = 0, count = list->Size(); i < count; ++i) {
        // Most items let go of their lists when the walk let go of them.
        TXMLNode* item = list->MadeNodeAt(i);
        if (item && (item->m_childList.Kept() || item->m_attributeList.Kept()))
            noneKept &= item->DropListsNobodyHolds();
    }
    if (noneKept)
        list->ForgetItemsKeepLists();
}

bool TXMLNode::IsDisposableCache(TXMLNodeList& list)
{
    if (list.RefCount() != 1 || list.BatchDepth() != 0)
        return false;
    for (size_t i = 0, count = list.Size(); i < count; ++i) {
        TXMLNode* item = list.MadeNodeAt(i);
        // A text the list holds alone carries nothing.
        if (!item)
            continue;
        // The cheap tests first, together without a branch each, as most items pass them all.
        int carries = static_cast<int>(item->m_childList.Holds()) | item->m_attributeList.Holds() | item->m_readOnly | item->m_isDocumentElement | item->m_holdsParent;
        if (item->m_extras || carries)
            return false;
        if (item->KeepsEmptyLists() || item->m_refCount.load(std::memory_order_acquire) != 1)
            return false;
    }
    return true;
}

bool TXMLNode::DropListsNobodyHolds()
{
    if (!m_childList.Kept() && !m_attributeList.Kept())
        return true;
    // Derived nodes and nodes with extras keep their lists: their classes may rely on them.
    if (KeepsEmptyLists())
        return false;
    bool noneKept = true;
    if (auto* children = m_childList.Kept()) {
        if (IsDisposableCache(*children))
            DropDisposableList(m_childList);
        else
            noneKept = false;
    }
    if (auto* attributes = m_attributeList.Kept()) {
        if (IsDisposableCache(*attributes))
            DropDisposableList(m_attributeList);
        else
            noneKept = false;
    }
    return noneKept;
}

void TXMLNode::KeepBuiltList(NodeListSlot& slot, Ref<TXMLNodeList> list)
{
    // What ReplaceChildList does on a plain node: there is no hosted node to hand the list to,
    // and usually nothing to let go.
    NoteListKept();
    // Building may have made children that asked for this node's lists.
    if (slot.Kept() || slot.Unkept()) {
        ReleaseList(slot, std::move(list));
        return;
    }
    m_standInSeenEmpty = false;
    slot.Keep(std::move(list));
}

void TXMLNode::DropDisposableList(NodeListSlot& slot)
{
    // What ReplaceChildList(nullptr) does, in one step: a plain node hosts nothing, and no item
    // of a disposable list, nor the list, outlives it, so nothing comes to hold this node.
    m_standInSeenEmpty = false;
    // Nobody else holds the list: it goes without the steps of a release.
    delete slot.TakeKept().leak();
}

TXMLNodeList* TXMLNode::KeptListOfStandIn() const
{
    return CannotHaveChildren(m_nodeType) ? m_childList.Kept() : m_attributeList.Kept();
}

bool TXMLNode::StandInListIsEmpty()
{
    // A leaf's list is made without asking the DOM (BuildChildList): it starts empty.
    return m_standInSeenEmpty || CannotHaveChildren(m_nodeType) || !m_domNode->HasAttributes();
}

Ref<TXMLNodeList> TXMLNode::ListOfStandIn()
{
    bool children = CannotHaveChildren(m_nodeType);
    if (auto* kept = children ? m_childList.Kept() : m_attributeList.Kept())
        return Ref<TXMLNodeList>(kept);
    Ref<TXMLNodeList> list = children ? BuildChildList() : BuildAttributeList();
    if (children)
        ReplaceChildList(list);
    else
        ReplaceAttributeList(list);
    return list;
}

void TXMLNode::UnkeptListGone(TXMLNodeList* list)
{
    if (m_childList.Unkept() == list)
        m_childList.ForgetUnkept();
    if (m_attributeList.Unkept() == list)
        m_attributeList.ForgetUnkept();
}

TXMLNode::Extras& TXMLNode::ExtrasOf()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

void TXMLNode::SetHostChildListHandler(ListHandler handler)
{
    auto& extras = ExtrasOf();
    extras.hostChildListHandler = std::move(handler);
    extras.heldWhileHearing = true;
    extras.hearsChildReports = true;
}

void TXMLNode::SetHostAttributeListHandler(ListHandler handler)
{
    auto& extras = ExtrasOf();
    extras.hostAttributeListHandler = std::move(handler);
    extras.heldWhileHearing = true;
    extras.hearsAttributeReports = true;
}

void TXMLNode::HearHostChildReports(bool beforeAlsoWhenWritable)
{
    auto& extras = ExtrasOf();
    extras.hearsChildReports = true;
    extras.hearsChildReportsBefore = beforeAlsoWhenWritable;
}

void TXMLNode::HearHostTextReports(bool hears)
{
    ExtrasOf().hearsTextReports = hears;
}

void TXMLNode::HearOnlyElementsNamed(const WideString* localName)
{
    if (localName || m_extras)
        ExtrasOf().hearsOnlyElementsNamed = localName;
}

void TXMLNode::HearReportsUnheld()
{
    ExtrasOf().heldWhileHearing = false;
}

void TXMLNode::HearOwnChildReports()
{
    ExtrasOf().hearsOwnChildReports = true;
}

bool TXMLNode::TakesFormattingNodesAlone() const
{
    if (!m_extras)
        return true;
    if (m_extras->hearsOwnChildReports)
        return false;
    for (auto* hosted : m_extras->hostedNodes) {
        auto* extras = hosted->m_extras.get();
        if (extras && extras->hearsChildReports && (extras->hearsTextReports || hosted->m_readOnly))
            return false;
    }
    return true;
}

Ref<IDOMNode> TXMLNode::FormattingTextInserting(TXMLNodeList* list, int index, const WideString& text)
{
    NotifyNodeChange(ncChildInserted, true);
    // Made by this node's own DOM document, which stays right for nodes held beyond a reload.
    if (static_cast<size_t>(index) >= list->Size())
        return m_domNode->AppendNewText(text);
    Ref<IDOMNode> made(m_domNode->OwnerDocument()->CreateTextNode(text));
    m_domNode->InsertBefore(made, list->DOMNodeAt(static_cast<size_t>(index)));
    return made;
}

Ref<TXMLNode> TXMLNode::ObjectForListedText(const TXMLNodeList& list, IDOMNode* text)
{
    auto* document = DocumentObject();
    NodeAllocationScope scope(document ? document->NodeArena() : nullptr);
    // As the text was taken in: a child of this node, held by the list, and holding this node
    // only when the list is not the one this node keeps.
    bool building = std::exchange(m_buildingChildren, true);
    auto object = Ref<TXMLNode>::Adopt(new TXMLNode(*this, Ref<IDOMNode>(text)));
    m_buildingChildren = building;
    if (&list != m_childList.Kept())
        object->HoldParent();
    return object;
}

void TXMLNode::HostChildListChanged(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    if (m_extras && m_extras->hostChildListHandler)
        m_extras->hostChildListHandler(operation, node, before, indexOrName);
}

void TXMLNode::HostAttributeListChanged(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    if (m_extras && m_extras->hostAttributeListHandler)
        m_extras->hostAttributeListHandler(operation, node, before, indexOrName);
}

void TXMLNode::AddRef()
{
    int count = ++m_refCount;
    if (count > 1 && m_isDocumentElement) {
        if (auto* document = m_document.get())
            document->AddRef();
    }
}

void TXMLNode::Release()
{
    // The sole holder destroys the object without a decrement: nobody else holds it, so
    // nobody can take a reference to it meanwhile.
    if (m_refCount.load(std::memory_order_acquire) == 1) {
        delete this;
        return;
    }
    int count = --m_refCount;
    if (count == 0) {
        delete this;
        return;
    }
    if (m_isDocumentElement) {
        if (auto* document = m_document.get())
            document->Release();
        return;
    }
    // Held by its parent's kept list alone: whoever walked this node is done with it.
    if (count == 1 && m_parent && !m_holdsParent && (m_childList.Kept() || m_attributeList.Kept()) && !NodeObjectArena::IsReleasingDocument(this))
        DropListsNobodyHolds();
}

TXMLDocument* TXMLNode::DocumentObject() const
{
    auto* host = Host();
    return host ? host->DocumentObject() : m_document.get();
}

TXMLNode* TXMLNode::ParentObject() const
{
    auto* host = Host();
    return host ? host->ParentObject() : m_parent;
}

Variant TXMLNode::MissingAttributeValue()
{
    auto* document = DocumentObject();
    if (!document || document->Options().Has(doAttrNull))
        return Variant();
    return Variant(WideString());
}

Variant TXMLNode::AttributeValue(const WideString& name)
{
    if (!AttributeExists(name))
        return MissingAttributeValue();
    // Asked in place: the node holds its DOM node.
    if (auto* element = CachedDynamicCast<IDOMElement>(m_domNode.get()); element && Kind() == TNodeKind::Element)
        return Variant(element->GetAttribute(name));
    auto attribute = AttributeList()->FindByName(name);
    return attribute ? attribute->Value() : Variant();
}

Ref<IXMLNodeList> TXMLNode::AttributeList()
{
    if (auto* host = Host())
        return host->AttributeList();
    if (auto* kept = m_attributeList.Kept())
        return Ref<IXMLNodeList>(kept);
    if (auto* unkept = m_attributeList.Unkept())
        return Ref<IXMLNodeList>(unkept);
    // A plain node that can have no attributes needs no list of its own; a read-only one
    // refuses changes as read-only first, so it keeps its own. One that has none answers its
    // stand-in, unless that stands for its children.
    Ref<IDOMNamedNodeMap> attributes;
    if (!KeepsEmptyLists()) {
        if (!m_readOnly && CannotHaveAttributes(m_nodeType))
            return Ref<IXMLNodeList>(&TXMLNodeList::NoAttributes());
        if (!CannotHaveChildren(m_nodeType)) {
            // Most elements have none: the DOM is asked without making a map.
            if (!m_domNode->HasAttributes()) {
                m_standInSeenEmpty = true;
                return Ref<IXMLNodeList>(&m_emptyList);
            }
            // Held while the list is built, so that the DOM answers the same map again.
            attributes = AttributeMapOf(m_domNode);
        }
    }
    // A plain node builds its list from the map it holds; another through the overridable hook.
    Ref<TXMLNodeList> list = attributes ? BuildAttributeListFrom(attributes.get()) : BuildAttributeList();
    if (KeepsEmptyLists()) {
        ReplaceAttributeList(list);
    } else if (list->Size() != 0) {
        KeepBuiltList(m_attributeList, list);
    } else {
        list->MarkUnkept();
        m_attributeList.SetUnkept(list.get());
    }
    return list;
}

Ref<IXMLNodeList> TXMLNode::ChildList()
{
    if (auto* host = Host())
        return host->ChildList();
    if (auto* kept = m_childList.Kept())
        return Ref<IXMLNodeList>(kept);
    if (auto* unkept = m_childList.Unkept())
        return Ref<IXMLNodeList>(unkept);
    if (CannotHaveChildren(m_nodeType) && !KeepsEmptyLists())
        return Ref<IXMLNodeList>(&m_emptyList);
    Ref<TXMLNodeList> list = BuildChildList();
    if (KeepsEmptyLists()) {
        ReplaceChildList(list);
    } else if (list->Size() != 0) {
        KeepBuiltList(m_childList, list);
    } else {
        list->MarkUnkept();
        m_childList.SetUnkept(list.get());
    }
    return list;
}

Variant TXMLNode::ChildElementValue(const Variant& indexOrName)
{
    auto child = ChildList()->FindByName(indexOrName.AsText());
    return child ? child->Value() : Variant();
}

Ref<IXMLNodeCollection> TXMLNode::OwningCollection()
{
    return Ref<IXMLNodeCollection>(m_extras ? m_extras->collection.get() : nullptr);
}

bool TXMLNode::HasChildren()
{
    return m_domNode->HasChildNodes();
}

bool TXMLNode::HoldsOnlyText()
{
    auto first = m_domNode->FirstChild();
    return first && first->NodeType() == TEXT_NODE && !first->NextSibling();
}

WideString TXMLNode::LocalPart()
{
    return m_domNode->LocalName();
}

WideString TXMLNode::NamespaceName()
{
    return m_domNode->NamespaceURI();
}

WideString TXMLNode::QualifiedName()
{
    return m_domNode->NodeName();
}

TNodeKind TXMLNode::Kind()
{
    return static_cast<TNodeKind>(m_nodeType);
}

Variant TXMLNode::Value()
{
    WideString text = ElementText();
    return text.empty() ? Variant() : Variant(std::move(text));
}

Ref<IXMLDocument> TXMLNode::Document()
{
    return Ref<IXMLDocument>(DocumentObject());
}

Ref<IXMLNode> TXMLNode::Parent()
{
    return Ref<IXMLNode>(ParentObject());
}

WideString TXMLNode::NamePrefix()
{
    return m_domNode->Prefix();
}

WideString TXMLNode::ElementText()
{
    if (m_nodeType != ELEMENT_NODE)
        return m_domNode->NodeValue();
    // The usual element holds one text node: read it as found, without a second look.
    if (auto first = m_domNode->FirstChild(); first && first->NodeType() == TEXT_NODE && !first->NextSibling())
        return first->NodeValue();
    EnsureSingleTextChild();
    return m_domNode->FirstChild()->NodeValue();
}

WideString TXMLNode::Markup()
{
    return NodeExtensionOf(m_domNode)->Xml();
}

void TXMLNode::SetAttributeText(WideStringView name, WideStringView value)
{
    if (Kind() != TNodeKind::Element) {
        SetAttributeValue(WideString(name), Variant(value));
        return;
    }
    NotifyNodeChange(ncAttributeWritten, true);
    // As in SetAttributeValue, the list goes before the DOM changes.
    ListOwner().ReplaceAttributeList(nullptr);
    auto* element = CachedDynamicCast<IDOMElement>(m_domNode.get());
    if (!element)
        throw EXMLDocError(XMLMessages::AttributesNotSupported);
    element->SetAttribute(name, value);
    NotifyNodeChange(ncAttributeWritten, false);
}

void TXMLNode::SetAttributeValue(const WideString& name, const Variant& value)
{
    if (Kind() == TNodeKind::Element && !value.IsNull()) {
        if (auto* text = value.HeldText())
            SetAttributeText(name, *text);
        else
            SetAttributeText(name, value.AsText());
        return;
    }
    TNodeChange change = value.IsNull() ? ncAttributeDeleted : ncAttributeWritten;
    NotifyNodeChange(change, true);
    // The cached list goes before the DOM changes, so that no object of this layer holds an
    // attribute the DOM removes: not every DOM keeps a removed attribute alive for its holders.
    ListOwner().ReplaceAttributeList(nullptr);
    Ref<IDOMNamedNodeMap> attributes;
    if (Kind() != TNodeKind::Element)
        attributes = AttributeMapOf(m_domNode);
    if (attributes) {
        if (value.IsNull()) {
            attributes->RemoveNamedItem(name);
        } else {
            auto attribute = m_domNode->OwnerDocument()->CreateAttribute(name);
            attribute->SetNodeValue(value.AsText());
            attributes->SetNamedItem(attribute);
        }
    } else {
        // An element's value is removed here, and written by SetAttributeText; other kinds
        // without an attribute map are refused.
        UnderlyingElement()->RemoveAttribute(name);
    }
    NotifyNodeChange(change, false);
}

void TXMLNode::SetChildElementValue(const Variant& indexOrName, const Variant& value)
{
    ChildList()->Entry(indexOrName)->SetValue(value);
}

void TXMLNode::SetValue(const Variant& value)
{
    SetElementText(value.AsText());
}

void TXMLNode::SetElementText(const WideString& text)
{
    NotifyNodeChange(ncValueWritten, true);
    if (Kind() == TNodeKind::Element) {
        EnsureSingleTextChild();
        m_domNode->FirstChild()->SetNodeValue(text);
    } else {
        m_domNode->SetNodeValue(text);
    }
    NotifyNodeChange(ncValueWritten, false);
}

Ref<IXMLNode> TXMLNode::AppendElement(const WideString& tag, int index)
{
    if (HasPrefix(tag))
        return CreateChildElement(nullptr, tag, ResolveNamespace(tag), index);
    return CreateChildElement(nullptr, JoinQualifiedName(NamePrefix(), tag), NamespaceName(), index);
}

WideString TXMLNode::PrefixedName(const WideString& name, const WideString& namespaceURI)
{
    auto* document = DocumentObject();
    if (!document || !document->Options().Has(doAutoPrefix) || HasPrefix(name))
        return name;
    auto declaration = LookupNamespaceDeclaration(namespaceURI);
    if (!declaration)
        return name;
    WideString prefix = declaration->LocalPart();
    return prefix.empty() ? name : JoinQualifiedName(prefix, name);
}

Ref<IXMLNode> TXMLNode::AppendElementNS(const WideString& tag, const WideString& namespaceURI, bool generatePrefix, int index)
{
    auto declaration = FindNamespaceDeclaration(namespaceURI);
    auto* document = DocumentObject();
    if (declaration) {
        // PrefixedName would look the declaration up again. The name is joined in place: an
        // element is made this way for every item of a schema.
        bool prefixed = document && document->Options().Has(doAutoPrefix) && !HasPrefix(tag);
        WideStringView declaredPrefix = prefixed ? declaration->DOMNode()->LocalNameView() : WideStringView();
        if (declaredPrefix.empty())
            return CreateChildElement(nullptr, tag, namespaceURI, index);
        JoinedName qualifiedName(declaredPrefix, tag);
        return CreateChildElement(nullptr, qualifiedName.View(), namespaceURI, index);
    }
    WideString qualifiedName;
    WideString prefix;
    if (HasPrefix(tag)) {
        qualifiedName = tag;
        prefix = PrefixOf(tag);
    } else if (generatePrefix && document) {
        prefix = document->NextPrefix(this);
        qualifiedName = JoinQualifiedName(prefix, tag);
    } else {
        qualifiedName = tag;
    }
    auto node = CreateChildElement(nullptr, qualifiedName, namespaceURI, index);
    if (document && !namespaceURI.empty() && document->Options().Has(doNamespaceDecl))
        node->AddNamespaceDeclaration(prefix, namespaceURI);
    return node;
}

Ref<IXMLNode> TXMLNode::Duplicate(bool deep)
{
    auto copy = m_domNode->CloneNode(deep);
    NodeCreation creation;
    creation.domNode = copy.get();
    creation.document = DocumentObject();
    return CreateNodeObject(ClassOfNode(), creation);
}

void TXMLNode::AddNamespaceDeclaration(const WideString& prefix, const WideString& namespaceURI)
{
    WideString name = prefix.empty() ? WideString(u"xmlns") : u"xmlns:" + prefix;
    SetAttributeValueNS(name, XmlnsNamespaceURI, Variant(namespaceURI));
}

WideString TXMLNode::ResolveNamespace(const WideString& tagOrPrefix)
{
    WideString prefix = HasPrefix(tagOrPrefix) ? PrefixOf(tagOrPrefix) : tagOrPrefix;
    for (TXMLNode* node = this; node; node = node->ParentObject()) {
        auto attributes = AttributeMapOf(node->m_domNode);
        if (!attributes)
            continue;
        int count = attributes->Length();
        for (int i = 0; i < count; ++i) {
            auto attribute = attributes->Item(i);
            if (attribute->Prefix() == u"xmlns" && attribute->LocalName() == prefix)
                return attribute->NodeValue();
        }
    }
    return {};
}

Ref<IXMLNode> TXMLNode::LookupNamespaceDeclaration(const WideString& namespaceURI)
{
    return FindNamespaceDeclaration(namespaceURI);
}

Ref<TXMLNode> TXMLNode::FindNamespaceDeclaration(const WideString& namespaceURI)
{
    // Looked up for every new element: the lists are walked as the node objects they hold.
    static constexpr WideStringView xmlns = u"xmlns";
    for (TXMLNode* node = this; node; node = node->ParentObject()) {
        // The DOM is asked first whether the node declares a prefix at all: most declare none,
        // and then no list is walked, nor built only to be walked.
        if (!node->m_domNode->HasAttributeWithPrefix(xmlns))
            continue;
        // The list a node keeps is walked as it is; another is asked for.
        TXMLNodeList* list = node->ListOwner().m_attributeList.Kept();
        Ref<IXMLNodeList> attributes;
        if (!list) {
            attributes = node->AttributeList();
            // A node answers its stand-in only while it has no attributes: nothing to look at.
            list = CachedDynamicCast<TXMLNodeList>(attributes.get());
            if (!list)
                continue;
        }
        for (size_t i = 0, count = list->Size(); i < count; ++i) {
            TXMLNode* attribute = list->NodeAt(i);
            IDOMNode* dom = attribute->DOMNode();
            // Read in place: most prefixes differ from it in length, and the one declaration
            // found is compared without its value copied.
            if (dom->PrefixView() == xmlns && dom->NodeValueEquals(namespaceURI, true))
                return Ref<TXMLNode>(attribute);
        }
    }
    return nullptr;
}

Variant TXMLNode::AttributeValueNS(const WideString& localName, const WideString& namespaceURI)
{
    auto element = UnderlyingElement();
    if (element->HasAttributeNS(namespaceURI, localName))
        return Variant(element->GetAttributeNS(namespaceURI, localName));
    return MissingAttributeValue();
}

bool TXMLNode::AttributeExists(const WideString& name)
{
    if (Kind() == TNodeKind::Element) {
        if (auto* element = CachedDynamicCast<IDOMElement>(m_domNode.get()))
            return element->HasAttribute(name);
    }
    return AttributeList()->PositionOf(name) != -1;
}

bool TXMLNode::AttributeExistsNS(const WideString& name, const WideString& namespaceURI)
{
    if (Kind() == TNodeKind::Element) {
        if (auto* element = CachedDynamicCast<IDOMElement>(m_domNode.get()))
            return element->HasAttributeNS(namespaceURI, name);
    }
    return AttributeList()->PositionOf(name, namespaceURI) != -1;
}

Ref<IXMLNode> TXMLNode::FollowingSibling()
{
    auto* parent = ParentObject();
    return parent ? parent->ChildList()->SiblingOf(this, +1) : nullptr;
}

Ref<IXMLNode> TXMLNode::PrecedingSibling()
{
    auto* parent = ParentObject();
    return parent ? parent->ChildList()->SiblingOf(this, -1) : nullptr;
}

void TXMLNode::MergeTextNodes()
{
    m_domNode->Normalize();
    ListOwner().ReplaceChildList(nullptr);
}

void TXMLNode::RefreshFromDom()
{
    ListOwner().ReplaceAttributeList(nullptr);
    ListOwner().ReplaceChildList(nullptr);
}

void TXMLNode::SetAttributeValueNS(const WideString& name, const WideString& namespaceURI, const Variant& value)
{
    WideString qualifiedName = PrefixedName(name, namespaceURI);
    TNodeChange change = value.IsNull() ? ncAttributeDeleted : ncAttributeWritten;
    NotifyNodeChange(change, true);
    auto element = UnderlyingElement();
    ListOwner().ReplaceAttributeList(nullptr);
    if (value.IsNull())
        element->RemoveAttributeNS(namespaceURI, LocalPartOf(qualifiedName));
    else
        element->SetAttributeNS(namespaceURI, qualifiedName, value.AsText());
    NotifyNodeChange(change, false);
}

WideString TXMLNode::ApplyStylesheet(IXMLNode* stylesheet)
{
    return NodeExtensionOf(m_domNode)->TransformNode(stylesheet->UnderlyingNode());
}

void TXMLNode::ApplyStylesheet(IXMLNode* stylesheet, IXMLDocument* output)
{
    NodeExtensionOf(m_domNode)->TransformNodeToDocument(stylesheet->UnderlyingNode(), output->UnderlyingDocument());
}

Ref<IXMLNode> TXMLNode::AppendTypedElement(const WideString& tag, const WideString& namespaceURI, const NodeClass* nodeClass, int index)
{
    return CreateChildElement(nodeClass, tag, namespaceURI, index);
}

void TXMLNode::EnsureSingleTextChild()
{
    if (auto first = m_domNode->FirstChild()) {
        if (first->NodeType() != TEXT_NODE || first->NextSibling())
            throw EXMLDocError(XMLMessages::NotSingleTextNode);
        return;
    }
    auto text = m_domNode->OwnerDocument()->CreateTextNode({});
    m_domNode->AppendChild(text);
    ListOwner().ReplaceChildList(nullptr);
}

void TXMLNode::DetachSelf()
{
    if (m_isDocumentElement) {
        // Give back what this node held of its document for the references beyond the first.
        if (auto* document = m_document.get()) {
            m_document.Reset();
            for (int held = m_refCount - 1; held > 0; --held)
                document->Release();
        }
    }
    m_document.Reset();
}

void TXMLNode::DetachFromDocument()
{
    // Walks the built lists without recursion, so a deep tree cannot exhaust the stack. A node
    // that has moved to another document since a list was built stays with that document.
    TXMLDocument* from = m_document.get();
    Ref<TXMLNode> self(this);
    std::vector<Ref<TXMLNode>> pending { self };
    while (!pending.empty()) {
        Ref<TXMLNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->m_document.get() != from)
            continue;
        node->DetachSelf();
        for (auto* list : { node->m_childList.Kept(), node->m_attributeList.Kept() }) {
            if (!list)
                continue;
            for (size_t i = 0, count = list->Size(); i < count; ++i) {
                // A text the list holds alone has no node object to detach.
                if (TXMLNode* item = list->MadeNodeAt(i))
                    pending.emplace_back(item);
            }
        }
    }
}

Ref<IXMLNode> TXMLNode::NewAttributeNode(IDOMNode* attribute)
{
    return WrapAttribute(attribute);
}

Ref<TXMLNode> TXMLNode::WrapAttribute(IDOMNode* attribute)
{
    NodeCreation creation;
    creation.domNode = attribute;
    creation.document = DocumentObject();
    return CreatePlainNodeObject(creation);
}

Ref<IXMLNode> TXMLNode::NewChildNode(IDOMNode* node)
{
    return WrapChild(node);
}

Ref<TXMLNode> TXMLNode::WrapChild(IDOMNode* node)
{
    if (auto* host = Host())
        return host->WrapChild(node);
    auto* document = m_document.get();
    NodeAllocationScope scope(document ? document->NodeArena() : nullptr);
    // The DOM node is counted only where the node object keeps it.
    if (const NodeClass* nodeClass = ClassOfChild(node, document))
        return CreateChildObject(nodeClass, node, document);
    return Ref<TXMLNode>::Adopt(new TXMLNode(*this, Ref<IDOMNode>(node)));
}

const NodeClass* TXMLNode::ClassOfChild(IDOMNode* node, TXMLDocument* document)
{
    const NodeClass* nodeClass = document ? document->ClassForNode(node) : nullptr;
    if (!nodeClass && m_extras)
        nodeClass = ChildClassFor(node);
    return nodeClass;
}

Ref<TXMLNode> TXMLNode::CreateChildObject(const NodeClass* nodeClass, IDOMNode* node, TXMLDocument* document)
{
    NodeCreation creation;
    creation.domNode = node;
    creation.parent = this;
    creation.document = document;
    return CreateNodeObject(nodeClass, creation);
}

Ref<TXMLNode> TXMLNode::WrapChildInScope(Ref<IDOMNode> node, TXMLDocument* document)
{
    if (const NodeClass* nodeClass = ClassOfChild(node, document))
        return CreateChildObject(nodeClass, node, document);
    // The plain constructor counts the reference it hands back, and keeps the one to the DOM
    // node it is given.
    return Ref<TXMLNode>::Adopt(new TXMLNode(*this, std::move(node)));
}

Ref<IXMLNodeCollection> TXMLNode::CreateHostedCollection(const NodeClass* collectionClass, const InterfaceId& itemInterface, const WideString& itemTag, const WideString& itemNamespace)
{
    NodeCreation creation;
    creation.host = this;
    Ref<TXMLNode> node = CreateNodeObject(collectionClass, creation);
    auto* collection = CachedDynamicCast<TXMLNodeCollection>(node.get());
    XSDMILL_ASSERT(collection);
    collection->SetItemInterface(itemInterface);
    collection->SetItemTag(itemTag);
    if (itemNamespace.empty())
        collection->SetItemNamespaceOfHost(NamespaceName());
    else
        collection->SetItemNamespace(itemNamespace);
    if (auto* built = ListOwner().m_childList.Kept())
        collection->ReplaceChildList(Ref<TXMLNodeList>(built));
    return Ref<IXMLNodeCollection>(collection);
}

Ref<IDOMElement> TXMLNode::UnderlyingElement()
{
    Ref<IDOMElement> element;
    if (Kind() == TNodeKind::Element)
        element = Query<IDOMElement>(m_domNode);
    if (!element)
        throw EXMLDocError(XMLMessages::AttributesNotSupported);
    return element;
}

Ref<IXMLNode> TXMLNode::HostedNodeOfClass(const NodeClass* nodeClass)
{
    auto& owner = ListOwner();
    if (!owner.m_extras)
        return nullptr;
    for (auto* hosted : owner.m_extras->hostedNodes) {
        if (hosted->ClassOfNode()->InheritsFrom(nodeClass))
            return Ref<IXMLNode>(hosted);
    }
    return nullptr;
}

const NodeClass* TXMLNode::ChildClassFor(IDOMNode* node)
{
    // NodeMatchesName for each entry, with the node's names read once.
    auto& extras = *m_extras;
    if (!extras.classChildClasses.empty()) {
        // A tag of the table is compared where it is, without measuring it first: most differ
        // from the name in their first character.
        auto isTag = [](WideStringView name, const char16_t* tag) {
            size_t i = 0;
            for (; i < name.size(); ++i) {
                if (tag[i] == u'\0' || tag[i] != name[i])
                    return false;
            }
            return tag[i] == u'\0';
        };
        auto matching = [&](WideStringView nodeName, WideStringView localName) -> const NodeClass* {
            for (auto& entry : extras.classChildClasses) {
                if (isTag(nodeName, entry.tag) || isTag(localName, entry.tag))
                    return entry.nodeClass;
            }
            return nullptr;
        };
        if (extras.creating && extras.creating->element == node) {
            auto& creating = *extras.creating;
            const NodeClass* nodeClass = matching(creating.qualifiedName, creating.localName);
            if (!nodeClass)
                return nullptr;
            // A collection that makes its items in the namespace it keeps for its host passes
            // that very text.
            auto* ownNamespace = creating.ownNamespace;
            bool inOwnNamespace = ownNamespace
                ? (ownNamespace->data() == creating.namespaceURI.data() && ownNamespace->size() == creating.namespaceURI.size())
                    || SameNamespaceText(creating.namespaceURI, *ownNamespace)
                : SameNamespaceText(creating.namespaceURI, NamespaceName());
            return inOwnNamespace ? nodeClass : nullptr;
        }
        WideString ownNamespace = NamespaceName();
        if (!SameNamespaceText(node->NamespaceURI(), ownNamespace))
            return nullptr;
        return matching(node->NodeName(), node->LocalName());
    }
    if (extras.childClasses.empty())
        return nullptr;
    WideString namespaceURI = node->NamespaceURI();
    WideString nodeName = node->NodeName();
    WideString localName = node->LocalName();
    for (auto& entry : extras.childClasses) {
        if (SameNamespaceText(namespaceURI, entry.namespaceURI) && (nodeName == entry.tag || localName == entry.tag))
            return entry.nodeClass;
    }
    return nullptr;
}

NodeClassTable& TXMLNode::OwnChildClasses()
{
    auto& extras = ExtrasOf();
    if (!extras.classChildClasses.empty()) {
        WideString namespaceURI = NamespaceName();
        extras.childClasses.reserve(extras.classChildClasses.size());
        for (auto& entry : extras.classChildClasses)
            extras.childClasses.push_back({ entry.tag, namespaceURI, entry.nodeClass });
        extras.classChildClasses = {};
    }
    return extras.childClasses;
}

// Whether every entry of `table` is already in `current` with the same class: taking it on
// would change nothing.
static bool ChildClassesCover(ClassChildClasses current, ClassChildClasses table)
{
    return std::all_of(table.begin(), table.end(), [&](const ClassChildClass& wanted) {
        return std::any_of(current.begin(), current.end(), [&](const ClassChildClass& entry) {
            return entry.nodeClass == wanted.nodeClass && std::u16string_view(entry.tag) == wanted.tag;
        });
    });
}

void TXMLNode::UseChildClasses(ClassChildClasses table)
{
    auto& owner = ListOwner();
    // A hosted node whose host's class already maps its children (a type's content holder)
    // leaves the shared table in place instead of making the host copy it.
    if (owner.UsesClassChildClasses() && ChildClassesCover(owner.m_extras->classChildClasses, table))
        return;
    if (owner.UsesClassChildClasses() || (owner.m_extras && !owner.m_extras->childClasses.empty())) {
        WideString namespaceURI = NamespaceName();
        for (auto& entry : table)
            RegisterChildNodeClass(entry.tag, entry.nodeClass, namespaceURI);
        return;
    }
    owner.ExtrasOf().classChildClasses = table;
    owner.DropChildrenOfOldClasses();
}

bool TXMLNode::UsesClassChildClasses() const
{
    auto* host = Host();
    const TXMLNode& owner = host ? *host : *this;
    return owner.m_extras && !owner.m_extras->classChildClasses.empty();
}

const NodeClassTable& TXMLNode::ChildClassTable()
{
    auto& owner = ListOwner();
    return owner.m_extras ? owner.OwnChildClasses() : NoChildClasses;
}

bool TXMLNode::ChildElementExists(const WideString& tag)
{
    return ChildElementExistsNS(tag, NamespaceName());
}

bool TXMLNode::ChildElementExistsNS(const WideString& tag, const WideString& namespaceURI)
{
    for (auto child = m_domNode->FirstChild(); child; child = child->NextSibling()) {
        if (NodeMatchesName(child.get(), tag, namespaceURI))
            return true;
    }
    return false;
}

Ref<IXMLNode> TXMLNode::CreateChildElement(const NodeClass* nodeClass, WideStringView qualifiedName, const WideString& namespaceURI, int index)
{
    Ref<IDOMDocument> domDocument = Kind() == TNodeKind::Document ? Query<IDOMDocument>(m_domNode) : m_domNode->OwnerDocument();
    Ref<IDOMElement> element = namespaceURI.empty() ? domDocument->CreateElement(WideString(qualifiedName))
                                                    : domDocument->CreateElementNS(namespaceURI, qualifiedName);
    Ref<IXMLNode> node;
    if (nodeClass) {
        NodeCreation creation;
        creation.domNode = element.get();
        creation.parent = &ListOwner();
        creation.document = DocumentObject();
        node = CreateNodeObject(nodeClass, creation);
        ChildList()->InsertAt(index, node);
        return node;
    }
    // An element made in a namespace has the names it was made with, until it is in the list
    // (its class is chosen, and the collections that hear of it tell whether it is an item, by
    // them); one made without may answer no local name, so its names are read from the DOM.
    auto& owner = ListOwner();
    ChildInMaking child { element.get(), qualifiedName, LocalPartView(qualifiedName), namespaceURI, this == &owner ? nullptr : HostNamespaceKnown() };
    // One made while another is (by a handler of its reports) is known until it is in; then the
    // other again.
    struct Making {
        TXMLNode::Extras* extras;
        const ChildInMaking* outer;
        ~Making()
        {
            if (extras)
                extras->creating = outer;
        }
    } making { namespaceURI.empty() || !owner.m_extras ? nullptr : owner.m_extras.get(), nullptr };
    if (making.extras)
        making.outer = std::exchange(making.extras->creating, &child);
    node = NewChildNode(element.get());
    child.node = node.get();
    child.object = NodeObject(node.get());
    ChildList()->InsertAt(index, node);
    return node;
}

const TXMLNode::ChildInMaking* TXMLNode::ChildBeingMade() const
{
    return m_extras ? m_extras->creating : nullptr;
}

TXMLNode* TXMLNode::ObjectOfChildInMaking(IXMLNode* child) const
{
    auto* creating = ChildBeingMade();
    return creating && child && creating->node == child ? creating->object : nullptr;
}

bool TXMLNode::LocalNameOfChildInMaking(IXMLNode* child, WideStringView& localName) const
{
    auto* creating = ChildBeingMade();
    if (!creating || !child || creating->node != child)
        return false;
    localName = creating->localName;
    return true;
}

bool TXMLNode::LocalNameOfChildInMaking(IDOMNode* child, WideStringView& localName) const
{
    auto* creating = ChildBeingMade();
    if (!creating || !child || creating->element != child)
        return false;
    localName = creating->localName;
    return true;
}

int TXMLNode::Depth()
{
    int depth = 0;
    for (auto* parent = ParentObject(); parent; parent = parent->ParentObject())
        ++depth;
    return depth;
}

void TXMLNode::RegisterChildNodeClass(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI)
{
    auto& owner = ListOwner();
    SetChildClass(owner.OwnChildClasses(), tag, namespaceURI.empty() ? NamespaceName() : namespaceURI, nodeClass);
    owner.DropChildrenOfOldClasses();
}

void TXMLNode::DropChildrenOfOldClasses()
{
    // Dropped through the override, so that what a derived node keeps of them goes with them:
    // a cached child that outlived its list would hold this node, and a stale one would answer
    // for a node no longer listed.
    if (m_childList.Kept() || m_childList.Unkept())
        ReplaceChildList(nullptr);
}

void TXMLNode::RegisterChildNodes(const std::vector<WideString>& tags, const std::vector<const NodeClass*>& nodeClasses)
{
    if (tags.size() != nodeClasses.size())
        throw EXMLDocError(XMLMessages::MismatchedRegisterChildNodes);
    WideString namespaceURI = NamespaceName();
    for (size_t i = 0; i < tags.size(); ++i)
        RegisterChildNodeClass(tags[i], nodeClasses[i], namespaceURI);
}

void TXMLNode::SetOwningCollection(TXMLNodeCollection* collection)
{
    if (collection || m_extras)
        ExtrasOf().collection.Reset(collection);
}

void TXMLNode::AttachToParent(TXMLNode* parent)
{
    if (parent) {
        auto* oldDocument = m_document.get();
        auto* newDocument = parent->DocumentObject();
        if (oldDocument != newDocument) {
            Ref<TXMLNode> self(this);
            int held = m_isDocumentElement ? m_refCount - 1 : 0;
            if (oldDocument) {
                for (int i = 0; i < held; ++i)
                    oldDocument->Release();
            }
            m_document.Reset(newDocument);
            if (newDocument) {
                for (int i = 0; i < held; ++i)
                    newDocument->AddRef();
            }
        }
    }
    SetParentLink(parent);
}

void TXMLNode::NotifyNodeChange(TNodeChange change, bool before)
{
    if (auto* document = DocumentObject())
        document->NodeChanged(this, change, before);
    if (before && m_readOnly)
        throw EXMLDocError(XMLMessages::NodeIsReadOnly);
}

template<typename Filter, typename Call>
void TXMLNode::ForEachHostedNode(Filter&& filter, Call&& call)
{
    if (!m_extras || m_extras->hostedNodes.empty())
        return;
    // Gathered before the calls, which may change the hosted nodes; a node hosts only a few,
    // so they are gathered on the stack. A node that hears through a handler is held for the
    // calls. One that is not (a collection) stays alive through them without a hold: the
    // references that keep it, its host's among them, are none that its own handling of a
    // report or of a new list lets go of.
    constexpr size_t OnStack = 8;
    struct Gathered {
        TXMLNode* onStack[OnStack];
        bool heldOnStack[OnStack];
        size_t count { 0 };
        std::vector<Ref<TXMLNode>> onHeap;
        ~Gathered()
        {
            for (size_t i = 0; i < count; ++i) {
                if (heldOnStack[i])
                    onStack[i]->Release();
            }
        }
    } gathered;
    for (auto* h : m_extras->hostedNodes) {
        if (!filter(*h))
            continue;
        if (gathered.count < OnStack) {
            bool hold = h->m_extras->heldWhileHearing;
            if (hold)
                h->AddRef();
            gathered.heldOnStack[gathered.count] = hold;
            gathered.onStack[gathered.count++] = h;
        } else {
            gathered.onHeap.emplace_back(h);
        }
    }
    for (size_t i = 0; i < gathered.count; ++i)
        call(*gathered.onStack[i]);
    for (auto& h : gathered.onHeap)
        call(*h);
}

// Texts, CDATA sections and comments have no local name, so no collection with an item tag
// takes them as items.
static bool HasNoLocalName(IXMLNode* node)
{
    if (!node)
        return false;
    auto kind = node->Kind();
    return kind == TNodeKind::Text || kind == TNodeKind::CDATASection || kind == TNodeKind::Comment;
}

void TXMLNode::PassToHostedNodes(bool attributes, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    if (!m_extras || m_extras->hostedNodes.empty())
        return;
    // The local name of an element this node is making, read from the names it was made with:
    // the hosted nodes that wait for other names need not hear of its insertion.
    WideStringView localName;
    bool nameKnown = !attributes && operation == nloInsert && LocalNameOfChildInMaking(node.get(), localName);
    bool text = !attributes && !nameKnown && HasNoLocalName(node.get());
    nameKnown = nameKnown && !before;
    ForEachHostedNode(
        [&](TXMLNode& h) {
            auto* extras = h.m_extras.get();
            if (!extras)
                return false;
            if (attributes)
                return extras->hearsAttributeReports;
            if (!extras->hearsChildReports)
                return false;
            if (before && h.m_readOnly)
                return true;
            if (nameKnown && extras->hearsOnlyElementsNamed && !SameText(*extras->hearsOnlyElementsNamed, localName))
                return false;
            return (!before || extras->hearsChildReportsBefore) && (!text || extras->hearsTextReports);
        },
        [&](TXMLNode& h) {
            if (attributes)
                h.HostAttributeListChanged(operation, node, before, indexOrName);
            else
                h.HostChildListChanged(operation, node, before, indexOrName);
        });
}

void TXMLNode::ChildListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    NotifyNodeChange(operation == nloRemove ? ncChildDeleted : ncChildInserted, before);
    // Hosted nodes may refuse the change too; they hear of it before the DOM is touched, so
    // that a refusal leaves the DOM and the list as they were.
    if (before)
        PassToHostedNodes(false, operation, node, before, indexOrName);
    if (before && list->BatchDepth() == 0) {
        switch (operation) {
        case nloInsert: {
            // The lists hold node objects only; the node is one.
            TXMLNode* object = ObjectOfChildInMaking(node.get());
            if (!object)
                object = NodeObject(node);
            Ref<IDOMNode> dom = object ? Ref<IDOMNode>(object->DOMNode()) : node->UnderlyingNode();
            InsertChildIntoDOM(list, indexOrName.AsInteger(), dom.get());
            if (object)
                object->AttachToParent(this);
            else if (auto internals = Query<IXMLNodeInternals>(node))
                internals->AttachToParent(this);
            break;
        }
        case nloRemove:
            m_domNode->RemoveChild(node->UnderlyingNode());
            if (auto internals = Query<IXMLNodeInternals>(node))
                internals->AttachToParent(nullptr);
            break;
        case nloCreate:
            node = AppendElement(indexOrName.AsText(), -1);
            break;
        }
    }
    if (!before)
        PassToHostedNodes(false, operation, node, before, indexOrName);
}

void TXMLNode::InsertChildIntoDOM(IXMLNodeList* list, long long index, IDOMNode* child)
{
    // The list holds the DOM children one to one and has not changed yet: its count and
    // entries cost nothing, where a DOM child list may count its chain.
    if (index >= 0 && index < list->Count())
        m_domNode->InsertBefore(child, list->At(static_cast<int>(index))->UnderlyingNode());
    else
        m_domNode->AppendChild(child);
}

void TXMLNode::AttributeListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    NotifyNodeChange(operation == nloRemove ? ncAttributeDeleted : ncAttributeWritten, before);
    if (before)
        PassToHostedNodes(true, operation, node, before, indexOrName);
    if (before && list->BatchDepth() == 0) {
        switch (operation) {
        case nloInsert: {
            auto attribute = Query<IDOMAttr>(node->UnderlyingNode());
            UnderlyingElement()->SetAttributeNode(attribute);
            break;
        }
        case nloRemove: {
            auto attribute = Query<IDOMAttr>(node->UnderlyingNode());
            UnderlyingElement()->RemoveAttributeNode(attribute);
            break;
        }
        case nloCreate: {
            auto* document = DocumentObject();
            XSDMILL_ASSERT(document);
            auto attribute = document->NewNode(indexOrName.AsText(), TNodeKind::Attribute);
            list->Append(attribute);
            node = attribute;
            break;
        }
        }
    }
    if (!before)
        PassToHostedNodes(true, operation, node, before, indexOrName);
}

void TXMLNode::NoteListKept()
{
    if (m_parent) {
        if (auto* siblings = m_parent->m_childList.Kept())
            siblings->NoteItemKeepsLists();
    }
}

void TXMLNode::ReplaceAttributeList(Ref<TXMLNodeList> list)
{
    if (Host())
        return;
    // Every attribute write drops the list, and most elements never had one built: nothing
    // to release, and the hosted nodes keep none of their own.
    if (!list && !m_attributeList.Holds()) {
        m_standInSeenEmpty = false;
        return;
    }
    if (list)
        NoteListKept();
    ReleaseList(m_attributeList, list);
    ForEachHostedNode([](TXMLNode&) { return true; }, [&](TXMLNode& h) { h.ReplaceAttributeList(list); });
}

void TXMLNode::ReplaceChildList(Ref<TXMLNodeList> list)
{
    if (Host())
        return;
    if (list)
        NoteListKept();
    ReleaseList(m_childList, list);
    ForEachHostedNode([](TXMLNode&) { return true; }, [&](TXMLNode& h) { h.ReplaceChildList(list); });
}

Ref<TXMLNodeList> TXMLNode::BuildAttributeList()
{
    auto attributes = AttributeMapOf(m_domNode);
    return BuildAttributeListFrom(attributes.get());
}

Ref<TXMLNodeList> TXMLNode::BuildAttributeListFrom(IDOMNamedNodeMap* attributes)
{
    auto* document = DocumentObject();
    NodeAllocationScope scope(document ? document->NodeArena() : nullptr);
    auto list = TXMLNodeList::MakeInScope(this, TXMLNodeList::Role::Attributes);
    if (attributes) {
        int count = attributes->Length();
        list->Reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            auto attribute = attributes->Item(i);
            list->AddWhileBuilding(Ref<TXMLNode>::Adopt(new TXMLNode(document, attribute.get())));
        }
    }
    return list;
}

Ref<TXMLNodeList> TXMLNode::BuildChildList()
{
    auto* document = DocumentObject();
    NodeAllocationScope scope(document ? document->NodeArena() : nullptr);
    int nodeType = m_nodeType;
    auto list = TXMLNodeList::MakeInScope(this, TXMLNodeList::Role::Children);
    // Not every DOM is asked cheaply: a node that can have no children is not asked at all, and
    // another for its first child, which it needs next, rather than whether it has one.
    if (CannotHaveChildren(nodeType))
        return list;
    Ref<IDOMNode> first = nodeType == DOCUMENT_NODE ? nullptr : m_domNode->FirstChild();
    if (nodeType == DOCUMENT_NODE ? !m_domNode->HasChildNodes() : !first)
        return list;
    // The children are kept by the list being built: they hold nothing of this node.
    struct Building {
        TXMLNode& node;
        bool was;
        ~Building() { node.m_buildingChildren = was; }
    } building { *this, std::exchange(m_buildingChildren, true) };
    // Gathered first, so that the list takes exactly the room it needs. The first ones are held
    // as plain references, so that a short list costs no row of empty handles.
    struct Gathered {
        TXMLNode* items[16];
        size_t count { 0 };
        ~Gathered()
        {
            for (size_t i = 0; i < count; ++i) {
                if (items[i])
                    items[i]->Release();
            }
        }
    } gathered;
    // Through the overridable hook, which a derived node may override to choose the class of
    // its children; a plain node's hook is WrapChild, called directly since it answers the
    // node object as it is.
    bool plainHook = m_knownPlain || typeid(*this) == typeid(TXMLNode);
    // The scope above is the document's: a node that is not hosted makes its children in it.
    bool inScope = !Host();
    // Into the list, which has the room by then.
    auto moveGathered = [&] {
        for (size_t i = 0; i < gathered.count; ++i)
            list->AddWhileBuilding(Ref<TXMLNode>::Adopt(gathered.items[i]));
        gathered.count = 0;
    };
    // Inline in each loop below, so that a child costs no call of its own.
    auto add = [&](Ref<IDOMNode> child) XSDMILL_ALWAYS_INLINE {
        Ref<TXMLNode> object;
        if (plainHook && inScope) {
            object = WrapChildInScope(std::move(child), document);
        } else if (plainHook) {
            object = WrapChild(child);
        } else {
            Ref<IXMLNode> made = NewChildNode(child);
            object = NodeObject(made.get());
        }
        if (list->Size() == 0 && gathered.count < std::size(gathered.items)) {
            gathered.items[gathered.count++] = object.leak();
            return;
        }
        if (list->Size() == 0) {
            list->Reserve(2 * std::size(gathered.items));
            moveGathered();
        }
        list->AddWhileBuilding(std::move(object));
    };
    if (nodeType == DOCUMENT_NODE) {
        // The top-level nodes are read by index: not every DOM gives the siblings of a
        // document type.
        auto children = m_domNode->ChildNodes();
        int count = children->Length();
        for (int i = 0; i < count; ++i)
            add(children->Item(i));
    } else if (plainHook && inScope) {
        // The sibling links cost a DOM nothing, where a child list object may. Making a plain
        // child changes no DOM node, so the next one is found first and the reference to each
        // handed to its node object.
        for (Ref<IDOMNode> child = std::move(first); child;) {
            Ref<IDOMNode> next = child->NextSibling();
            add(std::move(child));
            child = std::move(next);
        }
    } else {
        for (Ref<IDOMNode> child = std::move(first); child; child = child->NextSibling())
            add(child);
    }
    if (list->Size() == 0) {
        list->Reserve(gathered.count);
        moveGathered();
    }
    return list;
}

} // namespace xsdmill
