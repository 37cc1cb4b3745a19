/*
 * Creates, edits, clones and destroys processing instructions, whose text is kept in the arena of
 * the document that owns them.
 */
#include "xsdmill/xml/dom/CharacterData.h"

#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

ProcessingInstruction* ProcessingInstruction::Make(Document& document, const QualifiedName* target, CompactText data)
{
    return ConstructNode<ProcessingInstruction>(document, target, std::move(data));
}

ProcessingInstruction::~ProcessingInstruction()
{
    // Needs the owner document, and its arena, still alive when the node is destroyed.
    m_data.Release(OwnerDocumentRef().Arena());
}

void ProcessingInstruction::SetData(const WideString& data)
{
    m_data.Assign(data, OwnerDocumentRef().Arena());
}

Node* ProcessingInstruction::CloneShallowInto(Document& target)
{
    // The name is interned again and the text copied in the target, so the clone shares neither
    // with the source document.
    return MakeNode<ProcessingInstruction>(target, target.Names().Intern(m_name->qualified), CompactText::CopyOf(m_data, target.Arena()));
}

} // namespace xsdmill::dom
