#include "xsdmill/xml/dom/Nodes.h"

#include "xsdmill/xml/dom/EngineMessages.h"

namespace xsdmill::dom {

namespace {

// The range [offset, offset + count) clipped to the text, or a DOMException when the offset
// lies outside it.
void CheckRange(int offset, int count, size_t length)
{
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) > length)
        throw DOMException(Format(Messages::IndexSize, offset, count, static_cast<long long>(length)));
}

} // namespace

WideString CharacterData::SubstringData(int offset, int count)
{
    CheckRange(offset, count, m_data.Length());
    return m_data.ToWide().substr(static_cast<size_t>(offset), static_cast<size_t>(count));
}

void CharacterData::AppendData(const WideString& data)
{
    WideString text = m_data.ToWide();
    text += data;
    m_data.Assign(text);
}

void CharacterData::InsertData(int offset, const WideString& data)
{
    CheckRange(offset, 0, m_data.Length());
    WideString text = m_data.ToWide();
    text.insert(static_cast<size_t>(offset), data);
    m_data.Assign(text);
}

void CharacterData::DeleteData(int offset, int count)
{
    CheckRange(offset, count, m_data.Length());
    WideString text = m_data.ToWide();
    text.erase(static_cast<size_t>(offset), static_cast<size_t>(count));
    m_data.Assign(text);
}

void CharacterData::ReplaceData(int offset, int count, const WideString& data)
{
    CheckRange(offset, count, m_data.Length());
    WideString text = m_data.ToWide();
    text.replace(static_cast<size_t>(offset), static_cast<size_t>(count), data);
    m_data.Assign(text);
}

Ref<IDOMText> TextNode::SplitText(int offset)
{
    CheckRange(offset, 0, m_data.Length());
    WideString text = m_data.ToWide();
    Node* tail = CloneShallowInto(*m_document);
    static_cast<TextNode*>(tail)->m_data.Assign(WideStringView(text).substr(static_cast<size_t>(offset)));
    m_data.Assign(WideStringView(text).substr(0, static_cast<size_t>(offset)));
    if (m_parent)
        m_parent->LinkChild(tail, m_next);
    return Ref<IDOMText>(static_cast<TextNode*>(tail));
}

Node* TextNode::CloneShallowInto(Document& target)
{
    return MakeNode<TextNode>(target, m_data);
}

Node* CDATASection::CloneShallowInto(Document& target)
{
    return MakeNode<CDATASection>(target, m_data);
}

Node* Comment::CloneShallowInto(Document& target)
{
    return MakeNode<Comment>(target, m_data);
}

Node* ProcessingInstruction::CloneShallowInto(Document& target)
{
    return MakeNode<ProcessingInstruction>(target, target.Names().Intern(m_name->qualified), m_data);
}

} // namespace xsdmill::dom
