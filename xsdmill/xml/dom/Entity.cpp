/*
 * Creates entities and copies them into a target document, interning the name in the target's
 * table and carrying over the identifiers, notation name and value, but not the children.
 */
#include "xsdmill/xml/dom/DocumentType.h"

#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

Entity* Entity::Make(Document& document, const QualifiedName* name)
{
    return ConstructNode<Entity>(document, name);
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

} // namespace xsdmill::dom
