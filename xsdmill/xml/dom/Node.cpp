/*
 * Implements the tree operations that the engine's nodes share, from reference counting and
 * destruction to insertion, cloning and text. Interface calls turn their arguments into engine
 * nodes with ToNode, check them, then change the child chain through LinkChild and UnlinkChild,
 * which also tell the child list. An unreferenced node lives by its parent link, so code that
 * unlinks one must relink it, hold a Ref to it or destroy it. Walks over a subtree use a vector or
 * the parent links instead of recursion, so a deep tree costs no call stack.
 */
#include "xsdmill/xml/dom/Node.h"

#include "xsdmill/base/CachedCast.h"
#include "xsdmill/xml/dom/CharacterData.h"
#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/DocumentType.h"
#include "xsdmill/xml/dom/Element.h"
#include "xsdmill/xml/dom/EngineMessages.h"
#include "xsdmill/xml/dom/NodeLists.h"
#include "xsdmill/xml/dom/Serializer.h"
#include "xsdmill/xml/idom/DOMMessages.h"
#include "xsdmill/xml/idom/DOMVendor.h"

namespace xsdmill::dom {

namespace {

// Children proper, as opposed to the attributes, entities and notations a node also owns.
bool IsChildOf(const Node* node, const Node* parent)
{
    // LinkOwned sets the same parent link on attributes, entities and notations, so comparing
    // parents alone would let RemoveChild try to take an attribute out of the child chain.
    return node->Parent() == parent && node->Kind() != ATTRIBUTE_NODE && node->Kind() != ENTITY_NODE && node->Kind() != NOTATION_NODE;
}

WideString KindName(DOMNodeType kind)
{
    switch (kind) {
    case ELEMENT_NODE: return u"element";
    case ATTRIBUTE_NODE: return u"attribute";
    case TEXT_NODE: return u"text";
    case CDATA_SECTION_NODE: return u"CDATA section";
    case ENTITY_REFERENCE_NODE: return u"entity reference";
    case ENTITY_NODE: return u"entity";
    case PROCESSING_INSTRUCTION_NODE: return u"processing instruction";
    case COMMENT_NODE: return u"comment";
    case DOCUMENT_NODE: return u"document";
    case DOCUMENT_TYPE_NODE: return u"document type";
    case DOCUMENT_FRAGMENT_NODE: return u"document fragment";
    case NOTATION_NODE: return u"notation";
    }
    return u"unknown";
}

} // namespace

bool IsContentKind(DOMNodeType kind)
{
    switch (kind) {
    case ELEMENT_NODE:
    case TEXT_NODE:
    case CDATA_SECTION_NODE:
    case ENTITY_REFERENCE_NODE:
    case PROCESSING_INSTRUCTION_NODE:
    case COMMENT_NODE:
        return true;
    default:
        return false;
    }
}

Node* ToNodeOrNull(IDOMNode* node)
{
    if (!node)
        return nullptr;
    // Node has IDOMNodeQuery as a virtual base, and C++ forbids a static_cast down from a virtual
    // base, hence the dynamic cast.
    auto* engineNode = CachedDynamicCast<Node>(node);
    if (!engineNode)
        throw DOMException(Format(Messages::ForeignNode, VendorName));
    return engineNode;
}

Node* ToNode(IDOMNode* node)
{
    if (!node)
        throw DOMException(WideString(DOMMessages::NodeCannotBeNull));
    return ToNodeOrNull(node);
}

bool HasCoreFeature(WideStringView feature, WideStringView version)
{
    bool known = EqualsIgnoringAsciiCase(feature, u"Core") || EqualsIgnoringAsciiCase(feature, u"XML");
    return known && (version.empty() || version == u"1.0" || version == u"2.0");
}

// A document drops its own rare data in its destructor, other nodes theirs in Free or Destruct.
Node::~Node() = default;

void Node::AddRef()
{
    // Only the step from 0 to 1 reaches the document, so three references to one node are reported
    // once. A document has no m_document to tell.
    if (m_refCount++ == 0 && m_kind != DOCUMENT_NODE)
        m_document->NodeReferenced();
}

void Node::Release()
{
    if (--m_refCount > 0)
        return;
    if (m_kind == DOCUMENT_NODE) {
        static_cast<Document*>(this)->LastReferenceGone();
        return;
    }
    // The node may be gone after the branches below, so its document is read first and told last.
    // A node that still has a parent stays, being owned by it, though an attribute is passed to
    // its holder's DropAttributeNode.
    Document* document = m_document;
    if (!m_parent)
        DestroyTree(this);
    else if (m_kind == ATTRIBUTE_NODE)
        static_cast<AttributeHolder*>(m_parent)->DropAttributeNode(static_cast<Attr*>(this));
    document->NodeUnreferenced();
}

void Node::DestroyTree(Node* root)
{
    // ReleaseOwned detaches what a node owns and hands over the unreferenced part, so a node is
    // emptied before it is freed, and a referenced descendant keeps its own subtree.
    std::vector<Node*> pending;
    root->ReleaseOwned(pending);
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        node->ReleaseOwned(pending);
        Free(node);
    }
    Free(root);
}

