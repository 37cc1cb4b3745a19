#include "xsdmill/xml/EmptyListStandIn.h"

#include "xsdmill/xml/XMLNode.h"
#include "xsdmill/xml/XMLNodeList.h"

namespace xsdmill {

void EmptyListStandIn::AddRef()
{
    m_owner.AddRef();
}

void EmptyListStandIn::Release()
{
    m_owner.Release();
}

int EmptyListStandIn::Count()
{
    if (auto* kept = m_owner.KeptListOfStandIn())
        return kept->Count();
    // Still empty in the DOM, as it usually is, it is counted without making a list.
    return m_owner.StandInListIsEmpty() ? 0 : List()->Count();
}

int EmptyListStandIn::BatchDepth()
{
    auto* kept = m_owner.KeptListOfStandIn();
    return kept ? kept->BatchDepth() : 0;
}

Ref<IXMLNodeList> EmptyListStandIn::List()
{
    return m_owner.ListOfStandIn();
}

} // namespace xsdmill
