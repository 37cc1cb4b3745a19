#include "xsdmill/xml/XMLNodeCollection.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/XMLMessages.h"
#include "xsdmill/xml/XMLNodeList.h"

namespace xsdmill {

const NodeClass TXMLNodeCollectionClass { "TXMLNodeCollection", &TXMLNodeClass, &NodeClass::Construct<TXMLNodeCollection> };

TXMLNodeCollection::TXMLNodeCollection(const NodeCreation& creation)
    : TXMLNode(creation)
{
    HearOwnChildReports();
}

TXMLNodeCollection::~TXMLNodeCollection()
{
    // Items see their collection gone; a separate item list held elsewhere has no owner.
    SeverWeakLinks();
    if (m_itemList && m_itemList->Owner() == this)
        m_itemList->OwnerGone();
}

void TXMLNodeCollection::AfterCreate()
{
    TXMLNode::AfterCreate();
    // In the before phase the item list is only kept from changing while read-only.
    HearHostChildReports(false);
    // Keeping the item list lets go of lists and items only, never of a hosted node.
    HearReportsUnheld();
}

void TXMLNodeCollection::HostChildListChanged(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    MaintainItemList(operation, node, before, indexOrName);
}

// Texts, CDATA sections and comments have no local name: they are items only of a collection
// whose item tag is empty. Most reports a collection hears are of the formatting texts.
static bool HasNoLocalName(TNodeKind kind)
{
    return kind == TNodeKind::Text || kind == TNodeKind::CDATASection || kind == TNodeKind::Comment;
}

bool TXMLNodeCollection::IsItem(IXMLNode* node)
{
    return node && IsItemObject(*node, NodeObject(node));
}

bool TXMLNodeCollection::IsItemObject(IXMLNode& node, TXMLNode* object)
{
    // A new item is told of while its host makes it: its name is known without a copy from the
    // DOM, and is asked first.
    WideStringView localName;
    auto* host = HostNode();
    if (host && (host->LocalNameOfChildInMaking(&node, localName) || (object && host->LocalNameOfChildInMaking(object->DOMNode(), localName))))
        return SameText(localName, m_itemTag) && m_itemInterface.IsSupportedBy(&node);
    if (!m_itemTag.empty() && HasNoLocalName(node.Kind()))
        return false;
    if (!m_itemInterface.IsSupportedBy(&node))
        return false;
    return node.LocalPart() == m_itemTag;
}

static void SetCollectionOf(IXMLNode* node, TXMLNodeCollection* collection)
{
    if (auto* object = NodeObject(node))
        object->SetOwningCollection(collection);
    else if (auto internals = Query<IXMLNodeInternals>(node))
        internals->SetOwningCollection(collection);
}

void TXMLNodeCollection::SetItemTag(const WideString& tag)
{
    m_itemTag = tag;
    NoteWhetherTextsMatter();
}

void TXMLNodeCollection::NoteWhetherTextsMatter()
{
    // A text inserted into a child list that is the item list makes the item list separate;
    // otherwise a text is never an item, nor in the item list, unless the tag is empty.
    HearHostTextReports(m_itemTag.empty() || ItemListIsChildList());
    // While the item list is the child list every insertion changes it; otherwise only an
    // item's does.
    HearOnlyElementsNamed(ItemListIsChildList() ? nullptr : &m_itemTag);
}

void TXMLNodeCollection::BuildItemList(bool checkWhetherAllAreItems)
{
    struct NoteAfterwards {
        TXMLNodeCollection& collection;
        ~NoteAfterwards() { collection.NoteWhetherTextsMatter(); }
    } note { *this };
    auto children = m_viewedList;
    if (!children) {
        m_itemList = nullptr;
        return;
    }
    int count = children->Count();
    if (checkWhetherAllAreItems) {
        bool allAreItems = true;
        for (int i = 0; i < count && allAreItems; ++i) {
            auto child = children->At(i);
            if (IsItem(child))
                SetCollectionOf(child, this);
            else
                allAreItems = false;
        }
        if (allAreItems) {
            m_itemList = children;
            return;
        }
    }
    auto items = TXMLNodeList::Make(this, TXMLNodeList::Role::Items, m_itemNamespace);
    for (size_t i = 0, size = children->Size(); i < size; ++i) {
        TXMLNode* child = children->NodeAt(i);
        if (IsItem(child)) {
            child->SetOwningCollection(this);
            items->AddWhileBuilding(Ref<TXMLNode>(child));
        }
    }
    m_itemList = items;
}

void TXMLNodeCollection::ReplaceChildList(Ref<TXMLNodeList> list)
{
    TXMLNode::ReplaceChildList(list);
    m_viewedList = list;
    BuildItemList(true);
}

Ref<IXMLNodeList> TXMLNodeCollection::ItemList()
{
    // Asking for the child list first brings a view whose list was dropped up to date.
    auto children = Query<TXMLNodeList>(ChildList());
    if (m_viewedList != children || !m_itemList) {
        m_viewedList = children;
        BuildItemList(true);
    }
    return m_itemList;
}

void TXMLNodeCollection::MaintainItemList(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    if (before) {
        if (IsReadOnly())
            throw EXMLDocError(XMLMessages::NodeIsReadOnly);
        return;
    }
    switch (operation) {
    case nloInsert: {
        auto* host = HostNode();
        TXMLNode* object = host ? host->ObjectOfChildInMaking(node.get()) : nullptr;
        if (!object && node)
            object = NodeObject(node.get());
        if (!node || !IsItemObject(*node, object)) {
            if (ItemListIsChildList())
                BuildItemList(false);
            return;
        }
        if (object)
            object->SetOwningCollection(this);
        else
            SetCollectionOf(node, this);
        if (!m_itemList || ItemListIsChildList())
            return;
        long long index = indexOrName.AsInteger();
        int itemCount = m_itemList->Count();
        if (index >= 0 && index < itemCount) {
            int position = static_cast<int>(index);
            if (index > 0 && m_viewedList) {
                int childCount = m_viewedList->Count();
                for (int i = static_cast<int>(index) + 1; i < childCount; ++i) {
                    auto child = m_viewedList->At(i);
                    if (IsItem(child)) {
                        int found = m_itemList->PositionOf(child);
                        if (found >= 0)
                            position = found;
                        break;
                    }
                }
            }
            m_itemList->InsertAt(position, node);
        } else if (object) {
            // A separate item list reports to nobody: an item at its end goes straight in.
            m_itemList->AppendItem(object);
        } else {
            m_itemList->Append(node);
        }
        break;
    }
    case nloRemove:
        if (m_itemList && !ItemListIsChildList())
            m_itemList->Detach(node);
        break;
    case nloCreate:
        break;
    }
}

void TXMLNodeCollection::ChildListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName)
{
    // The read-only check runs before the inherited handling touches the DOM.
    if (before)
        MaintainItemList(operation, node, before, indexOrName);
    TXMLNode::ChildListChanged(list, operation, node, before, indexOrName);
    if (!before)
        MaintainItemList(operation, node, before, indexOrName);
}

int TXMLNodeCollection::ItemCount()
{
    return ItemList()->Count();
}

Ref<IXMLNode> TXMLNodeCollection::ItemAt(int index)
{
    return ItemList()->Entry(Variant(index));
}

void TXMLNodeCollection::ClearItems()
{
    while (ItemList()->Count() > 0) {
        int before = ItemList()->Count();
        auto first = ItemAt(0);
        RemoveItem(first);
        // An item that is no longer in the child list leaves the item list directly, so that
        // clearing always ends.
        if (ItemList()->Count() == before)
            ItemList()->Detach(first);
    }
}

int TXMLNodeCollection::RemoveItemAt(int index)
{
    return RemoveItem(ItemList()->Entry(Variant(index)));
}

int TXMLNodeCollection::RemoveItem(IXMLNode* node)
{
    int position = ItemList()->PositionOf(node);
    ChildList()->Detach(node);
    return position;
}

Ref<IXMLNode> TXMLNodeCollection::InsertNewItem(int index)
{
    if (m_itemTag.empty())
        throw EXMLDocError(XMLMessages::ItemTagNotInitialized);
    return AppendElementNS(m_itemTag, m_itemNamespace, false, index);
}

} // namespace xsdmill
