#include "xsdmill/xml/dom/Nodes.h"

// The document type with its declarations, and the other nodes made from declarations.

namespace xsdmill::dom {

Node* EntityReference::CloneShallowInto(Document& target)
{
    return MakeNode<EntityReference>(target, target.Names().Intern(m_name->qualified));
}

Node* Entity::CloneShallowInto(Document& target)
{
    auto* copy = MakeNode<Entity>(target, target.Names().Intern(m_name->qualified));
    copy->m_publicId = m_publicId;
    copy->m_systemId = m_systemId;
    copy->m_notationName = m_notationName;
    copy->m_value = m_value;
    return copy;
}

Node* Notation::CloneShallowInto(Document& target)
{
    auto* copy = MakeNode<Notation>(target, target.Names().Intern(m_name->qualified));
    copy->m_publicId = m_publicId;
    copy->m_systemId = m_systemId;
    return copy;
}

Node* DocumentFragment::CloneShallowInto(Document& target)
{
    return MakeNode<DocumentFragment>(target);
}

Node* DocumentType::CloneShallowInto(Document& target)
{
    auto* copy = MakeNode<DocumentType>(target, target.Names().Intern(m_name->qualified));
    copy->m_publicId = m_publicId;
    copy->m_systemId = m_systemId;
    copy->m_internalSubset = m_internalSubset;
    CloneAttributesInto(*copy, target);
    for (Node* node = m_entities.first; node; node = node->m_next) {
        Node* entity = node->CloneShallowInto(target);
        copy->m_entities.Append(entity);
        entity->m_parent = copy;
    }
    for (Node* node = m_notations.first; node; node = node->m_next) {
        Node* notation = node->CloneShallowInto(target);
        copy->m_notations.Append(notation);
        notation->m_parent = copy;
    }
    return copy;
}

void DocumentType::SetIdentifiers(WideStringView publicId, WideStringView systemId)
{
    m_publicId.assign(publicId);
    m_systemId.assign(systemId);
    if (!systemId.empty())
        AppendSlot(m_document->Names().Intern(u"SYSTEM"), CompactText(systemId));
    if (!publicId.empty())
        AppendSlot(m_document->Names().Intern(u"PUBLIC"), CompactText(publicId));
}


} // namespace xsdmill::dom
