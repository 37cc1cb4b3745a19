#pragma once

// Finds the attribute slots of an element with many attributes by hashing their names, where
// a scan of the slots would make setting each of them cost as much as all before it.

#include "xsdmill/base/Text.h"

#include <cstdint>
#include <unordered_map>

namespace xsdmill::dom {

struct AttributeSlot;
struct QualifiedName;

class SlotIndex {
public:
    // Above this many slots a holder keeps an index; below it a scan is as quick and takes
    // no memory.
    static constexpr uint32_t MinimumSlots = 32;

    SlotIndex(const AttributeSlot* slots, uint32_t count);

    // The first slot of that name, as a scan from the front finds it; -1 for none.
    int Find(WideStringView qualified) const;
    int FindNS(WideStringView namespaceURI, WideStringView localName) const;
    // Takes in the slot just appended at `index`; a name already there keeps its earlier slot.
    void Add(const AttributeSlot& slot, uint32_t index);
    // Called while `slots[removed]` is still there, before the slots after it move down.
    void Remove(const AttributeSlot* slots, uint32_t count, uint32_t removed);
    // Called once `slots[renamed]` holds its new name, `formerName` its old one.
    void Rename(const AttributeSlot* slots, uint32_t count, uint32_t renamed, const QualifiedName& formerName);

private:
    // Drops the name's entries where they point to `slot`, and points them to the next slot
    // after it of the same name, if any.
    void Forget(const AttributeSlot* slots, uint32_t count, uint32_t slot, const QualifiedName& name);
    void Claim(const AttributeSlot& slot, uint32_t index);
    // Moves the entries of the slots in [from, to) by `by` places.
    void Shift(const AttributeSlot* slots, uint32_t from, uint32_t to, int64_t by);
    uint64_t Stored(uint32_t index) const { return m_base + index; }

    struct NamespacedKey {
        WideStringView namespaceURI;
        WideStringView localName;
        bool operator==(const NamespacedKey&) const = default;
    };
    struct NamespacedKeyHash {
        size_t operator()(const NamespacedKey& key) const noexcept;
    };

    // The keys are views of the slots' interned names, which live as long as their document:
    // the index is dropped when the holder moves to another document's names.
    // An entry holds its slot's index plus m_base, which grows by one when taking a slot off
    // moves the slots after it down by moving the base rather than their entries.
    std::unordered_map<WideStringView, uint64_t> m_byQualified;
    std::unordered_map<NamespacedKey, uint64_t, NamespacedKeyHash> m_byNamespace;
    uint64_t m_base { 0 };
    // Slots whose name an earlier slot has, so that the index holds the earlier one: while
    // there are none, a name taken off needs no search for the next slot of that name.
    uint32_t m_qualifiedDuplicates { 0 };
    uint32_t m_namespacedDuplicates { 0 };
};

} // namespace xsdmill::dom
