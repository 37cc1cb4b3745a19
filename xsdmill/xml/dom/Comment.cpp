#include "xsdmill/xml/dom/CharacterData.h"

#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

Node* Comment::CloneShallowInto(Document& target)
{
    return MakeNode<Comment>(target, CompactText::CopyOf(m_data, target.Arena()));
}

} // namespace xsdmill::dom
