#include "xsdmill/xml/dom/Node.h"

namespace xsdmill::dom {

void NodeChain::InsertBefore(Node* node, Node* before)
{
    if (!before) {
        Append(node);
        return;
    }
    // Before the first, the new node takes over the link to the last.
    node->m_next = before;
    node->m_previous = before->m_previous;
    if (before == first)
        first = node;
    else
        before->m_previous->m_next = node;
    before->m_previous = node;
}

void NodeChain::Remove(Node* node)
{
    Node* previous = node->m_previous;
    Node* next = node->m_next;
    if (node == first)
        first = next;
    else
        previous->m_next = next;
    // The node after takes over the link to the one before, which is the last when the node
    // was the first; without one after, the first learns the new last.
    if (next)
        next->m_previous = previous;
    else if (first)
        first->m_previous = previous;
    node->m_previous = nullptr;
    node->m_next = nullptr;
}

int NodeChain::Count() const
{
    int count = 0;
    for (Node* node = first; node; node = node->m_next)
        ++count;
    return count;
}

Node* CountedNodeChain::Item(int index) const
{
    if (index < 0 || index >= count)
        return nullptr;
    // From whichever end is nearer.
    if (index > count / 2) {
        Node* node = Last();
        for (int steps = count - 1 - index; steps > 0; --steps)
            node = node->Previous();
        return node;
    }
    Node* node = first;
    while (index-- > 0)
        node = node->Next();
    return node;
}

void NodeChain::ReleaseAll(std::vector<Node*>& unreferenced)
{
    Node* node = first;
    while (node) {
        Node* next = node->m_next;
        node->m_parent = nullptr;
        node->m_previous = nullptr;
        node->m_next = nullptr;
        if (node->RefCount() == 0)
            unreferenced.push_back(node);
        node = next;
    }
    first = nullptr;
}

void NodeChain::CollectInto(std::vector<Node*>& out) const
{
    for (Node* node = first; node; node = node->m_next)
        out.push_back(node);
}

void ContainerNode::ReleaseOwned(std::vector<Node*>& unreferenced)
{
    m_children.ReleaseAll(unreferenced);
}

void ContainerNode::CollectOwned(std::vector<Node*>& out) const
{
    m_children.CollectInto(out);
}

} // namespace xsdmill::dom
