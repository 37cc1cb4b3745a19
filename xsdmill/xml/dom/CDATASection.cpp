#include "xsdmill/xml/dom/CharacterData.h"

#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

Node* CDATASection::CloneShallowInto(Document& target)
{
    return MakeNode<CDATASection>(target, CompactText::CopyOf(m_data, target.Arena()));
}

} // namespace xsdmill::dom
