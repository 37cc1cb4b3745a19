/*
 * Gives indexed and named access to the nodes of a DOM tree. Child lists and attribute maps are
 * live: they read the owner's chain or slots at each call. Attribute maps are linked into a list
 * kept by the document they were made in, where Make looks before making one and which the last
 * Release takes them out of. The tag name searches instead walk the subtree once and answer a
 * fixed list.
 */
#include "xsdmill/xml/dom/NodeLists.h"

#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/Element.h"
#include "xsdmill/xml/dom/EngineMessages.h"
#include "xsdmill/xml/idom/DOMVendor.h"

namespace xsdmill::dom {

Ref<IDOMNode> ChildNodeList::Item(int index)
{
    if (index < 0)
        return nullptr;
    // Start from the cached position when it is nearer than the first child.
    Node* node = m_owner.FirstChildNode();
    int position = 0;
    // A cache at or before the index always serves. One past it serves only if the way back is
    // shorter: with 10 cached, index 8 takes 2 steps back instead of 8 forward, but index 3 would
    // take 7 and starts from the first child.
    if (m_cachedNode && m_cachedIndex <= index) {
        node = m_cachedNode;
        position = m_cachedIndex;
    } else if (m_cachedNode && index < m_cachedIndex && m_cachedIndex - index < index) {
        node = m_cachedNode;
        position = m_cachedIndex;
        while (node && position > index) {
            node = node->Previous();
            --position;
        }
    }
    while (node && position < index) {
        node = node->Next();
        ++position;
    }
    if (!node)
        return nullptr;
    // Only a hit moves the cache. The pointer holds no reference, so ChildrenChanged has to be
    // called whenever the chain changes.
    m_cachedNode = node;
    m_cachedIndex = index;
    return Ref<IDOMNode>(node);
}

int ChildNodeList::Length()
{
    // Negative means not counted yet. The kind is tested before the cast because only parent kinds
    // are ContainerNodes.
    if (m_cachedLength < 0)
        m_cachedLength = m_owner.IsParentNode() ? static_cast<ContainerNode&>(m_owner).Children().Count() : 0;
    return m_cachedLength;
}

Ref<IDOMNode> StaticNodeList::Item(int index)
{
    if (index < 0 || index >= Length())
        return nullptr;
    return Ref<IDOMNode>(m_nodes[static_cast<size_t>(index)].get());
}

Ref<IDOMNode> NamedChainMap::Item(int index)
{
    return Ref<IDOMNode>(m_chain.Item(index));
}

Ref<IDOMNode> NamedChainMap::GetNamedItem(const WideString& name)
{
    for (Node* node = m_chain.first; node; node = node->Next()) {
        // QName is null for kinds without a name, so the chain must hold named nodes only.
        if (node->QName()->qualified == name)
            return Ref<IDOMNode>(node);
    }
    return nullptr;
}

Ref<IDOMNode> NamedChainMap::GetNamedItemNS(const WideString& namespaceURI, const WideString& localName)
{
    for (Node* node = m_chain.first; node; node = node->Next()) {
        auto* name = node->QName();
        if (name->localName == localName && name->namespaceURI == namespaceURI)
            return Ref<IDOMNode>(node);
    }
    return nullptr;
}

Ref<IDOMNode> NamedChainMap::SetNamedItem(IDOMNode*)
{
    throw DOMException(WideString(Messages::ReadOnlyMap));
}

Ref<IDOMNode> NamedChainMap::SetNamedItemNS(IDOMNode*)
{
    throw DOMException(WideString(Messages::ReadOnlyMap));
}

Ref<IDOMNode> NamedChainMap::RemoveNamedItem(const WideString&)
{
    throw DOMException(WideString(Messages::ReadOnlyMap));
}

Ref<IDOMNode> NamedChainMap::RemoveNamedItemNS(const WideString&, const WideString&)
{
    throw DOMException(WideString(Messages::ReadOnlyMap));
}

AttributeMap::AttributeMap(AttributeHolder& owner, Document& arenaDocument)
    : m_owner(&owner)
    , m_arenaDocument(&arenaDocument)
{
}

AttributeMap::~AttributeMap() = default;

Ref<AttributeMap> AttributeMap::Make(AttributeHolder& owner)
{
    Document& document = owner.OwnerDocumentRef();
    AttributeMap*& live = document.LiveAttributeMaps();
    for (AttributeMap* map = live; map; map = map->m_nextLive) {
        if (map->m_owner.get() == &owner)
            return Ref<AttributeMap>(map);
    }
    void* memory = document.Arena().Allocate(sizeof(AttributeMap));
    auto* map = new (memory) AttributeMap(owner, document);
    map->m_nextLive = live;
    live = map;
    return Ref<AttributeMap>(map);
}

void AttributeMap::Release()
{
    if (--m_refCount > 0)
        return;
    // The owner may have moved, so the list searched is that of the document the map was made in.
    // Unlinking comes before destruction, or Make could find a dead map.
    for (AttributeMap** link = &m_arenaDocument->LiveAttributeMaps(); *link; link = &(*link)->m_nextLive) {
        if (*link == this) {
            *link = m_nextLive;
            break;
        }
    }
    // The arena's document goes last: the memory is given back while it surely lives.
    Ref<Document> document = std::move(m_arenaDocument);
    // Placement new made the map, so its destructor is called by hand; this also lets go of the
    // owner.
    this->~AttributeMap();
    document->Arena().Deallocate(this, sizeof(AttributeMap));
}

Ref<IDOMNode> AttributeMap::NodeAt(int index)
{
    // A failed FindSlot gives a negative index, which comes out here as null.
    if (index < 0 || index >= m_owner->AttributeCount())
        return nullptr;
    return Ref<IDOMNode>(m_owner->AttributeNodeAt(index));
}

Ref<IDOMNode> AttributeMap::Item(int index)
{
    return NodeAt(index);
}

Ref<IDOMNode> AttributeMap::GetNamedItem(const WideString& name)
{
    return NodeAt(m_owner->FindSlot(name));
}

Ref<IDOMNode> AttributeMap::GetNamedItemNS(const WideString& namespaceURI, const WideString& localName)
{
    return NodeAt(m_owner->FindSlotNS(namespaceURI, localName));
}

AttributeHolder& AttributeMap::Writable()
{
    // A document type is an AttributeHolder too, but its map is read only. Callers ask here first,
    // so even removing a name it lacks throws.
    if (m_owner->Kind() != ELEMENT_NODE)
        throw DOMException(WideString(Messages::ReadOnlyMap));
    return *m_owner;
}

namespace {

Attr& AttributeArgument(IDOMNode* node)
{
    Node* argument = ToNode(node);
    if (argument->Kind() != ATTRIBUTE_NODE)
        throw DOMException(Format(Messages::NotAnAttribute, argument->NodeName()));
    return static_cast<Attr&>(*argument);
}

} // namespace

Ref<IDOMNode> AttributeMap::SetNamedItem(IDOMNode* node)
{
    AttributeHolder& holder = Writable();
    // False replaces by qualified name, true by namespace and local name. PutAttribute's temporary
    // Ref keeps the replaced attribute alive until the answer holds it.
    return Ref<IDOMNode>(holder.PutAttribute(&AttributeArgument(node), false).get());
}

Ref<IDOMNode> AttributeMap::SetNamedItemNS(IDOMNode* node)
{
    AttributeHolder& holder = Writable();
    return Ref<IDOMNode>(holder.PutAttribute(&AttributeArgument(node), true).get());
}

Ref<IDOMNode> AttributeMap::RemoveNamedItem(const WideString& name)
{
    AttributeHolder& holder = Writable();
    int index = holder.FindSlot(name);
    return index < 0 ? nullptr : Ref<IDOMNode>(holder.RemoveSlot(index).get());
}

Ref<IDOMNode> AttributeMap::RemoveNamedItemNS(const WideString& namespaceURI, const WideString& localName)
{
    AttributeHolder& holder = Writable();
    int index = holder.FindSlotNS(namespaceURI, localName);
    return index < 0 ? nullptr : Ref<IDOMNode>(holder.RemoveSlot(index).get());
}

namespace {

template<typename Matches>
Ref<StaticNodeList> CollectElements(Node& root, Matches matches)
{
    auto list = MakeRef<StaticNodeList>();
    // Preorder without recursion: down to the first child, else to the next sibling of the
    // nearest ancestor that has one.
    Node* node = root.FirstChildNode();
    while (node) {
        if (node->Kind() == ELEMENT_NODE && matches(static_cast<Element&>(*node)))
            list->m_nodes.emplace_back(node);
        if (Node* child = node->FirstChildNode()) {
            node = child;
            continue;
        }
        // If root holds a and c, and a holds b, the walk visits a and b, climbs to a, steps to c,
        // then climbs to root and ends. Without the stop at root it would go on to root's own
        // siblings.
        while (node && node != &root && !node->Next())
            node = node->Parent();
        if (!node || node == &root)
            break;
        node = node->Next();
    }
    return list;
}

} // namespace

Ref<StaticNodeList> ElementsByTagName(Node& root, WideStringView name)
{
    bool any = name == u"*";
    // The whole qualified name is compared, prefix included. Capturing by reference works because
    // the walk ends before this returns.
    return CollectElements(root, [&](Element& element) { return any || element.m_name->qualified == name; });
}

Ref<StaticNodeList> ElementsByTagNameNS(Node& root, WideStringView namespaceURI, WideStringView localName)
{
    bool anyNamespace = namespaceURI == u"*";
    bool anyName = localName == u"*";
    return CollectElements(root, [&](Element& element) {
        // Each part has its own wildcard: "*" with "item" finds item elements in any namespace.
        return (anyNamespace || element.m_name->namespaceURI == namespaceURI) && (anyName || element.m_name->localName == localName);
    });
}

} // namespace xsdmill::dom
