/*
 * Finds the default namespace an element declares and builds an "xmlns" attribute node to
 * represent it. DefaultDeclarationStandIn asks DeclaredDefaultNamespace for the value first and
 * makes the node only if there is one.
 */
#include "xsdmill/xml/msxml/MSDOMDeclarations.h"

#include "xsdmill/xml/msxml/StartTagText.h"

namespace xsdmill {

bool IsNamespaceDeclarationName(WideStringView qualifiedName)
{
    // The colon is part of the test, so a name such as "xmlnsfoo" is not taken for a declaration.
    return qualifiedName == u"xmlns" || qualifiedName.starts_with(u"xmlns:");
}

static std::optional<WideString> DeclaredDefaultNamespace(IXMLDOMNode* element)
{
    BstrResult prefix;
    Check(Call(element)->get_prefix(prefix.Out()), "prefix");
    // Without a prefix the namespace can be read directly, which spares the copy and its
    // serialization.
    if (prefix.Text().empty()) {
        BstrResult namespaceURI;
        Check(Call(element)->get_namespaceURI(namespaceURI.Out()), "namespaceURI");
        return namespaceURI.Text();
    }
    // The text of a shallow copy is the start tag alone, however large the element's content.
    ComRef<IXMLDOMNode> copy;
    Check(Call(element)->cloneNode(VARIANT_FALSE, copy.Out()), "cloneNode");
    if (!copy)
        return std::nullopt;
    BstrResult xml;
    Check(Call(copy)->get_xml(xml.Out()), "xml");
    return StartTagAttributeValue(xml.Text(), u"xmlns");
}

ComRef<IXMLDOMNode> DefaultDeclarationStandIn(IXMLDOMNode* element)
{
    auto declared = DeclaredDefaultNamespace(element);
    if (!declared)
        return {};
    ComRef<IXMLDOMDocument> document;
    Check(Call(element)->get_ownerDocument(document.Out()), "ownerDocument");
    if (!document)
        return {};
    ComRef<IXMLDOMAttribute> attribute;
    // The new attribute is not attached to the element, so changing it later does not change the
    // element's declaration.
    Check(Call(document)->createAttribute(Bstr(u"xmlns"), attribute.Out()), "createAttribute");
    Check(Call(attribute)->put_value(ComVariant::FromText(*declared).get()), "value");
    return ComQuery<IXMLDOMNode>(attribute.get(), IID_IXMLDOMNode);
}

} // namespace xsdmill
