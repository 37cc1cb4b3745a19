/*
 * Keeps the attributes of a holder in one arena block of slots and moves, grows and looks them up
 * there. Lookups go through a heap-allocated index once there are enough slots, and scan the slots
 * otherwise; each writer must therefore change slots, index, count and the nodes' slot hints
 * together. A slot's value stays in the slot while the attribute is attached, even when an Attr
 * object exists for it, and Detach hands it to that object when the two part.
 */
#include "xsdmill/xml/dom/Attr.h"

#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/EngineMessages.h"
#include "xsdmill/xml/dom/NodeLists.h"

namespace xsdmill::dom {

// Room of zero sends the first append to the growing path and rules out a trailer, so this shared
// header is read but not written.
const AttributeHolder::SlotHeader AttributeHolder::NoSlots { 0, 0 };

AttributeHolder::~AttributeHolder()
{
    // The pointer to the index sits in the block's trailer, so the index has to go before the
    // block does.
    DropIndex();
    NodeArena& arena = OwnerDocumentRef().Arena();
    for (uint32_t i = 0; i < Header().count; ++i) {
        m_slots[i].value.Release(arena);
        m_slots[i].~AttributeSlot();
    }
    // Capacity() adds the free slots at the front back to the room, which gives the size the block
    // was allocated with.
    if (HasSlotBlock())
        arena.Deallocate(BlockMemory(), BlockBytes(Capacity()));
}

size_t AttributeHolder::BlockBytes(uint32_t capacity)
{
    return sizeof(SlotHeader) + capacity * sizeof(AttributeSlot) + (HasTrailer(capacity) ? sizeof(BlockTrailer) : 0);
}

const SlotIndex* AttributeHolder::Index() const
{
    // A count above the minimum means that the room is above it too, so the trailer read below
    // exists.
    if (Header().count <= SlotIndex::MinimumSlots)
        return nullptr;
    SlotIndex*& index = Trailer().index;
    if (!index)
        index = new SlotIndex(m_slots, Header().count);
    return index;
}

void AttributeHolder::DropIndex()
{
    if (!HasTrailer(Header().room))
        return;
    SlotIndex*& index = Trailer().index;
    delete index;
    index = nullptr;
}

Ref<IDOMNamedNodeMap> AttributeHolder::Attributes()
{
    return AttributeMap::Make(*this);
}

void AttributeHolder::RenameInto(Document& target)
{
    Named<ContainerNode>::RenameInto(target);
    // The index was built over the former names; the next lookup that needs one builds it again
    // over the new ones.
    DropIndex();
    for (uint32_t i = 0; i < Header().count; ++i)
        m_slots[i].name = NameIn(target, m_slots[i].name);
}

bool AttributeHolder::HasAttributeWithPrefix(WideStringView prefix)
{
    for (uint32_t i = 0; i < Header().count; ++i) {
        if (SameText(m_slots[i].name->prefix, prefix))
            return true;
    }
    return false;
}

int AttributeHolder::FindSlot(WideStringView qualified) const
{
    if (const SlotIndex* index = Index())
        return index->Find(qualified);
    for (uint32_t i = 0; i < Header().count; ++i) {
        if (SameText(m_slots[i].name->qualified, qualified))
            return static_cast<int>(i);
    }
    return -1;
}

int AttributeHolder::FindSlotNS(WideStringView namespaceURI, WideStringView localName) const
{
    if (const SlotIndex* index = Index())
        return index->FindNS(namespaceURI, localName);
    for (uint32_t i = 0; i < Header().count; ++i) {
        if (SameText(m_slots[i].name->localName, localName) && SameText(m_slots[i].name->namespaceURI, namespaceURI))
            return static_cast<int>(i);
    }
    return -1;
}

int AttributeHolder::FindSlotOf(const Attr& attribute) const
{
    uint32_t start = SlotStart();
    // Hints count from the start of the block, so they stay true when the first slot in use moves.
    // A hint below start wraps round to a huge number, as 2 - 3 does, and fails the range check
    // before any slot is read.
    uint32_t hint = attribute.m_slotHint - start;
    if (hint < Header().count && m_slots[hint].Node() == &attribute)
        return static_cast<int>(hint);
    for (uint32_t i = 0; i < Header().count; ++i) {
        if (m_slots[i].Node() == &attribute) {
            attribute.m_slotHint = start + i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

Attr* AttributeHolder::ExistingNodeAt(int index) const
{
    return m_slots[index].Node();
}

Attr* AttributeHolder::AttributeNodeAt(int index)
{
    if (index < 0 || index >= AttributeCount())
        return nullptr;
    if (Attr* existing = ExistingNodeAt(index))
        return existing;
    // The node is made without a value: ValueText() reads the slot through the node pointer set
    // below.
    auto* attribute = MakeNode<Attr>(OwnerDocumentRef(), m_slots[index].name);
    LinkOwned(*attribute);
    attribute->m_slotHint = SlotStart() + static_cast<uint32_t>(index);
    m_slots[index].SetNode(attribute);
    return attribute;
}

void AttributeHolder::GrowSlots(size_t count)
{
    // A new element's slots, most often: a block of the very size asked.
    if (!HasSlotBlock()) {
        auto capacity = static_cast<uint32_t>(count);
        auto* header = static_cast<SlotHeader*>(OwnerDocumentRef().Arena().Allocate(BlockBytes(capacity)));
        *header = SlotHeader { 0, capacity };
        m_slots = reinterpret_cast<AttributeSlot*>(header + 1);
        if (HasTrailer(capacity))
            Trailer() = BlockTrailer { nullptr, 0 };
        return;
    }
    uint32_t start = SlotStart();
    uint32_t capacity = Header().room + start;
    uint32_t slotCount = Header().count;
    AttributeSlot* block = Block();
    void* blockMemory = BlockMemory();
    // Slots taken off the front left room there: a quarter of the block or more is worth
    // moving the slots down for, less is not (a block that grows doubles).
    bool compact = start > 0 && count <= capacity && start >= capacity / 4;
    uint32_t newCapacity = compact ? capacity : static_cast<uint32_t>(std::max<size_t>(count, size_t(capacity) * 2));
    // Read before the slots move: moving them down overwrites the header.
    SlotIndex* index = ExistingIndex();
    auto* slots = compact ? block : reinterpret_cast<AttributeSlot*>(static_cast<SlotHeader*>(OwnerDocumentRef().Arena().Allocate(BlockBytes(newCapacity))) + 1);
    // Going upwards is what makes moving within the block work: each target is either free room at
    // the front or a slot already moved out and destroyed.
    for (uint32_t i = 0; i < slotCount; ++i) {
        new (&slots[i]) AttributeSlot(std::move(m_slots[i]));
        m_slots[i].~AttributeSlot();
        if (Attr* moved = slots[i].Node())
            moved->m_slotHint = i;
    }
    if (!compact)
        OwnerDocumentRef().Arena().Deallocate(blockMemory, BlockBytes(capacity));
    m_slots = slots;
    // Trailer() finds its place from the room in the header, so the header is written first. Slot
    // numbers count from the first slot in use and have not changed, so the index is carried over.
    Header() = SlotHeader { slotCount, newCapacity };
    if (HasTrailer(newCapacity))
        Trailer() = BlockTrailer { index, 0 };
}

void AttributeHolder::AppendSlotWithIndex(const QualifiedName* name, CompactText value, bool defaulted)
{
    // Appending one by one to an empty holder gives room for 1, 2, 4 and then 8 slots, so the cost
    // of moving them is spread over the appends.
    if (Header().count == Header().room)
        ReserveSlots(Header().count + 1);
    new (&m_slots[Header().count]) AttributeSlot(name, std::move(value), defaulted);
    if (SlotIndex* index = ExistingIndex())
        index->Add(m_slots[Header().count], Header().count);
    ++Header().count;
}

void AttributeHolder::SetSlotValue(const QualifiedName* name, int index, WideStringView value)
{
    NodeArena& arena = OwnerDocumentRef().Arena();
    if (index < 0) {
        AppendSlot(name, CompactText(value, arena));
        return;
    }
    AttributeSlot& slot = m_slots[index];
    // Names are compared by pointer. A differing one replaces the slot's name, and the slot's Attr
    // object and the index have to follow, the latter by way of the former name.
    if (slot.name != name) {
        if (Attr* attribute = ExistingNodeAt(index))
            attribute->m_name = name;
        const QualifiedName* formerName = slot.name;
        slot.name = name;
        if (SlotIndex* slotIndex = ExistingIndex())
            slotIndex->Rename(m_slots, Header().count, static_cast<uint32_t>(index), *formerName);
    }
    slot.value.Assign(value, arena);
    // A value that has been set counts as written, even if it equals the default.
    slot.SetDefaulted(false);
}

void AttributeHolder::Detach(Attr& attribute, AttributeSlot& slot)
{
    // The node's own value is released first, since the move replaces it. Clearing the slot's node
    // pointer leaves its default flag alone.
    attribute.m_value.Release(OwnerDocumentRef().Arena());
    attribute.m_value = std::move(slot.value);
    attribute.m_valueDefaulted = slot.Defaulted();
    UnlinkOwned(attribute);
    slot.SetNode(nullptr);
}

void AttributeHolder::DropAttributeNode(Attr* attribute)
{
    // The slot must forget the node before it is freed, or the next request for the attribute
    // would answer a dangling pointer.
    int index = FindSlotOf(*attribute);
    if (index >= 0)
        m_slots[index].SetNode(nullptr);
    UnlinkOwned(*attribute);
    Free(attribute);
}

Ref<Attr> AttributeHolder::RemoveSlot(int index, bool answerNode)
{
    // Even when no node is asked for, an existing one is detached with its value, as others may
    // still reference it. The Ref keeps it alive once it is unlinked.
    Ref<Attr> node(answerNode ? AttributeNodeAt(index) : ExistingNodeAt(index));
    if (node)
        Detach(*node, m_slots[index]);
    else
        m_slots[index].value.Release(OwnerDocumentRef().Arena());
    auto removed = static_cast<uint32_t>(index);
    // The index is told while the slots still stand in their old places and the count still
    // includes the one removed.
    if (SlotIndex* slotIndex = ExistingIndex())
        slotIndex->Remove(m_slots, Header().count, removed);
    // The fewer slots of those before and after it move into its place, so that taking the
    // attributes off one by one from either end costs the same for each; the room left at the
    // front of a block is kept only while the rest of it is large enough for a trailer. The
    // attribute nodes of the slots that move keep their hints true, so that finding their
    // slots stays cheap.
    uint32_t start = SlotStart();
    // Of 20 slots, removing number 3 moves the 3 before it rather than the 16 after it, if the
    // room allows. On a tie, as with number 2 of 5, the later ones move.
    if (removed < Header().count - removed - 1 && Header().room - 1 > SlotIndex::MinimumSlots) {
        for (uint32_t i = removed; i > 0; --i) {
            m_slots[i] = std::move(m_slots[i - 1]);
            if (Attr* moved = m_slots[i].Node())
                moved->m_slotHint = start + i;
        }
        m_slots[0].~AttributeSlot();
        // The header moves into the first slot's place; the trailer stays where it is, at
        // the end of the block.
        SlotHeader header = Header();
        ++m_slots;
        Header() = SlotHeader { header.count, header.room - 1 };
        Trailer().start = start + 1;
    } else {
        for (uint32_t i = removed; i + 1 < Header().count; ++i) {
            m_slots[i] = std::move(m_slots[i + 1]);
            if (Attr* moved = m_slots[i].Node())
                moved->m_slotHint = start + i;
        }
        m_slots[Header().count - 1].~AttributeSlot();
    }
    --Header().count;
    // Once the last slot is gone, the free slots at the front rejoin the room, and appending can
    // use the whole block without growing it.
    if (uint32_t free = SlotStart(); Header().count == 0 && free > 0) {
        uint32_t room = Header().room;
        m_slots -= free;
        Header() = SlotHeader { 0, room + free };
        Trailer().start = 0;
    }
    return node;
}

Ref<Attr> AttributeHolder::PutAttribute(Attr* attribute, bool byNamespace)
{
    // Putting in an attribute that is already here changes nothing, and one held elsewhere is
    // refused before anything has been touched.
    if (attribute->Parent() == this)
        return nullptr;
    if (attribute->Parent())
        throw DOMException(Format(Messages::AttributeInUse, attribute->m_name->qualified));
    Document& document = OwnerDocumentRef();
    if (&attribute->OwnerDocumentRef() != &document)
        document.Adopt(attribute);
    int index = byNamespace ? FindSlotNS(attribute->m_name->namespaceURI, attribute->m_name->localName)
                            : FindSlot(attribute->m_name->qualified);
    Ref<Attr> replaced;
    AttributeSlot slot(attribute->m_name, std::move(attribute->m_value), attribute->m_valueDefaulted);
    if (index >= 0) {
        // A node is made for the old slot if it had none, so that the caller gets the replaced
        // attribute with its value.
        replaced = AttributeNodeAt(index);
        Detach(*replaced, m_slots[index]);
        const QualifiedName* formerName = m_slots[index].name;
        m_slots[index] = std::move(slot);
        if (SlotIndex* slotIndex = ExistingIndex(); slotIndex && formerName != m_slots[index].name)
            slotIndex->Rename(m_slots, Header().count, static_cast<uint32_t>(index), *formerName);
    } else {
        // Appending may move the slots to another block, so the code below reaches the slot by its
        // number and not by an earlier reference.
        AppendSlot(slot.name, std::move(slot.value), slot.Defaulted());
        index = AttributeCount() - 1;
    }
    attribute->m_value.Clear();
    LinkOwned(*attribute);
    attribute->m_slotHint = SlotStart() + static_cast<uint32_t>(index);
    m_slots[index].SetNode(attribute);
    return replaced;
}

void AttributeHolder::CloneAttributesInto(AttributeHolder& copy, Document& target) const
{
    // A copy without a block gets one of exactly this size, so the appends below do not grow it.
    // Attr objects are not cloned; the copy makes its own on request.
    copy.ReserveSlots(Header().count);
    for (uint32_t i = 0; i < Header().count; ++i)
        copy.AppendSlot(NameIn(target, m_slots[i].name), CompactText::CopyOf(m_slots[i].value, target.Arena()), m_slots[i].Defaulted());
}

void AttributeHolder::ReleaseOwned(std::vector<Node*>& unreferenced)
{
    ContainerNode::ReleaseOwned(unreferenced);
    // Attribute nodes referenced from outside keep their values and live on; the others are
    // about to go and need none.
    for (uint32_t i = 0; i < Header().count; ++i) {
        AttributeSlot& slot = m_slots[i];
        Attr* attribute = slot.Node();
        // Only the node pointer is cleared; the default flag stays in the slot and is still read
        // below.
        slot.SetNode(nullptr);
        if (!attribute)
            continue;
        UnlinkOwned(*attribute);
        if (attribute->RefCount() == 0) {
            unreferenced.push_back(attribute);
            continue;
        }
        // The holder goes right after: its value moves to the node that lives on.
        attribute->m_value.Release(OwnerDocumentRef().Arena());
        attribute->m_value = std::move(slot.value);
        attribute->m_valueDefaulted = slot.Defaulted();
    }
}

void AttributeHolder::ReleaseSlotsOutsideArena()
{
    DropIndex();
    for (uint32_t i = 0; i < Header().count; ++i) {
        m_slots[i].value.Clear();
        if (Attr* attribute = m_slots[i].Node())
            Destruct(attribute);
    }
    // Back at the shared empty header, the holder counts no slots, so nothing here can be reached
    // or released a second time.
    m_slots = NoSlotBlock();
}

void AttributeHolder::CollectOwned(std::vector<Node*>& out) const
{
    ContainerNode::CollectOwned(out);
    // Slots without an Attr object are skipped, not given one.
    for (uint32_t i = 0; i < Header().count; ++i) {
        if (Attr* attribute = m_slots[i].Node())
            out.push_back(attribute);
    }
}

} // namespace xsdmill::dom
