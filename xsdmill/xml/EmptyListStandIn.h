#pragma once

#include "xsdmill/base/Ref.h"
#include "xsdmill/xml/XMLInterfaces.h"

namespace xsdmill {

class TXMLNode;

// What a plain node answers for a list it has no reason to make: the children of a node that
// can have none (text, CDATA sections, comments, processing instructions) and the attributes
// of an element that has none. It is part of the node and counts the node's references, so
// answering it allocates nothing. It reads as the node's list would at that moment: counted
// while the DOM node has no such items, it answers none without making a list; anything else
// makes the node's own list, as the node would when asked for it, and goes to that list. A
// change made through it thus reaches the node and its DOM node as one made through the list
// itself does: a DOM that lets a text node take a child still lets it.
class EmptyListStandIn final : public IXMLNodeList {
public:
    explicit EmptyListStandIn(TXMLNode& owner)
        : m_owner(owner)
    {
    }
    EmptyListStandIn(const EmptyListStandIn&) = delete;
    EmptyListStandIn& operator=(const EmptyListStandIn&) = delete;

    void AddRef() override;
    void Release() override;

    int Count() override;
    int BatchDepth() override;
    Ref<IXMLNode> Entry(const Variant& indexOrName) override { return List()->Entry(indexOrName); }
    int Append(IXMLNode* node) override { return List()->Append(node); }
    void BeginBatch() override { List()->BeginBatch(); }
    void RemoveAll() override { List()->RemoveAll(); }
    int RemoveAt(int index) override { return List()->RemoveAt(index); }
    int RemoveNamed(const WideString& name) override { return List()->RemoveNamed(name); }
    int RemoveNamed(const WideString& name, const WideString& namespaceURI) override { return List()->RemoveNamed(name, namespaceURI); }
    void EndBatch() override { List()->EndBatch(); }
    Ref<IXMLNode> Front() override { return List()->Front(); }
    Ref<IXMLNode> FindByName(const WideString& name) override { return List()->FindByName(name); }
    Ref<IXMLNode> FindByName(const WideString& name, const WideString& namespaceURI) override { return List()->FindByName(name, namespaceURI); }
    Ref<IInterface> FindByInterface(const InterfaceId& interfaceId) override { return List()->FindByInterface(interfaceId); }
    Ref<IXMLNode> SiblingOf(IXMLNode* node, int distance) override { return List()->SiblingOf(node, distance); }
    Ref<IXMLNode> At(int index) override { return List()->At(index); }
    int PositionOf(IXMLNode* node) override { return List()->PositionOf(node); }
    int PositionOf(const WideString& name) override { return List()->PositionOf(name); }
    int PositionOf(const WideString& name, const WideString& namespaceURI) override { return List()->PositionOf(name, namespaceURI); }
    int InsertAt(int index, IXMLNode* node) override { return List()->InsertAt(index, node); }
    Ref<IXMLNode> Back() override { return List()->Back(); }
    int Detach(IXMLNode* node) override { return List()->Detach(node); }
    Ref<IXMLNode> Substitute(IXMLNode* oldNode, IXMLNode* newNode) override { return List()->Substitute(oldNode, newNode); }

private:
    // The owner's list this stands for, made and kept by the owner when it has none; held for
    // the call, which may change what the owner keeps.
    Ref<IXMLNodeList> List();

    TXMLNode& m_owner;
};

} // namespace xsdmill
