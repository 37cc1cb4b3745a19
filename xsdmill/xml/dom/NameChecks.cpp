#include "xsdmill/xml/dom/NameChecks.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/dom/EngineMessages.h"

#include <libxml/tree.h>

namespace xsdmill::dom {

void CheckName(WideStringView name)
{
    std::string utf8 = Utf8FromWide(name);
    if (name.empty() || xmlValidateName(reinterpret_cast<const xmlChar*>(utf8.c_str()), 0) != 0)
        throw DOMException(Format(Messages::InvalidName, name));
}

void CheckQualifiedName(WideStringView namespaceURI, WideStringView qualifiedName, bool isAttribute)
{
    CheckName(qualifiedName);
    size_t colon = qualifiedName.find(u':');
    if (colon != WideStringView::npos) {
        if (colon == 0 || colon + 1 == qualifiedName.size() || qualifiedName.find(u':', colon + 1) != WideStringView::npos)
            throw DOMException(Format(Messages::InvalidName, qualifiedName));
    }
    WideStringView prefix = colon == WideStringView::npos ? WideStringView() : qualifiedName.substr(0, colon);
    bool mismatch = false;
    if (!prefix.empty() && namespaceURI.empty())
        mismatch = true;
    else if (prefix == u"xml" && namespaceURI != XMLNamespaceURI)
        mismatch = true;
    else if (isAttribute && (prefix == u"xmlns" || qualifiedName == u"xmlns") && namespaceURI != XmlnsNamespaceURI)
        mismatch = true;
    if (mismatch)
        throw DOMException(Format(Messages::NamespaceMismatch, qualifiedName, namespaceURI));
}

WideStringView ImpliedAttributeNamespace(WideStringView qualifiedName)
{
    if (qualifiedName == u"xmlns" || qualifiedName.starts_with(u"xmlns:"))
        return XmlnsNamespaceURI;
    if (qualifiedName.starts_with(u"xml:"))
        return XMLNamespaceURI;
    return {};
}

} // namespace xsdmill::dom
