#include "xsdmill/xml/dom/Nodes.h"

#include "xsdmill/xml/dom/EngineMessages.h"
#include "xsdmill/xml/dom/NameChecks.h"
#include "xsdmill/xml/dom/NodeLists.h"

namespace xsdmill::dom {

namespace {

const QualifiedName* NameIn(Document& target, const QualifiedName* name)
{
    return target.Names().Intern(name->qualified, name->namespaceURI);
}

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

} // namespace

bool Element::AcceptsChild(DOMNodeType kind) const { return IsContentKind(kind); }
bool EntityReference::AcceptsChild(DOMNodeType kind) const { return IsContentKind(kind); }
bool Entity::AcceptsChild(DOMNodeType kind) const { return IsContentKind(kind); }
bool DocumentFragment::AcceptsChild(DOMNodeType kind) const { return IsContentKind(kind); }

Ref<IDOMElement> Attr::OwnerElement()
{
    if (m_parent && m_parent->Kind() == ELEMENT_NODE)
        return Ref<IDOMElement>(static_cast<Element*>(m_parent));
    return nullptr;
}

Node* Attr::CloneShallowInto(Document& target)
{
    auto* copy = MakeNode<Attr>(target, NameIn(target, m_name), m_value);
    copy->m_flag = m_flag;
    return copy;
}

Ref<IDOMNamedNodeMap> AttributeHolder::Attributes()
{
    auto& rare = Rare();
    if (!rare.attributes)
        rare.attributes = std::make_unique<NamedChainMap>(*this, m_attributes, NamedChainMap::Content::Attributes);
    return Ref<IDOMNamedNodeMap>(rare.attributes.get());
}

Attr* AttributeHolder::FindAttribute(WideStringView qualified) const
{
    for (Node* node = m_attributes.first; node; node = node->m_next) {
        auto* attribute = static_cast<Attr*>(node);
        if (attribute->m_name->qualified == qualified)
            return attribute;
    }
    return nullptr;
}

Attr* AttributeHolder::FindAttributeNS(WideStringView namespaceURI, WideStringView localName) const
{
    for (Node* node = m_attributes.first; node; node = node->m_next) {
        auto* attribute = static_cast<Attr*>(node);
        if (attribute->m_name->localName == localName && attribute->m_name->namespaceURI == namespaceURI)
            return attribute;
    }
    return nullptr;
}

void AttributeHolder::AppendAttribute(Attr* attribute)
{
    m_attributes.Append(attribute);
    attribute->m_parent = this;
}

Ref<Attr> AttributeHolder::PutAttribute(Attr* attribute, bool byNamespace)
{
    if (attribute->m_parent == this)
        return nullptr;
    if (attribute->m_parent)
        throw DOMException(Format(Messages::AttributeInUse, attribute->m_name->qualified));
    Document& document = OwnerDocumentRef();
    if (attribute->m_document != &document)
        document.Adopt(attribute);
    Attr* existing = byNamespace ? FindAttributeNS(attribute->m_name->namespaceURI, attribute->m_name->localName)
                                 : FindAttribute(attribute->m_name->qualified);
    Ref<Attr> replaced(existing);
    m_attributes.InsertBefore(attribute, existing);
    attribute->m_parent = this;
    if (existing) {
        m_attributes.Remove(existing);
        existing->m_parent = nullptr;
    }
    return replaced;
}

void AttributeHolder::DetachAttribute(Attr* attribute)
{
    m_attributes.Remove(attribute);
    attribute->m_parent = nullptr;
}

void AttributeHolder::CloneAttributesInto(AttributeHolder& copy, Document& target) const
{
    for (Node* node = m_attributes.first; node; node = node->m_next)
        copy.AppendAttribute(static_cast<Attr*>(node->CloneShallowInto(target)));
}

Node* Element::CloneShallowInto(Document& target)
{
    auto* copy = MakeNode<Element>(target, NameIn(target, m_name));
    CloneAttributesInto(*copy, target);
    return copy;
}

WideString Element::GetAttribute(const WideString& name)
{
    Attr* attribute = FindAttribute(name);
    return attribute ? attribute->m_value.ToWide() : WideString();
}

void Element::SetAttribute(const WideString& name, const WideString& value)
{
    if (Attr* attribute = FindAttribute(name)) {
        attribute->SetValue(value);
        return;
    }
    CheckName(name);
    AppendAttribute(MakeNode<Attr>(*m_document, m_document->Names().Intern(name, ImpliedAttributeNamespace(name)), CompactText(value)));
}

void Element::RemoveAttribute(const WideString& name)
{
    if (Attr* attribute = FindAttribute(name)) {
        Ref<Attr> keep(attribute);
        DetachAttribute(attribute);
    }
}

Ref<IDOMAttr> Element::GetAttributeNode(const WideString& name)
{
    return Ref<IDOMAttr>(FindAttribute(name));
}

namespace {

Attr& AttributeArgument(IDOMAttr* attribute)
{
    Node* node = ToNode(attribute);
    if (node->Kind() != ATTRIBUTE_NODE)
        throw DOMException(Format(Messages::NotAnAttribute, node->NodeName()));
    return static_cast<Attr&>(*node);
}

} // namespace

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
    if (node.m_parent != this)
        throw DOMException(Format(Messages::AttributeNotFound, node.m_name->qualified));
    Ref<IDOMAttr> result(&node);
    DetachAttribute(&node);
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
    Attr* attribute = FindAttributeNS(namespaceURI, localName);
    return attribute ? attribute->m_value.ToWide() : WideString();
}

void Element::SetAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName, const WideString& value)
{
    CheckQualifiedName(namespaceURI, qualifiedName, true);
    const QualifiedName* name = m_document->Names().Intern(qualifiedName, namespaceURI);
    if (Attr* attribute = FindAttributeNS(namespaceURI, name->localName)) {
        attribute->m_name = name;
        attribute->SetValue(value);
        return;
    }
    AppendAttribute(MakeNode<Attr>(*m_document, name, CompactText(value)));
}

void Element::RemoveAttributeNS(const WideString& namespaceURI, const WideString& localName)
{
    if (Attr* attribute = FindAttributeNS(namespaceURI, localName)) {
        Ref<Attr> keep(attribute);
        DetachAttribute(attribute);
    }
}

Ref<IDOMAttr> Element::GetAttributeNodeNS(const WideString& namespaceURI, const WideString& localName)
{
    return Ref<IDOMAttr>(FindAttributeNS(namespaceURI, localName));
}

bool Element::HasAttribute(const WideString& name)
{
    return FindAttribute(name) != nullptr;
}

bool Element::HasAttributeNS(const WideString& namespaceURI, const WideString& localName)
{
    return FindAttributeNS(namespaceURI, localName) != nullptr;
}

} // namespace xsdmill::dom
