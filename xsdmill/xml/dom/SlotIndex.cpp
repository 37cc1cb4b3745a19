#include "xsdmill/xml/dom/SlotIndex.h"

#include "xsdmill/xml/dom/Attr.h"
#include "xsdmill/xml/dom/NameTable.h"

namespace xsdmill::dom {

size_t SlotIndex::NamespacedKeyHash::operator()(const NamespacedKey& key) const noexcept
{
    size_t seed = std::hash<WideStringView>()(key.localName);
    return seed ^ (std::hash<WideStringView>()(key.namespaceURI) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

SlotIndex::SlotIndex(const AttributeSlot* slots, uint32_t count)
{
    m_byQualified.reserve(count);
    m_byNamespace.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        Add(slots[i], i);
}

int SlotIndex::Find(WideStringView qualified) const
{
    auto found = m_byQualified.find(qualified);
    return found == m_byQualified.end() ? -1 : static_cast<int>(found->second);
}

int SlotIndex::FindNS(WideStringView namespaceURI, WideStringView localName) const
{
    auto found = m_byNamespace.find(NamespacedKey { namespaceURI, localName });
    return found == m_byNamespace.end() ? -1 : static_cast<int>(found->second);
}

void SlotIndex::Add(const AttributeSlot& slot, uint32_t index)
{
    m_byQualified.emplace(slot.name->qualified, index);
    m_byNamespace.emplace(NamespacedKey { slot.name->namespaceURI, slot.name->localName }, index);
}

void SlotIndex::Forget(const AttributeSlot* slots, uint32_t count, uint32_t slot, const QualifiedName& name)
{
    auto qualified = m_byQualified.find(name.qualified);
    if (qualified != m_byQualified.end() && qualified->second == slot) {
        m_byQualified.erase(qualified);
        for (uint32_t i = slot + 1; i < count; ++i) {
            if (slots[i].name->qualified == name.qualified) {
                m_byQualified.emplace(slots[i].name->qualified, i);
                break;
            }
        }
    }
    auto namespaced = m_byNamespace.find(NamespacedKey { name.namespaceURI, name.localName });
    if (namespaced != m_byNamespace.end() && namespaced->second == slot) {
        m_byNamespace.erase(namespaced);
        for (uint32_t i = slot + 1; i < count; ++i) {
            if (slots[i].name->localName == name.localName && slots[i].name->namespaceURI == name.namespaceURI) {
                m_byNamespace.emplace(NamespacedKey { slots[i].name->namespaceURI, slots[i].name->localName }, i);
                break;
            }
        }
    }
}

void SlotIndex::Claim(const AttributeSlot& slot, uint32_t index)
{
    auto qualified = m_byQualified.try_emplace(slot.name->qualified, index).first;
    qualified->second = std::min(qualified->second, index);
    auto namespaced = m_byNamespace.try_emplace(NamespacedKey { slot.name->namespaceURI, slot.name->localName }, index).first;
    namespaced->second = std::min(namespaced->second, index);
}

void SlotIndex::Remove(const AttributeSlot* slots, uint32_t count, uint32_t removed)
{
    Forget(slots, count, removed, *slots[removed].name);
    for (auto& entry : m_byQualified) {
        if (entry.second > removed)
            --entry.second;
    }
    for (auto& entry : m_byNamespace) {
        if (entry.second > removed)
            --entry.second;
    }
}

void SlotIndex::Rename(const AttributeSlot* slots, uint32_t count, uint32_t renamed, const QualifiedName& formerName)
{
    Forget(slots, count, renamed, formerName);
    Claim(slots[renamed], renamed);
}

} // namespace xsdmill::dom
