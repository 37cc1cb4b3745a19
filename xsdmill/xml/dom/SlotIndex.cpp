/*
 * Finds the position of an attribute in a slot array by qualified name, or by namespace and local
 * name, through two hash maps. Each map keeps one entry per name, holding the lowest slot that
 * bears it, and a counter tells how many further slots repeat a name. Positions are stored offset
 * by m_base, which lookups subtract, so that raising the base renumbers all entries at once. The
 * maps follow the array only through calls: Remove needs the array before its gap is closed,
 * Rename after the slot has its new name.
 */
#include "xsdmill/xml/dom/SlotIndex.h"

#include "xsdmill/xml/dom/Attr.h"
#include "xsdmill/xml/dom/NameTable.h"

namespace xsdmill::dom {

size_t SlotIndex::NamespacedKeyHash::operator()(const NamespacedKey& key) const noexcept
{
    // The shifted seed gives the two parts unequal roles, so equal strings don't cancel out in the
    // exclusive or.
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
    return found == m_byQualified.end() ? -1 : static_cast<int>(found->second - m_base);
}

int SlotIndex::FindNS(WideStringView namespaceURI, WideStringView localName) const
{
    auto found = m_byNamespace.find(NamespacedKey { namespaceURI, localName });
    return found == m_byNamespace.end() ? -1 : static_cast<int>(found->second - m_base);
}

// Emplace leaves an existing entry alone, so slots must be added in ascending order for the lowest
// to win.
void SlotIndex::Add(const AttributeSlot& slot, uint32_t index)
{
    if (!m_byQualified.emplace(slot.name->qualified, Stored(index)).second)
        ++m_qualifiedDuplicates;
    if (!m_byNamespace.emplace(NamespacedKey { slot.name->namespaceURI, slot.name->localName }, Stored(index)).second)
        ++m_namespacedDuplicates;
}

// Takes the name from the slot, which need not bear it any more: only later slots are searched for
// a successor.
void SlotIndex::Forget(const AttributeSlot* slots, uint32_t count, uint32_t slot, const QualifiedName& name)
{
    auto qualified = m_byQualified.find(name.qualified);
    if (qualified != m_byQualified.end() && qualified->second == Stored(slot)) {
        m_byQualified.erase(qualified);
        // The first later match is the new lowest. Without duplicates the scan is skipped.
        for (uint32_t i = slot + 1; m_qualifiedDuplicates && i < count; ++i) {
            if (slots[i].name->qualified == name.qualified) {
                // Emplacing anew takes the key from the surviving slot's name instead of the
                // outgoing one.
                m_byQualified.emplace(slots[i].name->qualified, Stored(i));
                --m_qualifiedDuplicates;
                break;
            }
        }
    } else if (qualified != m_byQualified.end()) {
        // A lower slot holds the entry, so this one was merely counted as a duplicate.
        --m_qualifiedDuplicates;
    }
    auto namespaced = m_byNamespace.find(NamespacedKey { name.namespaceURI, name.localName });
    if (namespaced != m_byNamespace.end() && namespaced->second == Stored(slot)) {
        m_byNamespace.erase(namespaced);
        for (uint32_t i = slot + 1; m_namespacedDuplicates && i < count; ++i) {
            if (slots[i].name->localName == name.localName && slots[i].name->namespaceURI == name.namespaceURI) {
                m_byNamespace.emplace(NamespacedKey { slots[i].name->namespaceURI, slots[i].name->localName }, Stored(i));
                --m_namespacedDuplicates;
                break;
            }
        }
    } else if (namespaced != m_byNamespace.end()) {
        --m_namespacedDuplicates;
    }
}

// Unlike Add, accepts any order: the smaller position wins, and the other slot counts as the
// duplicate.
void SlotIndex::Claim(const AttributeSlot& slot, uint32_t index)
{
    auto [qualified, addedQualified] = m_byQualified.try_emplace(slot.name->qualified, Stored(index));
    if (!addedQualified) {
        qualified->second = std::min(qualified->second, Stored(index));
        ++m_qualifiedDuplicates;
    }
    auto [namespaced, addedNamespaced] = m_byNamespace.try_emplace(NamespacedKey { slot.name->namespaceURI, slot.name->localName }, Stored(index));
    if (!addedNamespaced) {
        namespaced->second = std::min(namespaced->second, Stored(index));
        ++m_namespacedDuplicates;
    }
}

void SlotIndex::Shift(const AttributeSlot* slots, uint32_t from, uint32_t to, int64_t by)
{
    // Against the direction of the move, so that an entry moved onto a later slot of the same
    // name is not moved again.
    for (uint32_t step = 0; step < to - from; ++step) {
        uint32_t i = by > 0 ? to - 1 - step : from + step;
        const QualifiedName& name = *slots[i].name;
        auto qualified = m_byQualified.find(name.qualified);
        // A slot that only repeats a name has no entry of its own and is passed over.
        if (qualified != m_byQualified.end() && qualified->second == Stored(i))
            qualified->second += by;
        auto namespaced = m_byNamespace.find(NamespacedKey { name.namespaceURI, name.localName });
        if (namespaced != m_byNamespace.end() && namespaced->second == Stored(i))
            namespaced->second += by;
    }
}

void SlotIndex::Remove(const AttributeSlot* slots, uint32_t count, uint32_t removed)
{
    Forget(slots, count, removed, *slots[removed].name);
    // The slots after the removed one move down. The entries of the fewer of those before and
    // those after are found by their names and renumbered, and moving the base moves the others
    // at once: taking attributes off one by one from either end costs the same for each.
    uint32_t before = removed;
    uint32_t after = count - removed - 1;
    // With 100 distinct names, removing slot 10 leaves 99 entries and 10 * 4 < 99, so ten slots
    // are shifted; removing slot 50 gives 49 * 4, and walking both maps is preferred.
    if (std::min(before, after) * 4 < m_byQualified.size()) {
        if (before < after) {
            Shift(slots, 0, removed, 1);
            // Must follow Shift, which still matches entries by the old base. The lower entries,
            // raised by one, keep their positions, and the later ones drop by one.
            ++m_base;
        } else {
            Shift(slots, removed + 1, count, -1);
        }
        return;
    }
    for (auto& entry : m_byQualified) {
        if (entry.second > Stored(removed))
            --entry.second;
    }
    for (auto& entry : m_byNamespace) {
        if (entry.second > Stored(removed))
            --entry.second;
    }
}

// For names a, b, a, renaming slot 0 to b moves the entry of a to slot 2 and that of b from 1 to
// 0, leaving one duplicate.
void SlotIndex::Rename(const AttributeSlot* slots, uint32_t count, uint32_t renamed, const QualifiedName& formerName)
{
    Forget(slots, count, renamed, formerName);
    Claim(slots[renamed], renamed);
}

} // namespace xsdmill::dom
