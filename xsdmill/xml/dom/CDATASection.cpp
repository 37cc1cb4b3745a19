/*
 * Makes CDATA section nodes and clones them, copying the text with the target document's arena,
 * where the clone belongs.
 */
#include "xsdmill/xml/dom/CharacterData.h"

#include "xsdmill/xml/dom/Document.h"

namespace xsdmill::dom {

CDATASection* CDATASection::Make(Document& document, CompactText data)
{
    return ConstructNode<CDATASection>(document, std::move(data));
}

Node* CDATASection::CloneShallowInto(Document& target)
{
    return MakeNode<CDATASection>(target, CompactText::CopyOf(m_data, target.Arena()));
}

} // namespace xsdmill::dom
