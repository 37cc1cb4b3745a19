#pragma once

#include "xsdmill/base/Interface.h"
#include "xsdmill/xml/NodeListItems.h"
#include "xsdmill/xml/NodeObjectArena.h"
#include "xsdmill/xml/SharedText.h"
#include "xsdmill/xml/XMLInterfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace xsdmill {

// The ordered list through which the children and attributes of a node object, and the items
// of a collection, are seen. Insertions and removals are reported to the owner before and
// after they happen; that is how the owner keeps the DOM in step.
//
// The owner link is a plain pointer: the owner clears it when it goes while it keeps the list,
// and a list the owner does not keep (let go, or never kept) holds the owner instead.
class TXMLNodeList final : public RefCounted, public IXMLNodeList {
public:
    // Which of the owner's handlers hears the reports. A collection's separate item list
    // reports to nobody.
    enum class Role { Items, Children, Attributes };

    // A child list's default namespace is its owner's, read when first needed (or when the
    // owner goes): `defaultNamespace` is that of the other roles.
    TXMLNodeList(TXMLNode* owner, Role role, WideString defaultNamespace);
    TXMLNodeList(TXMLNode* owner, Role role);
    ~TXMLNodeList() override;

    // A list of `owner`, made in the arena of the owner's document.
    static Ref<TXMLNodeList> Make(TXMLNode* owner, Role role, WideString defaultNamespace);
    // A list of `owner` without a default namespace of its own, made in the current allocation
    // scope (NodeObjectArena.h), which is the arena of the owner's document.
    static Ref<TXMLNodeList> MakeInScope(TXMLNode* owner, Role role);
    static void* operator new(size_t size) { return NodeObjectArena::Allocate(size); }
    static void operator delete(void* object, size_t size) { NodeObjectArena::Free(object, size); }

    // The attribute list of every node that can hold no attributes (text, CDATA sections,
    // comments, attributes): always empty, shared by all of them and never freed. An
    // insertion is refused as the node would refuse it.
    static TXMLNodeList& NoAttributes();

    // Down to one reference, a child list tells its owner that whoever walked it is done.
    void AddRef() override;
    void Release() override;

    int Count() override;
    Ref<IXMLNode> Entry(const Variant& indexOrName) override;
    int BatchDepth() override { return m_batchDepth; }
    int Append(IXMLNode* node) override;
    void BeginBatch() override
    {
        if (!m_shared)
            ++m_batchDepth;
    }
    void RemoveAll() override;
    int RemoveAt(int index) override;
    int RemoveNamed(const WideString& name) override;
    int RemoveNamed(const WideString& name, const WideString& namespaceURI) override;
    void EndBatch() override
    {
        if (!m_shared)
            --m_batchDepth;
    }
    Ref<IXMLNode> Front() override;
    Ref<IXMLNode> FindByName(const WideString& name) override;
    Ref<IXMLNode> FindByName(const WideString& name, const WideString& namespaceURI) override;
    Ref<IInterface> FindByInterface(const InterfaceId& interfaceId) override;
    Ref<IXMLNode> SiblingOf(IXMLNode* node, int distance) override;
    Ref<IXMLNode> At(int index) override;
    int PositionOf(IXMLNode* node) override;
    int PositionOf(const WideString& name) override;
    int PositionOf(const WideString& name, const WideString& namespaceURI) override;
    int InsertAt(int index, IXMLNode* node) override;
    Ref<IXMLNode> Back() override;
    int Detach(IXMLNode* node) override;
    Ref<IXMLNode> Substitute(IXMLNode* oldNode, IXMLNode* newNode) override;

    const WideString& DefaultNamespace() const;
    TXMLNode* Owner() const { return m_owner; }
    Role ListRole() const { return m_role; }

    // Fills the list while it is built from the DOM: nothing is reported.
    void AddWhileBuilding(Ref<TXMLNode> node) { m_items.PushBack(std::move(node)); }
    // Appends to a collection's separate item list, which reports to nobody.
    void AppendItem(TXMLNode* node);
    void Reserve(size_t count) { m_items.Reserve(count); }

    size_t Size() const { return m_items.Size() - m_head; }
    // The node object of an item, made now for a text the list held alone.
    TXMLNode* NodeAt(size_t index) const
    {
        const NodeListEntry& entry = m_items[m_head + index];
        TXMLNode* object = entry.Object();
        return object ? object : MakeTextObject(m_head + index);
    }
    // The node object of an item if it has one: a text the list holds alone has none, and
    // nothing but the list and the DOM knows of it.
    TXMLNode* MadeNodeAt(size_t index) const { return m_items[m_head + index].Object(); }
    // The DOM node of an item, without making its node object.
    IDOMNode* DOMNodeAt(size_t index) const;

    // The owner's side of the owner link (see the class comment).
    void HoldOwner();
    void DropOwnerHold();
    // A list that only its owner holds goes with it: nobody asks for its namespace then.
    void OwnerGone()
    {
        if (RefCount() > 1) {
            ReadOwnerNamespace();
            // Whoever asks for a text's node object later has no owner to make it for.
            MakeTextObjects();
        } else
            m_ownerNamespaceUnread = false;
        m_owner = nullptr;
    }
    // A list answered without being kept: it holds its owner, and becomes the owner's cache
    // when something is inserted and the owner has none.
    void MarkUnkept();
    bool IsUnkept() const { return m_unkept; }
    void ClearUnkept() { m_unkept = false; }
    // Whether an item may keep lists of its own, which the owner drops once this list is
    // walked past and nothing holds their items (TXMLNode::ChildListWalkedPast).
    void NoteItemKeepsLists() { m_itemsKeepLists = true; }
    void ForgetItemsKeepLists() { m_itemsKeepLists = false; }

private:
    void ReadOwnerNamespace() const;
    // The namespace as the lists of the owner's document share it; none when it is empty.
    static Ref<SharedText> SharedNamespace(TXMLNode* owner, WideString namespaceURI);
    void InsertItem(size_t index, NodeListEntry node);
    TXMLNode* MakeTextObject(size_t slot) const;
    void MakeTextObjects();
    void EraseItem(size_t index);

    // `ownerHeld` when the caller holds the owner for the call.
    void Report(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName, bool ownerHeld = false);
    // The change protocol without indentation.
    int InsertReported(int index, IXMLNode* node, bool ownerHeld = false);
    // The protocol for a formatting text, which no collection takes as an item: without the
    // reports when only the owner and its document hear of it.
    int InsertFormattingNode(int index, bool lineBreak, int indents);
    bool ShouldIndent(IXMLNode* node);
    Ref<TXMLNode> NewFormattingNode(bool lineBreak, int indents);

    // Items before m_head are empty slots left by removals at the front, so that emptying a
    // list from its front stays linear. A text's node object, made when first asked for,
    // replaces the text in its entry: the list's items stay what they were.
    mutable NodeListItems m_items;
    uint32_t m_head { 0 };
    int m_batchDepth { 0 };
    TXMLNode* m_owner;
    // Most lists have none: an empty namespace takes no room.
    mutable Ref<SharedText> m_defaultNamespace;
    Role m_role;
    mutable bool m_ownerNamespaceUnread;
    bool m_holdsOwner { false };
    bool m_unkept { false };
    bool m_itemsKeepLists { false };
    // Set on the shared list of NoAttributes, which counts no references.
    bool m_shared { false };
    // Held by RemoveAll for the whole removal.
    std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
};

} // namespace xsdmill
