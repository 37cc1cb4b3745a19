#include "xsdmill/xml/dom/CharacterData.h"

#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/EngineMessages.h"

namespace xsdmill::dom {

Ref<IDOMText> TextNode::SplitText(int offset)
{
    CheckRange(offset, 0, m_data.Length());
    WideString text = m_data.ToWide();
    Node* tail = CloneShallowInto(OwnerDocumentRef());
    static_cast<TextNode*>(tail)->m_data.Assign(WideStringView(text).substr(static_cast<size_t>(offset)));
    m_data.Assign(WideStringView(text).substr(0, static_cast<size_t>(offset)));
    if (Parent())
        Parent()->LinkChild(tail, Next());
    return Ref<IDOMText>(static_cast<TextNode*>(tail));
}

Node* TextNode::CloneShallowInto(Document& target)
{
    return MakeNode<TextNode>(target, m_data);
}

} // namespace xsdmill::dom
