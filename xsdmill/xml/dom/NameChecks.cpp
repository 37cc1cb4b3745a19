#include "xsdmill/xml/dom/NameChecks.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/dom/EngineMessages.h"

#include <libxml/tree.h>

namespace xsdmill::dom {

// The names of the Name production that are plain ASCII, which libxml2 accepts at once too:
// a letter, '_' or ':' first, then letters, digits, '.', '-', '_' and ':'. Any other name is
// left to libxml2.
static bool IsPlainAsciiName(WideStringView name)
{
    auto isStart = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':'; };
    if (name.empty() || !isStart(name[0]))
        return false;
    for (char16_t c : name.substr(1)) {
        if (!isStart(c) && !(c >= u'0' && c <= u'9') && c != u'.' && c != u'-')
            return false;
    }
    return true;
}

void CheckName(WideStringView name)
{
    if (IsPlainAsciiName(name))
        return;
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
