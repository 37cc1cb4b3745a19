/*
 * Creates entity references and copies them by name alone: the copy starts without children, its
 * name interned in the target document.
 */
#include "xsdmill/xml/dom/DocumentType.h"

#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

EntityReference* EntityReference::Make(Document& document, const QualifiedName* name)
{
    return ConstructNode<EntityReference>(document, name);
}

Node* EntityReference::CloneShallowInto(Document& target)
{
    return MakeNode<EntityReference>(target, target.Names().Intern(m_name->qualified));
}

} // namespace xsdmill::dom
