/*
 * Keeps a node object's ordered entries and tells the owner about changes to them. Insertions
 * through InsertAt add formatting texts where indentation applies, then reach InsertReported,
 * which reports, stores and reports again; removal by index, by name or of everything ends in
 * Detach, which works the same way. Entries live in m_items from slot m_head on, and the indexes
 * callers pass count from there. A text may be stored as a bare DOM node, so code that needs a
 * node object goes through NodeAt, which makes one, while searches use MadeNodeAt and leave such
 * texts as they are.
 */
#include "xsdmill/xml/XMLNodeList.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/NodeNames.h"
#include "xsdmill/xml/NodeObjectArena.h"
#include "xsdmill/xml/XMLDocument.h"
#include "xsdmill/xml/XMLMessages.h"
#include "xsdmill/xml/XMLNode.h"

namespace xsdmill {

// For a child list with an owner, the namespace passed in does not last: the first read replaces
// it with the owner's.
TXMLNodeList::TXMLNodeList(TXMLNode* owner, Role role, WideString defaultNamespace)
    : m_owner(owner)
    , m_defaultNamespace(SharedNamespace(owner, std::move(defaultNamespace)))
    , m_role(role)
    , m_ownerNamespaceUnread(role == Role::Children && owner)
{
}

TXMLNodeList::TXMLNodeList(TXMLNode* owner, Role role)
    : m_owner(owner)
    , m_role(role)
    , m_ownerNamespaceUnread(role == Role::Children && owner)
{
}

const WideString& TXMLNodeList::DefaultNamespace() const
{
    static const WideString none;
    ReadOwnerNamespace();
    return m_defaultNamespace ? m_defaultNamespace->Text() : none;
}

void TXMLNodeList::ReadOwnerNamespace() const
{
    if (!m_ownerNamespaceUnread)
        return;
    // Cleared before the owner is asked, so a request for the namespace that comes back here
    // during the call does not start a second read.
    m_ownerNamespaceUnread = false;
    m_defaultNamespace = SharedNamespace(m_owner, m_owner->NamespaceName());
}

Ref<SharedText> TXMLNodeList::SharedNamespace(TXMLNode* owner, WideString namespaceURI)
{
    if (namespaceURI.empty())
        return {};
    // Lists within a document share one text through it; without a document the list gets a text
    // of its own.
    if (TXMLDocument* document = owner ? owner->DocumentObject() : nullptr)
        return document->ShareListNamespace(std::move(namespaceURI));
    return MakeRef<SharedText>(std::move(namespaceURI));
}

Ref<TXMLNodeList> TXMLNodeList::Make(TXMLNode* owner, Role role, WideString defaultNamespace)
{
    TXMLDocument* document = owner ? owner->DocumentObject() : nullptr;
    // The scope must still be open when MakeRef allocates, since operator new of this class takes
    // its memory from the arena. Without an owner or document, the scope is opened with a null
    // arena.
    NodeAllocationScope scope(document ? document->NodeArena() : nullptr);
    return MakeRef<TXMLNodeList>(owner, role, std::move(defaultNamespace));
}

Ref<TXMLNodeList> TXMLNodeList::MakeInScope(TXMLNode* owner, Role role)
{
    return MakeRef<TXMLNodeList>(owner, role);
}

TXMLNodeList::~TXMLNodeList()
{
    // The owner must hear of this before the hold is dropped: that hold may be the last reference
    // to it, and m_owner could not be used afterwards.
    if (m_unkept && m_owner)
        m_owner->UnkeptListGone(this);
    DropOwnerHold();
}

TXMLNodeList& TXMLNodeList::NoAttributes()
{
    // Shared across documents and threads: it counts nothing, so nothing in it is written.
    static TXMLNodeList* const shared = [] {
        static TXMLNodeList list(nullptr, Role::Attributes, WideString());
        // Set inside the initializer of the outer static, so no caller can get the list while it
        // would still count references.
        list.m_shared = true;
        return &list;
    }();
    return *shared;
}

void TXMLNodeList::AddRef()
{
    if (!m_shared)
        RefCounted::AddRef();
}

void TXMLNodeList::Release()
{
    if (m_shared)
        return;
    // Decided before the count drops, because releasing the last reference destroys the list and
    // its fields with it. Going from 2 to 1 leaves one holder, so the list is still there to be
    // passed to the owner; going from 1 to 0 leaves walkedBy null and nothing here is touched
    // again.
    TXMLNode* walkedBy = RefCount() == 2 && m_itemsKeepLists && m_role == Role::Children && !NodeObjectArena::IsReleasingDocument(this) ? m_owner : nullptr;
    RefCounted::Release();
    if (walkedBy)
        walkedBy->ChildListWalkedPast(this);
}

// Takes at most one reference however often it is called, which lets DropOwnerHold give back
// exactly one.
void TXMLNodeList::HoldOwner()
{
    if (m_owner && !m_holdsOwner) {
        m_owner->AddRef();
        m_holdsOwner = true;
    }
}

void TXMLNodeList::DropOwnerHold()
{
    if (m_holdsOwner) {
        // Cleared before the release, which may destroy the owner and lead back to this list; a
        // nested call then finds nothing left to release.
        m_holdsOwner = false;
        m_owner->Release();
    }
}

void TXMLNodeList::MarkUnkept()
{
    m_unkept = true;
    HoldOwner();
}

IDOMNode* TXMLNodeList::DOMNodeAt(size_t index) const
{
    const NodeListEntry& entry = m_items[m_head + index];
    if (IDOMNode* text = entry.TextAlone())
        return text;
    return entry.Object()->DOMNode();
}

// Takes a slot of m_items, not an index counted from m_head. It needs an owner, which is why
// OwnerGone converts the remaining texts of a list still held elsewhere before it clears the link.
// The returned pointer is borrowed from the entry, which now holds the object.
TXMLNode* TXMLNodeList::MakeTextObject(size_t slot) const
{
    NodeListEntry& entry = m_items[slot];
    Ref<TXMLNode> object = m_owner->ObjectForListedText(*this, entry.TextAlone());
    TXMLNode* made = object.get();
    entry = NodeListEntry(std::move(object));
    return made;
}

void TXMLNodeList::MakeTextObjects()
{
    for (size_t i = m_head; i < m_items.Size(); ++i) {
        if (m_items[i].TextAlone())
            MakeTextObject(i);
    }
}

// The index must already be checked. With m_head 3 and 10 slots the list has 7 items: index 7
// appends, index 0 fills the vacant slot 2 without moving anything, and an index between them
// shifts the entries behind it.
void TXMLNodeList::InsertItem(size_t index, NodeListEntry node)
{
    // Most insertions append.
    if (m_head + index == m_items.Size()) {
        m_items.PushBack(std::move(node));
        return;
    }
    if (index == 0 && m_head > 0) {
        m_items[--m_head] = std::move(node);
        return;
    }
    m_items.Insert(m_head + index, std::move(node));
}

void TXMLNodeList::AppendItem(TXMLNode* node)
{
    XSDMILL_ASSERT(m_role == Role::Items && node);
    m_items.PushBack(Ref<TXMLNode>(node));
}

void TXMLNodeList::EraseItem(size_t index)
{
    if (index != 0) {
        m_items.Erase(m_head + index);
        return;
    }
    // Emptying the slot lets go of the node at once, although the slot itself stays until the
    // array is compacted.
    m_items[m_head++] = nullptr;
    if (m_head == m_items.Size()) {
        m_items.Clear();
        // Compacts only when at least half of the slots are vacant, so no more entries move than
        // were removed before. With 32 slots this happens at the 16th front removal, with 40 slots
        // at the 20th.
        m_head = 0;
    } else if (m_head >= 16 && m_head * 2 >= m_items.Size()) {
        m_items.EraseRange(0, m_head);
        m_head = 0;
    }
}

int TXMLNodeList::Count()
{
    return static_cast<int>(Size());
}

// Integers and booleans are taken as positions; any other kind is read as text and looked up as a
// name in the default namespace, so the text "3" is a name and not an index.
Ref<IXMLNode> TXMLNodeList::Entry(const Variant& indexOrName)
{
    auto kind = indexOrName.GetKind();
    if (kind == Variant::Kind::Integer || kind == Variant::Kind::Boolean)
        return At(static_cast<int>(indexOrName.AsInteger()));

    WideString name = indexOrName.AsText();
    if (auto node = FindByName(name))
        return node;
    if (auto* owner = m_owner) {
        auto* document = owner->DocumentObject();
        if (document && document->Options().Has(doNodeAutoCreate)) {
            Ref<IXMLNode> created;
            // The handler answers by filling `created`; nothing is inserted here. A separate item
            // list reports to nobody, so for it a missing name ends in the exception below even
            // with the option set.
            Report(nloCreate, created, true, Variant(name));
            if (created)
                return created;
        }
    }
    throw EXMLDocError(Format(XMLMessages::NodeNotFound, name));
}

int TXMLNodeList::Append(IXMLNode* node)
{
    InsertAt(-1, node);
    return Count() - 1;
}

void TXMLNodeList::RemoveAll()
{
    while (m_lock.test_and_set(std::memory_order_acquire)) { }
    // Clears the flag on every way out, including an exception thrown by a handler that refuses
    // the removal.
    struct Unlock {
        std::atomic_flag& flag;
        ~Unlock() { flag.clear(std::memory_order_release); }
    } unlock { m_lock };
    while (Size() > 0) {
        size_t before = Size();
        // NodeAt makes a node object for a text held alone, which Detach needs because it finds
        // entries by their object. Taking the front item lets EraseItem advance m_head instead of
        // shifting the rest.
        Ref<IXMLNode> first(NodeAt(0));
        Detach(first);
        XSDMILL_ASSERT(Size() < before);
    }
}

int TXMLNodeList::RemoveAt(int index)
{
    return Detach(At(index));
}

int TXMLNodeList::RemoveNamed(const WideString& name)
{
    return RemoveNamed(name, DefaultNamespace());
}

int TXMLNodeList::RemoveNamed(const WideString& name, const WideString& namespaceURI)
{
    int position = PositionOf(name, namespaceURI);
    if (position < 0)
        return -1;
    return Detach(NodeAt(static_cast<size_t>(position)));
}

Ref<IXMLNode> TXMLNodeList::Front()
{
    return Size() ? Ref<IXMLNode>(NodeAt(0)) : nullptr;
}

Ref<IXMLNode> TXMLNodeList::Back()
{
    return Size() ? Ref<IXMLNode>(NodeAt(Size() - 1)) : nullptr;
}

Ref<IXMLNode> TXMLNodeList::FindByName(const WideString& name)
{
    return FindByName(name, DefaultNamespace());
}

Ref<IXMLNode> TXMLNodeList::FindByName(const WideString& name, const WideString& namespaceURI)
{
    int position = PositionOf(name, namespaceURI);
    return position < 0 ? nullptr : Ref<IXMLNode>(NodeAt(static_cast<size_t>(position)));
}

Ref<IInterface> TXMLNodeList::FindByInterface(const InterfaceId& interfaceId)
{
    for (size_t i = 0; i < Size(); ++i) {
        IXMLNode* node = NodeAt(i);
        if (interfaceId.IsSupportedBy(node))
            return Ref<IInterface>(node);
    }
    return nullptr;
}

Ref<IXMLNode> TXMLNodeList::SiblingOf(IXMLNode* node, int distance)
{
    // A node that is not in the list has no siblings in it.
    int position = PositionOf(node);
    if (position < 0)
        return nullptr;
    // Widened so that a large distance cannot overflow: position 2 plus 2147483647 becomes a
    // target past the end and gives null.
    long long target = static_cast<long long>(position) + distance;
    if (target < 0 || target >= Count())
        return nullptr;
    return NodeAt(static_cast<size_t>(target));
}

Ref<IXMLNode> TXMLNodeList::At(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(index);
    return NodeAt(static_cast<size_t>(index));
}

// Compares node objects, not interface pointers. A text held alone can be passed over, since a
// caller holding its node object would have had it put into the entry. Null and nodes from
// elsewhere give -1.
int TXMLNodeList::PositionOf(IXMLNode* node)
{
    TXMLNode* object = node ? NodeObject(node) : nullptr;
    if (!object)
        return -1;
    for (size_t i = 0; i < Size(); ++i) {
        if (MadeNodeAt(i) == object)
            return static_cast<int>(i);
    }
    return -1;
}

int TXMLNodeList::PositionOf(const WideString& name)
{
    return PositionOf(name, DefaultNamespace());
}

int TXMLNodeList::PositionOf(const WideString& name, const WideString& namespaceURI)
{
    for (size_t i = 0; i < Size(); ++i) {
        if (TXMLNode* object = MadeNodeAt(i)) {
            auto dom = object->UnderlyingNode();
            // Names are compared on the DOM nodes in both branches, so a search by name makes no
            // objects for texts.
            if (NodeMatchesName(dom.get(), name, namespaceURI))
                return static_cast<int>(i);
        } else if (NodeMatchesName(DOMNodeAt(i), name, namespaceURI)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The node goes by reference, so a handler can replace it or, for nloCreate, supply it. Lists of
// items and lists without an owner stay silent.
void TXMLNodeList::Report(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName, bool ownerHeld)
{
    if (m_role == Role::Items)
        return;
    auto* owner = m_owner;
    if (!owner)
        return;
    // The handlers may let go of the last reference to the owner.
    Ref<TXMLNode> keepOwner(ownerHeld ? nullptr : owner);
    if (m_role == Role::Children)
        owner->ChildListChanged(this, operation, node, before, indexOrName);
    else
        owner->AttributeListChanged(this, operation, node, before, indexOrName);
}

// Index -1 appends, and Count() is accepted as the end. All checks come before the first report,
// and an exception from that report leaves the list as it was.
int TXMLNodeList::InsertReported(int index, IXMLNode* node, bool ownerHeld)
{
    if (index < -1 || index > Count())
        throw EListError(index);
    // Every node of this layer is a node object; the list holds them as such.
    TXMLNode* given = m_owner ? m_owner->ObjectOfChildInMaking(node) : nullptr;
    if (!given && node)
        given = NodeObject(node);
    if (!given)
        throw EInterfaceNotSupported();
    if (m_shared)
        throw EXMLDocError(XMLMessages::AttributesNotSupported);
    if (m_role == Role::Items) {
        // A separate item list reports to nobody.
        size_t position = index == -1 ? Size() : static_cast<size_t>(index);
        InsertItem(position, Ref<TXMLNode>(given));
        return static_cast<int>(position);
    }
    // Held once for both reports; `item` keeps the node, which the list holds from the insertion on.
    Ref<TXMLNode> keepOwner(ownerHeld || !m_owner ? nullptr : m_owner);
    Ref<IXMLNode> item(node);
    Variant indexValue(index);
    Report(nloInsert, item, true, indexValue, true);
    // A handler of the first report may have put another node in `item`; that one is then stored.
    TXMLNode* object = item.get() == node ? given : NodeObject(item);
    if (!object)
        throw EInterfaceNotSupported();
    // Worked out after the first report, which may have changed the count. The reports themselves
    // still carry the index as given, so handlers see an append as -1.
    int position = index == -1 ? Count() : index;
    InsertItem(static_cast<size_t>(position), Ref<TXMLNode>(object));
    if (m_owner)
        m_owner->ListInserted(this, object);
    Report(nloInsert, item, false, indexValue, true);
    return position;
}

int TXMLNodeList::InsertFormattingNode(int index, bool lineBreak, int indents)
{
    auto* owner = m_owner;
    if (!owner->TakesFormattingNodesAlone())
        return InsertReported(index, NewFormattingNode(lineBreak, indents).get());
    if (index < -1 || index > Count())
        throw EListError(index);
    int position = index == -1 ? Count() : index;
    // What the two reports would do where nobody else hears them. Outside a batch the text
    // goes into the DOM at once, and into the list alone: its node object is made when
    // somebody asks the list for it. A batch leaves the DOM as it is, so the list keeps the
    // node object it would have had.
    if (m_batchDepth == 0) {
        // The owner is given the position while the list does not yet contain the text.
        auto text = owner->FormattingTextInserting(this, position, owner->DocumentObject()->FormattingText(lineBreak, indents));
        InsertItem(static_cast<size_t>(position), NodeListEntry::TextAlone(std::move(text)));
        // A list answered without being kept becomes the owner's; a text alone holds nothing.
        if (m_unkept)
            owner->ListInserted(this, nullptr);
    } else {
        auto text = NewFormattingNode(lineBreak, indents);
        owner->NotifyNodeChange(ncChildInserted, true);
        InsertItem(static_cast<size_t>(position), text);
        owner->ListInserted(this, text.get());
    }
    owner->NotifyNodeChange(ncChildInserted, false);
    return position;
}

// The owner must have a parent because InsertAt takes the indentation from the parent's depth.
// Attributes and texts go in without formatting around them.
bool TXMLNodeList::ShouldIndent(IXMLNode* node)
{
    // Only lists that write to the DOM are indented: a separate item list never is.
    if (m_role != Role::Children)
        return false;
    auto* owner = m_owner;
    if (!owner || !owner->ParentObject() || owner->HostNode())
        return false;
    auto* document = owner->DocumentObject();
    if (!document || !document->Options().Has(doNodeAutoIndent))
        return false;
    auto kind = node->Kind();
    return kind != TNodeKind::Attribute && kind != TNodeKind::Text;
}

Ref<TXMLNode> TXMLNodeList::NewFormattingNode(bool lineBreak, int indents)
{
    auto* document = m_owner->DocumentObject();
    // Made by the owner's own DOM document, which stays right for nodes held beyond a reload.
    auto dom = m_owner->DOMNode()->OwnerDocument()->CreateTextNode(document->FormattingText(lineBreak, indents));
    NodeCreation creation;
    creation.domNode = dom.get();
    creation.document = document;
    return CreatePlainNodeObject(creation);
}

int TXMLNodeList::InsertAt(int index, IXMLNode* node)
{
    if (!ShouldIndent(node))
        return InsertReported(index, node);

    // The index is checked against the list as step 1 leaves it, before anything changes: an
    // empty list gains its leading formatting node first.
    int countAfterLeadingBreak = Count() == 0 ? 1 : Count();
    if (index < -1 || index > countAfterLeadingBreak)
        throw EListError(index);
    // Held over all the insertions below, since handlers run in between; this is what allows
    // InsertReported to be told that the owner is held.
    Ref<TXMLNode> owner(m_owner);
    Ref<IXMLNode> item(node);
    int parentDepth = owner->ParentObject()->Depth();
    if (Count() == 0)
        InsertFormattingNode(-1, true, parentDepth);
    // Adds one indent to the line the previous formatting text began. With parentDepth 1,
    // appending to an empty list gives a break with 1 indent at 0, a single indent at 1, the node
    // at 2 and a break with 1 indent at 3, and 2 is returned.
    if (index == -1)
        InsertFormattingNode(-1, false, 1);
    int position = InsertReported(index, item, true);
    // After an append, this text begins the line for whatever follows at the parent's depth. After
    // an insertion in the middle, the new node uses the indentation already before it, and this
    // text starts a line at the owner's depth for the node it pushed back.
    InsertFormattingNode(position + 1, true, index == -1 ? parentDepth : owner->Depth());
    return position;
}

// A node that is not in the list gives -1 without any report. The reports carry -1 as the index,
// so handlers must go by the node.
int TXMLNodeList::Detach(IXMLNode* node)
{
    if (PositionOf(node) < 0)
        return -1;
    Ref<IXMLNode> item(node);
    Report(nloRemove, item, true, Variant(-1));
    // Searched again because a handler of the first report may have moved or removed entries.
    // `item` keeps the node alive for the second report once the list has let go of it.
    int position = PositionOf(item);
    if (position >= 0)
        EraseItem(static_cast<size_t>(position));
    Report(nloRemove, item, false, Variant(-1));
    return position;
}

Ref<IXMLNode> TXMLNodeList::Substitute(IXMLNode* oldNode, IXMLNode* newNode)
{
    Ref<IXMLNode> old(oldNode);
    // The position freed by Detach is where the new node goes. If the old node was not in the
    // list, Detach gives -1 and the new node is appended.
    InsertAt(Detach(oldNode), newNode);
    return old;
}

} // namespace xsdmill
