/*
 * Serves an attribute's value from the place that holds it: the holder's slot while FindSlotOf
 * finds one, the node's own m_value otherwise. Reading, writing, the default flag and cloning all
 * make this choice, so callers need not know whether the attribute is attached.
 */
#include "xsdmill/xml/dom/Attr.h"

#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/Element.h"

namespace xsdmill::dom {

Attr* Attr::Make(Document& document, const QualifiedName* name, CompactText value)
{
    return ConstructNode<Attr>(document, name, std::move(value));
}

Attr::~Attr()
{
    m_value.Release(OwnerDocumentRef().Arena());
}

AttributeHolder* Attr::Holder() const
{
    return static_cast<AttributeHolder*>(Parent());
}

const CompactText& Attr::ValueText() const
{
    if (AttributeHolder* holder = Holder()) {
        int index = holder->FindSlotOf(*this);
        if (index >= 0)
            return holder->SlotAt(index).value;
    }
    return m_value;
}

void Attr::SetValue(const WideString& value)
{
    if (AttributeHolder* holder = Holder()) {
        int index = holder->FindSlotOf(*this);
        if (index >= 0) {
            holder->SetSlotValue(m_name, index, value);
            return;
        }
    }
    m_value.Assign(value, OwnerDocumentRef().Arena());
    m_valueDefaulted = false;
}

bool Attr::Specified()
{
    if (AttributeHolder* holder = Holder()) {
        int index = holder->FindSlotOf(*this);
        if (index >= 0)
            return !holder->SlotAt(index).Defaulted();
    }
    return !m_valueDefaulted;
}

Ref<IDOMElement> Attr::OwnerElement()
{
    // A document type can hold attributes too, but it is no element, so its attributes answer null
    // here.
    if (Parent() && Parent()->Kind() == ELEMENT_NODE)
        return Ref<IDOMElement>(static_cast<Element*>(Parent()));
    return nullptr;
}

Node* Attr::CloneShallowInto(Document& target)
{
    auto* copy = MakeNode<Attr>(target, NameIn(target, m_name), CompactText::CopyOf(ValueText(), target.Arena()));
    // Specified() asks the slot where there is one, because m_valueDefaulted is not kept up to
    // date while the attribute is attached.
    copy->m_valueDefaulted = !Specified();
    return copy;
}

} // namespace xsdmill::dom
