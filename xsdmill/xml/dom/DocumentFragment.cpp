#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

Node* DocumentFragment::CloneShallowInto(Document& target)
{
    return MakeNode<DocumentFragment>(target);
}

} // namespace xsdmill::dom
