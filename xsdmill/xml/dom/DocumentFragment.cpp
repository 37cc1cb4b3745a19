/*
 * Creates fragments, and copies one as a new empty fragment, with no name or field carried over.
 */
#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

DocumentFragment* DocumentFragment::Make(Document& document)
{
    return ConstructNode<DocumentFragment>(document);
}

Node* DocumentFragment::CloneShallowInto(Document& target)
{
    return MakeNode<DocumentFragment>(target);
}

} // namespace xsdmill::dom
