#include "xsdmill/xml/dom/CharacterData.h"

#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

Node* ProcessingInstruction::CloneShallowInto(Document& target)
{
    return MakeNode<ProcessingInstruction>(target, target.Names().Intern(m_name->qualified), m_data);
}

} // namespace xsdmill::dom
