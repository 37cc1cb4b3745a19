/*
 * Makes comment nodes in a document's arena; a clone gets its own copy of the text, never a shared
 * block.
 */
#include "xsdmill/xml/dom/CharacterData.h"

#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

Comment* Comment::Make(Document& document, CompactText data)
{
    return ConstructNode<Comment>(document, std::move(data));
}

Node* Comment::CloneShallowInto(Document& target)
{
    return MakeNode<Comment>(target, CompactText::CopyOf(m_data, target.Arena()));
}

} // namespace xsdmill::dom