void Node::Free(Node* node)
{
    if (node->m_kind == DOCUMENT_NODE) {
        delete static_cast<Document*>(node);
        return;
    }
    // Arena, rare data and size are dealt with before the destructor runs, since neither
    // m_document nor the virtual AllocationSize can be used after it.
    NodeArena& arena = node->m_document->Arena();
    if (node->m_hasRareData)
        node->DropRareData();
    size_t size = node->AllocationSize();
    node->~Node();
    arena.Deallocate(node, size);
}

void Node::Destruct(Node* node)
{
    if (node->m_hasRareData)
        node->DropRareData();
    node->~Node();
}

bool Node::ReleaseOutsideArena()
{
    switch (m_kind) {
    case ELEMENT_NODE:
        static_cast<AttributeHolder*>(this)->ReleaseSlotsOutsideArena();
        break;
    case TEXT_NODE:
    case CDATA_SECTION_NODE:
    case COMMENT_NODE:
        static_cast<CharacterData*>(this)->m_data.Clear();
        break;
    case PROCESSING_INSTRUCTION_NODE:
        static_cast<ProcessingInstruction*>(this)->m_data.Clear();
        break;
    default:
        return false;
    }
    if (m_hasRareData)
        DropRareData();
    return true;
}

Document& Node::OwnerDocumentRef()
{
    return m_kind == DOCUMENT_NODE ? static_cast<Document&>(*this) : *m_document;
}

NodeRareData& Node::Rare()
{
    Document& document = OwnerDocumentRef();
    if (m_hasRareData)
        return *document.RareDataOf(*this);
    NodeRareData* rare;
    // Rare data of a document comes from the heap, that of other nodes from the arena; the catch
    // block and DropRareData must choose by the same test.
    if (m_kind == DOCUMENT_NODE) {
        rare = new NodeRareData(*this);
    } else {
        void* memory = document.Arena().Allocate(sizeof(NodeRareData));
        rare = new (memory) NodeRareData(*this);
    }
    try {
        document.AttachRareData(*this, rare);
    } catch (...) {
        if (m_kind == DOCUMENT_NODE) {
            delete rare;
        } else {
            rare->~NodeRareData();
            document.Arena().Deallocate(rare, sizeof(NodeRareData));
        }
        throw;
    }
    // Set only once the document holds the data, so a failed attach leaves the node as though it
    // had never been asked.
    m_hasRareData = true;
    return *rare;
}

void Node::DropRareData()
{
    Document& document = OwnerDocumentRef();
    NodeRareData* rare = document.DetachRareData(*this);
    m_hasRareData = false;
    if (m_kind == DOCUMENT_NODE) {
        delete rare;
        return;
    }
    rare->~NodeRareData();
    document.Arena().Deallocate(rare, sizeof(NodeRareData));
}

