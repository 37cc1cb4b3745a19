#pragma once

#include "xsdmill/xml/XMLNode.h"

namespace xsdmill {

// A typed view of those children of an element that have one tag and support one interface.
// The item list is the child list itself while every child is an item, and a separate list
// otherwise; it follows every change of the child list it views.
class TXMLNodeCollection : public TXMLNode, public IXMLNodeCollection, public WeakTarget {
public:
    explicit TXMLNodeCollection(const NodeCreation& creation);
    ~TXMLNodeCollection() override;

    // Hears the host's child-list reports when the collection is hosted.
    void AfterCreate() override;

    int ItemCount() override;
    Ref<IXMLNode> ItemAt(int index) override;
    void ClearItems() override;
    int RemoveItemAt(int index) override;
    int RemoveItem(IXMLNode* node) override;

    virtual Ref<IXMLNodeList> ItemList();
    // Appends (index -1) or inserts, at a position of the child list, a new item element.
    virtual Ref<IXMLNode> InsertNewItem(int index);

    const InterfaceId& ItemInterface() const { return m_itemInterface; }
    void SetItemInterface(const InterfaceId& itemInterface) { m_itemInterface = itemInterface; }
    const WideString& ItemTag() const { return m_itemTag; }
    void SetItemTag(const WideString& tag);
    const WideString& ItemNamespace() const { return m_itemNamespace; }
    void SetItemNamespace(const WideString& namespaceURI)
    {
        m_itemNamespace = namespaceURI;
        m_itemNamespaceIsHosts = false;
    }
    // Items in the namespace of the host, which is `hostNamespace`.
    void SetItemNamespaceOfHost(WideString hostNamespace)
    {
        m_itemNamespace = std::move(hostNamespace);
        m_itemNamespaceIsHosts = true;
    }
    const WideString* HostNamespaceKnown() const override { return m_itemNamespaceIsHosts ? &m_itemNamespace : nullptr; }

    bool IsItem(IXMLNode* node);

    void ChildListChanged(IXMLNodeList* list, TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName) override;
    // A hosted collection keeps its item list in step with the host's child list.
    void HostChildListChanged(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName) override;
    void ReplaceChildList(Ref<TXMLNodeList> list) override;

protected:
    void MaintainItemList(TNodeListOperation operation, Ref<IXMLNode>& node, bool before, const Variant& indexOrName);

private:
    // IsItem for a node whose node object, if it has one, is `object`.
    bool IsItemObject(IXMLNode& node, TXMLNode* object);
    void BuildItemList(bool checkWhetherAllAreItems);
    bool ItemListIsChildList() const { return m_itemList && m_itemList == m_viewedList; }
    // After the item list or the item tag changed: whether the host's reports of texts matter.
    void NoteWhetherTextsMatter();

    InterfaceId m_itemInterface;
    WideString m_itemTag;
    WideString m_itemNamespace;
    // Set while the item namespace is a copy of the host's own.
    bool m_itemNamespaceIsHosts { false };
    Ref<TXMLNodeList> m_viewedList;
    Ref<TXMLNodeList> m_itemList;
};

extern const NodeClass TXMLNodeCollectionClass;

} // namespace xsdmill
