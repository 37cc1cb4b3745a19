/*
 * Makes notation nodes and copies them, with both identifiers, into another document.
 */
#include "xsdmill/xml/dom/DocumentType.h"

#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

Notation* Notation::Make(Document& document, const QualifiedName* name)
{
    return ConstructNode<Notation>(document, name);
}

Node* Notation::CloneShallowInto(Document& target)
{
    // The name is interned in the target's table, so the copy does not use this document's entry.
    auto* copy = MakeNode<Notation>(target, target.Names().Intern(m_name->qualified));
    copy->m_publicId = m_publicId;
    copy->m_systemId = m_systemId;
    return copy;
}

} // namespace xsdmill::dom
