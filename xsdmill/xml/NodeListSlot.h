#pragma once

// Where a node object keeps one of its lists, in one word: a list the node keeps (counted), or
// an empty list it answered without keeping it (not counted, marked in the low bit), or none.

#include "xsdmill/base/Ref.h"

#include <cstdint>
#include <utility>

namespace xsdmill {

class TXMLNodeList;

class NodeListSlot {
public:
    NodeListSlot() = default;
    NodeListSlot(const NodeListSlot&) = delete;
    NodeListSlot& operator=(const NodeListSlot&) = delete;
    ~NodeListSlot()
    {
        if (m_bits && !(m_bits & UnkeptBit))
            ReleaseKept();
    }

    // Whether the slot holds a list, kept or not.
    bool Holds() const { return m_bits != 0; }
    TXMLNodeList* Kept() const { return m_bits & UnkeptBit ? nullptr : reinterpret_cast<TXMLNodeList*>(m_bits); }
    TXMLNodeList* Unkept() const { return m_bits & UnkeptBit ? reinterpret_cast<TXMLNodeList*>(m_bits & ~UnkeptBit) : nullptr; }

    // Hands back the kept list, if any, and keeps `list` instead; an unkept list is forgotten.
    Ref<TXMLNodeList> Exchange(Ref<TXMLNodeList> list);
    // Keeps `list` in a slot that holds nothing.
    void Keep(Ref<TXMLNodeList> list);
    // Hands back the kept list, which the slot no longer holds.
    Ref<TXMLNodeList> TakeKept();
    void SetUnkept(TXMLNodeList* list) { m_bits = reinterpret_cast<uintptr_t>(list) | UnkeptBit; }
    void ForgetUnkept()
    {
        if (m_bits & UnkeptBit)
            m_bits = 0;
    }

private:
    void ReleaseKept();

    static constexpr uintptr_t UnkeptBit = 1;
    uintptr_t m_bits { 0 };
};

} // namespace xsdmill
