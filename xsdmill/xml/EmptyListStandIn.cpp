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
    auto* kept = m_owner.KeptListOfStandIn();
    return kept ? kept->Count() : 0;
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