Ref<IDOMNode> Node::ParentNode()
{
    return Ref<IDOMNode>(m_parent);
}

Ref<IDOMNodeList> Node::ChildNodes()
{
    return Ref<IDOMNodeList>(&Rare().childNodes);
}

Ref<IDOMNode> Node::FirstChild()
{
    return Ref<IDOMNode>(FirstChildNode());
}

Ref<IDOMNode> Node::LastChild()
{
    return Ref<IDOMNode>(LastChildNode());
}

Ref<IDOMNode> Node::PreviousSibling()
{
    return Ref<IDOMNode>(Previous());
}

Ref<IDOMNode> Node::NextSibling()
{
    return Ref<IDOMNode>(m_next);
}

Ref<IDOMDocument> Node::OwnerDocument()
{
    return Ref<IDOMDocument>(m_document);
}

void Node::MoveInto(Document& target)
{
    RenameInto(target);
    if (m_hasRareData) {
        // Its memory stays where it is, in an arena the target now holds.
        target.AttachRareData(*this, nullptr);
        // The entry made with null comes first: if making it throws, the old document has not yet
        // detached the data.
        target.AttachRareData(*this, m_document->DetachRareData(*this));
    }
    m_document = &target;
}

void Node::ChildrenChanged(int added)
{
    if (m_hasRareData)
        Rare().childNodes.ChildrenChanged(added);
}

void Node::LinkChild(Node* child, Node* before)
{
    XSDMILL_ASSERT(IsParentNode());
    static_cast<ContainerNode*>(this)->m_children.InsertBefore(child, before);
    child->m_parent = this;
    ChildrenChanged(1);
}

// The child is not freed here even when nobody references it; that is left to the caller, which
// may be about to link it elsewhere.
void Node::UnlinkChild(Node* child)
{
    static_cast<ContainerNode*>(this)->m_children.Remove(child);
    child->m_parent = nullptr;
    ChildrenChanged(-1);
}

void Node::CheckCanTake(Node* child, Node* replacing)
{
    DOMNodeType kind = child->Kind();
    if (!AcceptsChild(kind))
        throw DOMException(Format(Messages::HierarchyRequest, KindName(kind), KindName(Kind())));
    // Only a node with children can be an ancestor of this one: leaves skip the walk up.
    if (child == this)
        throw DOMException(WideString(Messages::InsertAncestor));
    if (child->FirstChildNode()) {
        for (Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
            if (ancestor == child)
                throw DOMException(WideString(Messages::InsertAncestor));
        }
    }
    // The remaining rules hold a document to one element and one document type. The node being
    // replaced does not count, nor does the child itself, so the root element can be moved among
    // its siblings.
    if (m_kind != DOCUMENT_NODE)
        return;
    auto& document = static_cast<Document&>(*this);
    if (kind == ELEMENT_NODE) {
        Element* existing = document.FirstElementChild();
        if (existing && existing != replacing && existing != child)
            throw DOMException(WideString(Messages::SecondDocumentElement));
    } else if (kind == DOCUMENT_TYPE_NODE) {
        DocumentType* existing = document.FirstDocumentType();
        if (existing && existing != replacing && existing != child)
            throw DOMException(WideString(Messages::SecondDocumentType));
    } else if (kind == TEXT_NODE) {
        if (!static_cast<TextNode*>(child)->m_data.IsWhiteSpace())
            throw DOMException(WideString(Messages::TextAtDocumentLevel));
    }
}

