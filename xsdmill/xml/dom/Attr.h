#pragma once

// Attributes: the slots an element or document type keeps them in, and the attribute nodes
// made for the slots on request.

#include "xsdmill/xml/dom/Node.h"
#include "xsdmill/xml/dom/SlotIndex.h"

namespace xsdmill::dom {

class AttributeHolder;

// An attribute node. Attributes live in their element as slots (name and value); an Attr
// object is made only when one is asked for, reads and writes the slot while it belongs to
// the element, and keeps the value itself once it is taken off. One that belongs to an
// element goes as soon as nothing references it.
class Attr final : public Named<Node>, public virtual IDOMAttr {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    Attr(Document* document, const QualifiedName* name, CompactText value = {})
        : Named<Node>(document, ATTRIBUTE_NODE, name)
        , m_value(std::move(value))
    {
    }
    static Attr* Make(Document& document, const QualifiedName* name, CompactText value = {});
    ~Attr() override;
    WideString NodeValue() override { return Value(); }
    void SetNodeValue(const WideString& value) override { SetValue(value); }
    Ref<IDOMNode> ParentNode() override { return nullptr; }
    Ref<IDOMNode> PreviousSibling() override { return nullptr; }
    Ref<IDOMNode> NextSibling() override { return nullptr; }
    WideString NamespaceURI() override { return m_name->namespaceURI; }
    WideString Prefix() override { return m_name->prefix; }
    WideStringView PrefixView() override { return m_name->prefix; }
    bool NodeValueEquals(WideStringView text, bool ignoringAsciiCase) override { return ValueText().Equals(text, ignoringAsciiCase); }
    WideString LocalName() override { return m_name->localName; }
    WideStringView LocalNameView() override { return m_name->localName; }
    WideString Text() override { return Value(); }
    void SetText(const WideString& text) override { SetValue(text); }

    WideString Name() final { return m_name->qualified; }
    bool Specified() final;
    WideString Value() final { return ValueText().ToWide(); }
    void SetValue(const WideString& value) final;
    Ref<IDOMElement> OwnerElement() final;
    Node* CloneShallowInto(Document& target) override;

    // The value wherever it is kept: in the owner's slot, or here.
    const CompactText& ValueText() const;
    AttributeHolder* Holder() const;

private:
    friend class AttributeHolder;

    // The value while the attribute belongs to no element, and whether it is a default of
    // the document type rather than written in the document.
    CompactText m_value;
    bool m_valueDefaulted { false };
    // Where the holder last found this attribute's slot: walking a long attribute map stays
    // linear.
    mutable uint32_t m_slotHint { 0 };
};

struct AttributeSlot {
    AttributeSlot(const QualifiedName* slotName, CompactText slotValue, bool defaulted)
        : name(slotName)
        , value(std::move(slotValue))
        , m_nodeAndDefaulted(defaulted ? DefaultedBit : 0)
    {
    }

    const QualifiedName* name;
    CompactText value;

    // Supplied by the document type's default rather than written in the document.
    bool Defaulted() const { return m_nodeAndDefaulted & DefaultedBit; }
    void SetDefaulted(bool defaulted) { m_nodeAndDefaulted = (m_nodeAndDefaulted & ~DefaultedBit) | (defaulted ? DefaultedBit : 0); }
    // The slot's Attr object, while it has one.
    Attr* Node() const { return reinterpret_cast<Attr*>(m_nodeAndDefaulted & ~DefaultedBit); }
    void SetNode(Attr* node) { m_nodeAndDefaulted = reinterpret_cast<uintptr_t>(node) | (m_nodeAndDefaulted & DefaultedBit); }

private:
    // Both in one word, so that a slot takes three: node objects are aligned to words, which
    // leaves the low bit free.
    static constexpr uintptr_t DefaultedBit = 1;
    uintptr_t m_nodeAndDefaulted;
};

// A node with an attribute map: an element, or a document type with its identifiers.
class AttributeHolder : public Named<ContainerNode> {
public:
    ~AttributeHolder() override;
    Ref<IDOMNamedNodeMap> Attributes() override;
    bool HasAttributes() final { return Header().count != 0; }
    bool HasAttributeWithPrefix(WideStringView prefix) final;
    void ReleaseOwned(std::vector<Node*>& unreferenced) override;
    void CollectOwned(std::vector<Node*>& out) const override;

