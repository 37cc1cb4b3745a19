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
    std::unordered_map<WideStringView, uint32_t> m_byQualified;
    std::unordered_map<NamespacedKey, uint32_t, NamespacedKeyHash> m_byNamespace;
};

} // namespace xsdmill::dom
