/*
 * Keeps counted references in a vector, with zero-based positions. A bad index raises EListError
 * before the vector is touched, while asking for the ends of an empty list gives null. Lookup
 * compares pointers, not content, so two nodes that read the same are still different entries.
 */
#include "xsdmill/schema/FlatLists.h"

#include "xsdmill/base/Exception.h"

#include <algorithm>

namespace xsdmill {

void TInterfaceList::CheckIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        throw EListError(index);
}

Ref<IInterface> TInterfaceList::Item(int index)
{
    CheckIndex(index);
    return m_items[index];
}

void TInterfaceList::SetItem(int index, IInterface* item)
{
    CheckIndex(index);
    m_items[index] = item;
}

int TInterfaceList::Add(IInterface* item)
{
    m_items.emplace_back(item);
    return Count() - 1;
}

void TInterfaceList::Insert(int index, IInterface* item)
{
    // The index may equal Count(), which appends: with three items, 3 is accepted here, though
    // CheckIndex would refuse it.
    if (index < 0 || index > Count())
        throw EListError(index);
    m_items.insert(m_items.begin() + index, Ref<IInterface>(item));
}

void TInterfaceList::Delete(int index)
{
    CheckIndex(index);
    m_items.erase(m_items.begin() + index);
}

int TInterfaceList::Remove(IInterface* item)
{
    // Only the first match goes when an item is listed twice; -1 means nothing was removed.
    int index = IndexOf(item);
    if (index != -1)
        m_items.erase(m_items.begin() + index);
    return index;
}

int TInterfaceList::IndexOf(IInterface* item)
{
    auto found = std::find_if(m_items.begin(), m_items.end(), [item](const Ref<IInterface>& entry) { return entry.get() == item; });
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

Ref<IInterface> TInterfaceList::First()
{
    return m_items.empty() ? nullptr : m_items.front();
}

Ref<IInterface> TInterfaceList::Last()
{
    return m_items.empty() ? nullptr : m_items.back();
}

void TInterfaceList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(m_items[index1], m_items[index2]);
}

} // namespace xsdmill
