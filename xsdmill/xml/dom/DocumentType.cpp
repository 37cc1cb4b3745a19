/*
 * Builds, copies and tears down document types. Entities and notations sit in two node chains
 * beside the attribute slots inherited from AttributeHolder, so release, collection and cloning
 * each have to visit all three stores. Callers see the chains as named maps, made on first
 * request.
 */
#include "xsdmill/xml/dom/DocumentType.h"

#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/NodeLists.h"

namespace xsdmill::dom {

DocumentType* DocumentType::Make(Document& document, const QualifiedName* name)
{
    return ConstructNode<DocumentType>(document, name);
}

void DocumentType::ReleaseOwned(std::vector<Node*>& unreferenced)
{
    AttributeHolder::ReleaseOwned(unreferenced);
    m_entities.ReleaseAll(unreferenced);
    m_notations.ReleaseAll(unreferenced);
}

void DocumentType::CollectOwned(std::vector<Node*>& out) const
{
    AttributeHolder::CollectOwned(out);
    m_entities.CollectInto(out);
    m_notations.CollectInto(out);
}

Node* DocumentType::CloneShallowInto(Document& target)
{
    auto* copy = MakeNode<DocumentType>(target, target.Names().Intern(m_name->qualified));
    copy->m_publicId = m_publicId;
    copy->m_systemId = m_systemId;
    copy->m_internalSubset = m_internalSubset;
    // This already brings the SYSTEM and PUBLIC slots, which is why the copy gets its identifier
    // strings by assignment: SetIdentifiers would append the slots again.
    CloneAttributesInto(*copy, target);
    for (Node* node = m_entities.first; node; node = node->Next())
        copy->AppendEntity(static_cast<Entity*>(node->CloneShallowInto(target)));
    for (Node* node = m_notations.first; node; node = node->Next())
        copy->AppendNotation(static_cast<Notation*>(node->CloneShallowInto(target)));
    return copy;
}

// An empty identifier gets no slot: with only the system identifier "a.dtd" the map gains SYSTEM
// and no PUBLIC. Slots are appended without a search for earlier ones, so call this once per
// document type.
void DocumentType::SetIdentifiers(WideStringView publicId, WideStringView systemId)
{
    m_publicId.assign(publicId);
    m_systemId.assign(systemId);
    if (!systemId.empty())
        AppendSlot(OwnerDocumentRef().Names().Intern(u"SYSTEM"), CompactText(systemId));
    if (!publicId.empty())
        AppendSlot(OwnerDocumentRef().Names().Intern(u"PUBLIC"), CompactText(publicId));
}

void DocumentType::AppendEntity(Entity* entity)
{
    m_entities.Append(entity);
    LinkOwned(*entity);
}

void DocumentType::AppendNotation(Notation* notation)
{
    m_notations.Append(notation);
    LinkOwned(*notation);
}

Ref<IDOMNamedNodeMap> DocumentType::Entities()
{
    // The map is kept in the rare data, so later calls hand out the same object.
    auto& rare = Rare();
    if (!rare.entities)
        rare.entities = std::make_unique<NamedChainMap>(*this, m_entities);
    return Ref<IDOMNamedNodeMap>(rare.entities.get());
}

Ref<IDOMNamedNodeMap> DocumentType::Notations()
{
    auto& rare = Rare();
    if (!rare.notations)
        rare.notations = std::make_unique<NamedChainMap>(*this, m_notations);
    return Ref<IDOMNamedNodeMap>(rare.notations.get());
}

} // namespace xsdmill::dom