Node* Node::InsertChecked(Node* newChild, Node* before, Node* replacing)
{
    Document& document = OwnerDocumentRef();
    if (newChild->Kind() == DOCUMENT_FRAGMENT_NODE) {
        std::vector<Node*> moving;
        int elements = 0;
        for (Node* child = newChild->FirstChildNode(); child; child = child->m_next) {
            CheckCanTake(child, replacing);
            // No child moves while the fragment is checked, so CheckCanTake cannot see an earlier
            // element of the same fragment. The count does: for a document, a fragment with two
            // elements fails at the second, before anything has changed.
            if (child->Kind() == ELEMENT_NODE && ++elements > 1 && m_kind == DOCUMENT_NODE)
                throw DOMException(WideString(Messages::SecondDocumentElement));
            moving.push_back(child);
        }
        if (newChild->m_document != &document)
            document.Adopt(newChild);
        // The children were gathered beforehand because LinkChild rewrites their sibling links.
        // Inserting each before the same node keeps their order: X and Y put before B in A, B give
        // A, X, Y, B.
        for (Node* child : moving) {
            newChild->UnlinkChild(child);
            LinkChild(child, before);
        }
        return newChild;
    }
    CheckCanTake(newChild, replacing);
    // The node is already in place; going on would unlink it and then use it as its own anchor.
    if (newChild == before)
        return newChild;
    if (newChild->m_document != &document)
        document.Adopt(newChild);
    else if (newChild->m_parent)
        newChild->m_parent->UnlinkChild(newChild);
    LinkChild(newChild, before);
    return newChild;
}

Ref<IDOMNode> Node::InsertBefore(IDOMNode* newChild, IDOMNode* refChild)
{
    Node* node = ToNode(newChild);
    Node* before = ToNode(refChild);
    if (!IsChildOf(before, this))
        throw DOMException(WideString(Messages::NotAChild));
    Ref<IDOMNode> result(node);
    InsertChecked(node, before, nullptr);
    return result;
}

Ref<IDOMNode> Node::AppendChild(IDOMNode* newChild)
{
    Node* node = ToNode(newChild);
    // The very object passed in is answered, not another view of the node.
    Ref<IDOMNode> result(newChild);
    InsertChecked(node, nullptr, nullptr);
    return result;
}

Ref<IDOMNode> Node::ReplaceChild(IDOMNode* newChild, IDOMNode* oldChild)
{
    Node* node = ToNode(newChild);
    Node* old = ToNode(oldChild);
    if (!IsChildOf(old, this))
        throw DOMException(WideString(Messages::NotAChild));
    Ref<IDOMNode> result(old);
    // InsertChecked would leave the node where it is and the unlink below would then remove it, so
    // replacing a node by itself ends here.
    if (node == old)
        return result;
    // The new node goes in first, so a refused one leaves the old child in place. Replacing B by X
    // in A, B, C passes through A, X, B, C.
    InsertChecked(node, old, old);
    UnlinkChild(old);
    return result;
}

Ref<IDOMNode> Node::RemoveChild(IDOMNode* child)
{
    Node* node = ToNode(child);
    if (!IsChildOf(node, this))
        throw DOMException(WideString(Messages::NotAChild));
    // Taken before the unlink: once the node has no parent, giving up its last reference destroys
    // it, which is how a removed child that the caller drops gets freed.
    Ref<IDOMNode> result(node);
    UnlinkChild(node);
    return result;
}

Ref<Node> Node::CloneInto(Document& target, bool deep)
{
    Ref<Node> copy(CloneShallowInto(target));
    if (deep) {
        std::vector<std::pair<Node*, Node*>> pending { { this, copy.get() } };
        while (!pending.empty()) {
            auto [source, destination] = pending.back();
            pending.pop_back();
            for (Node* child = source->FirstChildNode(); child; child = child->m_next) {
                Node* childCopy = child->CloneShallowInto(target);
                // Each copy is linked at once and owned by its parent, with only the root held by
                // a Ref, so an exception later on destroys the partial tree along with the root.
                destination->LinkChild(childCopy);
                if (child->FirstChildNode())
                    pending.emplace_back(child, childCopy);
            }
        }
    }
    return copy;
}

Ref<IDOMNode> Node::CloneNode(bool deep)
{
    return CloneInto(OwnerDocumentRef(), deep);
}

