/*
 * Declares nodes that share a naming rule: the local name is the whole qualified name, not split
 * at a colon. Entities and notations hang on a DocumentType, which holds them in two counted
 * chains, while entity references are containers that stand in content. A document type is filled
 * through SetIdentifiers, AppendEntity and AppendNotation, and read through the DOM getters or the
 * const chain accessors.
 */
#pragma once

// The document type with the entities and notations it declares, and the references to
// entities in content.

#include "xsdmill/xml/dom/Attr.h"

namespace xsdmill::dom {

class EntityReference final : public Named<ContainerNode>, public virtual IDOMEntityReference {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    EntityReference(Document* document, const QualifiedName* name)
        : Named<ContainerNode>(document, ENTITY_REFERENCE_NODE, name)
    {
    }
    static EntityReference* Make(Document& document, const QualifiedName* name);
    // A name "a:b" answers "a:b" here, although its table entry holds "b" as the local name.
    WideString LocalName() override { return m_name->qualified; }
    WideStringView LocalNameView() override { return m_name->qualified; }
    // The same test as for the children of an element, so a reference can hold whatever an element
    // can.
    bool AcceptsChild(DOMNodeType kind) const override { return IsContentKind(kind); }
    Node* CloneShallowInto(Document& target) override;
};

class Entity final : public Named<ContainerNode>, public virtual IDOMEntity {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    Entity(Document* document, const QualifiedName* name)
        : Named<ContainerNode>(document, ENTITY_NODE, name)
    {
    }
    static Entity* Make(Document& document, const QualifiedName* name);
    // Null even after AppendEntity has linked the entity to its document type: a walk up through
    // the DOM interface ends here.
    Ref<IDOMNode> ParentNode() override { return nullptr; }
    WideString LocalName() override { return m_name->qualified; }
    WideStringView LocalNameView() override { return m_name->qualified; }
    WideString PublicId() final { return m_publicId; }
    WideString SystemId() final { return m_systemId; }
    WideString NotationName() final { return m_notationName; }
    bool AcceptsChild(DOMNodeType kind) const override { return IsContentKind(kind); }
    Node* CloneShallowInto(Document& target) override;

    // CloneShallowInto copies the fields of this class one by one, so a new field has to be added
    // there as well.
    WideString m_publicId;
    WideString m_systemId;
    WideString m_notationName;
    // The replacement text of an internal entity, for the document type's serialisation.
    WideString m_value;
};

// Derives from Node and not from ContainerNode, unlike the two classes above: a notation consists
// of its name and identifiers.
class Notation final : public Named<Node>, public virtual IDOMNotation {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    Notation(Document* document, const QualifiedName* name)
        : Named<Node>(document, NOTATION_NODE, name)
    {
    }
    static Notation* Make(Document& document, const QualifiedName* name);
    Ref<IDOMNode> ParentNode() override { return nullptr; }
    WideString LocalName() override { return m_name->qualified; }
    WideStringView LocalNameView() override { return m_name->qualified; }
    WideString PublicId() final { return m_publicId; }
    WideString SystemId() final { return m_systemId; }
    Node* CloneShallowInto(Document& target) override;

    WideString m_publicId;
    WideString m_systemId;
};

class DocumentType final : public AttributeHolder, public virtual IDOMDocumentType {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    DocumentType(Document* document, const QualifiedName* name)
        : AttributeHolder(document, DOCUMENT_TYPE_NODE, name)
    {
    }
    static DocumentType* Make(Document& document, const QualifiedName* name);
    WideString LocalName() override { return m_name->qualified; }
    WideStringView LocalNameView() override { return m_name->qualified; }
    void ReleaseOwned(std::vector<Node*>& unreferenced) override;
    void CollectOwned(std::vector<Node*>& out) const override;
    Node* CloneShallowInto(Document& target) override;

    WideString Name() final { return m_name->qualified; }
    Ref<IDOMNamedNodeMap> Entities() final;
    Ref<IDOMNamedNodeMap> Notations() final;
    // Read from the strings, not from the slots that SetIdentifiers writes beside them.
    WideString PublicId() final { return m_publicId; }
    WideString SystemId() final { return m_systemId; }
    WideString InternalSubset() final { return m_internalSubset; }

    // The identifiers also appear in the attribute map as "PUBLIC" and "SYSTEM".
    void SetIdentifiers(WideStringView publicId, WideStringView systemId);
    // The declarations, in the order they are added.
    void AppendEntity(Entity* entity);
    void AppendNotation(Notation* notation);
    const CountedNodeChain& EntityChain() const { return m_entities; }
    const CountedNodeChain& NotationChain() const { return m_notations; }

    WideString m_publicId;
    WideString m_systemId;
    // SetIdentifiers leaves this alone; it is assigned directly, as CloneShallowInto does.
    WideString m_internalSubset;

private:
    // Nodes enter the chains through AppendEntity and AppendNotation, which also call LinkOwned; a
    // node put into a chain directly would miss that link.
    CountedNodeChain m_entities;
    CountedNodeChain m_notations;
};

} // namespace xsdmill::dom