    int AttributeCount() const { return static_cast<int>(Header().count); }
    const AttributeSlot& SlotAt(int index) const { return m_slots[index]; }
    int FindSlot(WideStringView qualified) const;
    int FindSlotNS(WideStringView namespaceURI, WideStringView localName) const;
    int FindSlotOf(const Attr& attribute) const;
    // The Attr object of a slot, made on first request.
    Attr* AttributeNodeAt(int index);
    // Sets the value of an existing slot, or appends one.
    void SetSlotValue(const QualifiedName* name, int index, WideStringView value);
    // Puts the attribute node in, replacing one of the same name (or namespace and local name
    // when `byNamespace`); answers the one replaced, taken off, or null.
    Ref<Attr> PutAttribute(Attr* attribute, bool byNamespace);
    // Frees the Attr object of a slot once nothing references it: the slot holds all it
    // knows, and another is made when one is asked for again.
    void DropAttributeNode(Attr* attribute);
    // Takes the slot off and answers its Attr object, made for the purpose when `answerNode`.
    Ref<Attr> RemoveSlot(int index, bool answerNode = true);
    // Appends a slot without any check; the parser's way in. Inline while there is room and
    // the block is too small to have an index to keep.
    void AppendSlot(const QualifiedName* name, CompactText value, bool defaulted = false)
    {
        SlotHeader& header = Header();
        if (header.count == header.room || HasTrailer(header.room)) [[unlikely]] {
            AppendSlotWithIndex(name, std::move(value), defaulted);
            return;
        }
        new (&m_slots[header.count]) AttributeSlot(name, std::move(value), defaulted);
        ++header.count;
    }
    void ReserveSlots(size_t count)
    {
        if (count > Header().room)
            GrowSlots(count);
    }
    void CloneAttributesInto(AttributeHolder& copy, Document& target) const;
    // Frees what the slots hold outside the arena (their index, values on the heap, attribute
    // nodes), for a holder whose memory goes with its arena and whose destructor is not run.
    void ReleaseSlotsOutsideArena();

protected:
    AttributeHolder(Document* document, DOMNodeType kind, const QualifiedName* name)
        : Named<ContainerNode>(document, kind, name)
    {
    }
    void RenameInto(Document& target) override;

private:
    Attr* ExistingNodeAt(int index) const;
    void AppendSlotWithIndex(const QualifiedName* name, CompactText value, bool defaulted);
    // A block of slots starts with their count and the room for them from the first in use
    // on, just before that first slot: an element without attributes has no block, and one
    // with some pays for these once, not in every element. Taking the first slot off moves
    // them into its place. A holder without slots points past a shared header of zeros.
    struct alignas(8) SlotHeader {
        uint32_t count;
        uint32_t room;
    };
    static const SlotHeader NoSlots;
    static AttributeSlot* NoSlotBlock() { return reinterpret_cast<AttributeSlot*>(const_cast<SlotHeader*>(&NoSlots + 1)); }
    bool HasSlotBlock() const { return m_slots != NoSlotBlock(); }
    SlotHeader& Header() const { return reinterpret_cast<SlotHeader*>(m_slots)[-1]; }
    // A block of more than SlotIndex::MinimumSlots slots ends in a trailer: the pointer to
    // their index, made by the first lookup that needs it, and the number of slots at the
    // block's front that slots taken off the front left free. A small element pays for
    // neither: its block never has room at the front.
    struct BlockTrailer {
        SlotIndex* index;
        uint32_t start;
    };
    static bool HasTrailer(uint32_t slots) { return slots > SlotIndex::MinimumSlots; }
    static size_t BlockBytes(uint32_t capacity);
    BlockTrailer& Trailer() const { return *reinterpret_cast<BlockTrailer*>(m_slots + Header().room); }
    uint32_t SlotStart() const { return HasTrailer(Header().room) ? Trailer().start : 0; }
    void GrowSlots(size_t count);
    // The first slot of the block, and the memory of the block, header included.
    AttributeSlot* Block() const { return m_slots - SlotStart(); }
    void* BlockMemory() const { return reinterpret_cast<SlotHeader*>(Block()) - 1; }
    uint32_t Capacity() const { return Header().room + SlotStart(); }
    // Made on request, for lookups; the slots' writers keep an existing one true.
    const SlotIndex* Index() const;
    SlotIndex* ExistingIndex() const { return HasTrailer(Header().room) ? Trailer().index : nullptr; }
    // Only when the slots move to another document's names, or go.
    void DropIndex();
    // Takes the attribute node off its slot: it keeps the slot's value.
    void Detach(Attr& attribute, AttributeSlot& slot);

    // The first slot in use; the block holds Header().room slots from it on, and SlotStart()
    // before it.
    AttributeSlot* m_slots { NoSlotBlock() };
};

} // namespace xsdmill::dom