void Node::Normalize()
{
    std::vector<Node*> pending { this };
    while (!pending.empty()) {
        Node* parent = pending.back();
        pending.pop_back();
        Node* child = parent->FirstChildNode();
        while (child) {
            Node* next = child->m_next;
            if (child->Kind() == TEXT_NODE) {
                auto* text = static_cast<TextNode*>(child);
                if (next && next->Kind() == TEXT_NODE) {
                    // A run is gathered in one string and assigned once, to its first node: texts
                    // a, b, c become abc in the node that held a. A CDATA section ends the run.
                    WideString merged = text->m_data.ToWide();
                    while (next && next->Kind() == TEXT_NODE) {
                        static_cast<TextNode*>(next)->m_data.AppendTo(merged);
                        Node* after = next->m_next;
                        parent->UnlinkChild(next);
                        if (next->RefCount() == 0)
                            DestroyTree(next);
                        next = after;
                    }
                    text->m_data.Assign(merged, OwnerDocumentRef().Arena());
                }
                if (text->m_data.IsEmpty()) {
                    parent->UnlinkChild(text);
                    if (text->RefCount() == 0)
                        DestroyTree(text);
                }
            } else if (child->FirstChildNode()) {
                pending.push_back(child);
            }
            child = next;
        }
    }
}

bool Node::NodeValueEquals(WideStringView text, bool ignoringAsciiCase)
{
    WideString value = NodeValue();
    return ignoringAsciiCase ? EqualsIgnoringAsciiCase(value, text) : WideStringView(value) == text;
}

bool Node::Supports(const WideString& feature, const WideString& version)
{
    return HasCoreFeature(feature, version);
}

WideString Node::Text()
{
    WideString text;
    Node* node = FirstChildNode();
    while (node) {
        if (node->Kind() == TEXT_NODE || node->Kind() == CDATA_SECTION_NODE)
            static_cast<TextNode*>(node)->m_data.AppendTo(text);
        if (Node* child = node->FirstChildNode()) {
            node = child;
            continue;
        }
        // With no children to enter, the walk climbs to the nearest ancestor that has a next
        // sibling, stopping at this node so that its own siblings are not read. For x, a child
        // element holding y, then z, it climbs from y to that child, goes on to z and answers xyz.
        while (node && node != this && !node->m_next)
            node = node->m_parent;
        if (!node || node == this)
            break;
        node = node->m_next;
    }
    return text;
}

void Node::SetText(const WideString& text)
{
    // Documents are refused here, which is also why m_document can be dereferenced below: it is
    // empty only for a document.
    if (m_kind != ELEMENT_NODE && m_kind != DOCUMENT_FRAGMENT_NODE && m_kind != ENTITY_REFERENCE_NODE)
        throw DOMException(Format(Messages::NotText, KindName(Kind())));
    while (Node* child = FirstChildNode()) {
        UnlinkChild(child);
        if (child->RefCount() == 0)
            DestroyTree(child);
    }
    if (!text.empty())
        LinkChild(MakeNode<TextNode>(*m_document, CompactText(text, m_document->Arena())));
}

WideString Node::Xml()
{
    return SerializeToText(*this);
}

WideString Node::TransformNode(IDOMNode*)
{
    // The four calls from here on ignore their arguments, and the operation they report may be
    // named differently from the method, as selectSingleNode is for SelectNode.
    RaiseNotSupported(u"transformNode", VendorName);
}

void Node::TransformNodeToDocument(IDOMNode*, IDOMDocument*)
{
    RaiseNotSupported(u"transformNodeToObject", VendorName);
}

Ref<IDOMNode> Node::SelectNode(const WideString&)
{
    RaiseNotSupported(u"selectSingleNode", VendorName);
}

Ref<IDOMNodeList> Node::SelectNodes(const WideString&)
{
    RaiseNotSupported(u"selectNodes", VendorName);
}

} // namespace xsdmill::dom
