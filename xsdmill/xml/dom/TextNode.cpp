/*
 * Makes text nodes, copies them and splits them in two. A split builds its second half through the
 * shallow clone, so both halves belong to one document and keep their text in its arena.
 */
#include "xsdmill/xml/dom/CharacterData.h"

#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/EngineMessages.h"

namespace xsdmill::dom {

TextNode* TextNode::Make(Document& document, CompactText data)
{
    return ConstructNode<TextNode>(document, std::move(data));
}

Ref<IDOMText> TextNode::SplitText(int offset)
{
    CheckRange(offset, 0, m_data.Length());
    // Copied out whole, since both halves are cut from it after m_data is overwritten.
    WideString text = m_data.ToWide();
    Node* tail = CloneShallowInto(OwnerDocumentRef());
    NodeArena& arena = OwnerDocumentRef().Arena();
    static_cast<TextNode*>(tail)->m_data.Assign(WideStringView(text).substr(static_cast<size_t>(offset)), arena);
    m_data.Assign(WideStringView(text).substr(0, static_cast<size_t>(offset)), arena);
    // A node without a parent gets no sibling: the tail is only returned.
    if (Parent())
        Parent()->LinkChild(tail, Next());
    return Ref<IDOMText>(static_cast<TextNode*>(tail));
}

Node* TextNode::CloneShallowInto(Document& target)
{
    return MakeNode<TextNode>(target, CompactText::CopyOf(m_data, target.Arena()));
}

} // namespace xsdmill::dom
