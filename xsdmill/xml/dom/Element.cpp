/*
 * Implements the attribute operations of an element on the slots of AttributeHolder. Most of them
 * first turn a name, or a namespace and local name, into a slot index, where a negative index
 * means no such attribute, and then read, write or remove by that index. String access works on
 * the slot's value, while the node forms go through AttributeNodeAt and PutAttribute. New names
 * are interned in the owner document's table, whose entries remember the checks they passed.
 */
#include "xsdmill/xml/dom/Element.h"

#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/EngineMessages.h"
#include "xsdmill/xml/dom/NameChecks.h"
#include "xsdmill/xml/dom/NodeLists.h"

namespace xsdmill::dom {

namespace {

Attr& AttributeArgument(IDOMAttr* attribute)
{
    Node* node = ToNode(attribute);
    // This test has to stay ahead of the static_cast, which checks nothing itself.
    if (node->Kind() != ATTRIBUTE_NODE)
        throw DOMException(Format(Messages::NotAnAttribute, node->NodeName()));
    return static_cast<Attr&>(*node);
}

} // namespace

Element* Element::Make(Document& document, const QualifiedName* name)
{
    return ConstructNode<Element>(document, name);
}

Node* Element::CloneShallowInto(Document& target)
{
    // The name has to come from the target's table, as entries belong to one document. Attributes
    // are copied, children are not.
    auto* copy = MakeNode<Element>(target, NameIn(target, m_name));
    CloneAttributesInto(*copy, target);
    return copy;
}

WideString Element::GetAttribute(const WideString& name)
{
    int index = FindSlot(name);
    // A missing attribute and an empty one both answer an empty string; HasAttribute tells them
    // apart.
    return index < 0 ? WideString() : SlotAt(index).value.ToWide();
}

void Element::SetAttribute(WideStringView name, WideStringView value)
{
    int index = FindSlot(name);
    if (index >= 0) {
        // The slot's own name is passed back, so the attribute keeps its namespace and needs no
        // name check.
        SetSlotValue(SlotAt(index).name, index, value);
        return;
    }
    const QualifiedName* qualified = OwnerDocumentRef().Names().Intern(name, ImpliedAttributeNamespace(name));
    // Only a pass is noted, so a bad name is checked and refused again each time. This tests the
    // name's syntax alone: a new "a:b" without a namespace gets through here, while SetAttributeNS
    // refuses it.
    if (!qualified->Passed(QualifiedName::CheckedAsName)) {
        CheckName(name);
        qualified->NotePassed(QualifiedName::CheckedAsName);
    }
    SetSlotValue(qualified, index, value);
}

void Element::RemoveAttribute(const WideString& name)
{
    int index = FindSlot(name);
    if (index >= 0)
        RemoveSlot(index, false);
}

Ref<IDOMAttr> Element::GetAttributeNode(const WideString& name)
{
    return Ref<IDOMAttr>(AttributeNodeAt(FindSlot(name)));
}

Ref<IDOMAttr> Element::SetAttributeNode(IDOMAttr* attribute)
{
    return Ref<IDOMAttr>(PutAttribute(&AttributeArgument(attribute), false).get());
}

Ref<IDOMAttr> Element::SetAttributeNodeNS(IDOMAttr* attribute)
{
    return Ref<IDOMAttr>(PutAttribute(&AttributeArgument(attribute), true).get());
}

Ref<IDOMAttr> Element::RemoveAttributeNode(IDOMAttr* attribute)
{
    Attr& node = AttributeArgument(attribute);
    // An attribute of another element skips the slot search and ends in the same error as one that
    // has no parent.
    int index = node.Parent() == this ? FindSlotOf(node) : -1;
    if (index < 0)
        throw DOMException(Format(Messages::AttributeNotFound, node.m_name->qualified));
    // The reference is taken before RemoveSlot, so the node is held while the element lets go of
    // it.
    Ref<IDOMAttr> result(&node);
    RemoveSlot(index);
    return result;
}

Ref<IDOMNodeList> Element::GetElementsByTagName(const WideString& name)
{
    return Ref<IDOMNodeList>(ElementsByTagName(*this, name).get());
}

Ref<IDOMNodeList> Element::GetElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName)
{
    return Ref<IDOMNodeList>(ElementsByTagNameNS(*this, namespaceURI, localName).get());
}

WideString Element::GetAttributeNS(const WideString& namespaceURI, const WideString& localName)
{
    int index = FindSlotNS(namespaceURI, localName);
    return index < 0 ? WideString() : SlotAt(index).value.ToWide();
}

void Element::SetAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName, const WideString& value)
{
    const QualifiedName* name = OwnerDocumentRef().Names().Intern(qualifiedName, namespaceURI);
    if (!name->Passed(QualifiedName::CheckedForAttribute)) {
        CheckQualifiedName(namespaceURI, qualifiedName, true);
        name->NotePassed(QualifiedName::CheckedForAttribute);
    }
    // The search leaves out the prefix, so setting "q:a" finds an existing "p:a" of the same
    // namespace and passes the new name along with its index.
    SetSlotValue(name, FindSlotNS(namespaceURI, name->localName), value);
}

void Element::RemoveAttributeNS(const WideString& namespaceURI, const WideString& localName)
{
    int index = FindSlotNS(namespaceURI, localName);
    if (index >= 0)
        RemoveSlot(index, false);
}

Ref<IDOMAttr> Element::GetAttributeNodeNS(const WideString& namespaceURI, const WideString& localName)
{
    return Ref<IDOMAttr>(AttributeNodeAt(FindSlotNS(namespaceURI, localName)));
}

bool Element::HasAttribute(const WideString& name)
{
    return FindSlot(name) >= 0;
}

bool Element::HasAttributeNS(const WideString& namespaceURI, const WideString& localName)
{
    return FindSlotNS(namespaceURI, localName) >= 0;
}

} // namespace xsdmill::dom
