// The adapter classes of the node kinds other than the document.

#include "xsdmill/xml/msxml/MSDOMWrappers.h"

#include "xsdmill/xml/idom/Namespaces.h"
#include "xsdmill/xml/msxml/MSDOMDeclarations.h"

namespace xsdmill {

// The base must be built first: NodeAs is given no node and asks the one the base has stored for
// the character data interface.
TMSDOMCharacterData::TMSDOMCharacterData(IXMLDOMNode* node)
    : TMSDOMNode(node)
    , m_data(NodeAs<IXMLDOMCharacterData>(IID_IXMLDOMCharacterData))
{
}

WideString TMSDOMCharacterData::Data()
{
    BstrResult data;
    Check(Call(m_data)->get_data(data.Out()), "data");
    return data.Text();
}

void TMSDOMCharacterData::SetData(const WideString& data)
{
    Check(Call(m_data)->put_data(Bstr(data)), "data");
}

// Counts UTF-16 units, not characters, so a character outside the basic plane counts as two. The
// offsets and counts of the methods below are in the same units.
int TMSDOMCharacterData::Length()
{
    LONG length = 0;
    Check(Call(m_data)->get_length(&length), "length");
    return static_cast<int>(length);
}

// Offsets start at zero: from abcdef, offset 2 and count 3 give cde.
WideString TMSDOMCharacterData::SubstringData(int offset, int count)
{
    BstrResult data;
    Check(Call(m_data)->substringData(offset, count, data.Out()), "substringData");
    return data.Text();
}

void TMSDOMCharacterData::AppendData(const WideString& data)
{
    Check(Call(m_data)->appendData(Bstr(data)), "appendData");
}

// Offset 0 puts the text in front, and an offset equal to the length puts it at the end.
void TMSDOMCharacterData::InsertData(int offset, const WideString& data)
{
    Check(Call(m_data)->insertData(offset, Bstr(data)), "insertData");
}

void TMSDOMCharacterData::DeleteData(int offset, int count)
{
    Check(Call(m_data)->deleteData(offset, count), "deleteData");
}

// The new text may be longer or shorter than the part it replaces: abcdef with offset 1, count 2
// and X becomes aXdef.
void TMSDOMCharacterData::ReplaceData(int offset, int count, const WideString& data)
{
    Check(Call(m_data)->replaceData(offset, count, Bstr(data)), "replaceData");
}

// A CDATA section's interface derives from IXMLDOMText; Wine's MSXML answers only the derived
// interface for a CDATA section.
static ComRef<IXMLDOMText> TextInterfaceOf(IXMLDOMNode* node)
{
    if (auto text = ComQuery<IXMLDOMText>(node, IID_IXMLDOMText))
        return text;
    // The derived interface is converted by an upcast, without another query that would fail. The
    // result needs a reference of its own, because section gives up its reference when this scope
    // ends.
    if (auto section = ComQuery<IXMLDOMCDATASection>(node, IID_IXMLDOMCDATASection))
        return ComRef<IXMLDOMText>(section.get());
    throw EInterfaceNotSupported();
}

// TextInterfaceOf takes the place of the usual NodeAs so that a node answering just the CDATA
// interface can be wrapped too.
TMSDOMText::TMSDOMText(IXMLDOMNode* node)
    : TMSDOMCharacterData(node)
    , m_text(TextInterfaceOf(node))
{
}

// This node keeps the text before the offset, and the rest becomes a new text node right after it:
// abcdef split at 2 leaves ab here and answers cdef. Code that walks the siblings meets the new
// node next.
Ref<IDOMText> TMSDOMText::SplitText(int offset)
{
    ComRef<IXMLDOMText> rest;
    Check(Call(m_text)->splitText(offset, rest.Out()), "splitText");
    return WrapMSXMLNodeAs<IDOMText>(rest.get());
}

TMSDOMAttr::TMSDOMAttr(IXMLDOMNode* node)
    : TMSDOMNode(node)
    , m_attribute(NodeAs<IXMLDOMAttribute>(IID_IXMLDOMAttribute))
{
}

// Wine's MSXML answers no namespace for a declaration it parsed, and "xmlns" for one it made;
// Microsoft's answers the namespace of declarations.
WideString TMSDOMAttr::NamespaceURI()
{
    WideString namespaceURI = TMSDOMNode::NamespaceURI();
    // The name is checked as well, so an ordinary attribute without a namespace keeps its empty
    // answer: xmlns:xs is given the declarations' namespace, id is not.
    if ((namespaceURI.empty() || namespaceURI == u"xmlns") && IsNamespaceDeclarationName(Name()))
        return XmlnsNamespaceURI;
    return namespaceURI;
}

WideString TMSDOMAttr::Name()
{
    BstrResult name;
    Check(Call(m_attribute)->get_name(name.Out()), "name");
    return name.Text();
}

// False when the value comes from a default in the DTD and was not written in the document.
bool TMSDOMAttr::Specified()
{
    VARIANT_BOOL specified = VARIANT_FALSE;
    Check(Call(m_attribute)->get_specified(&specified), "specified");
    return specified != VARIANT_FALSE;
}

WideString TMSDOMAttr::Value()
{
    ComVariant value;
    Check(Call(m_attribute)->get_value(value.Out()), "value");
    return value.Text("value");
}

void TMSDOMAttr::SetValue(const WideString& value)
{
    Check(Call(m_attribute)->put_value(ComVariant::FromText(value).get()), "value");
}

// With this refused, an attribute node does not lead back to its element, so code that needs both
// has to keep the element itself.
Ref<IDOMElement> TMSDOMAttr::OwnerElement()
{
    NotSupported(u"get_ownerElement");
}

TMSDOMElement::TMSDOMElement(IXMLDOMNode* node)
    : TMSDOMNode(node)
    , m_element(NodeAs<IXMLDOMElement>(IID_IXMLDOMElement))
{
}

// Joins adjacent text nodes in the subtree, so wrappers of text nodes held from before may refer
// to nodes no longer in the tree.
void TMSDOMElement::Normalize()
{
    Check(Call(m_element)->normalize(), "normalize");
}

WideString TMSDOMElement::TagName()
{
    BstrResult name;
    Check(Call(m_element)->get_tagName(name.Out()), "tagName");
    return name.Text();
}

// Either sign is enough. SetAttribute has no namespace to give and relies on the name, while
// SetAttributeNS can be recognised by either one.
static bool IsNamespaceDeclaration(const WideString& namespaceURI, const WideString& qualifiedName)
{
    return namespaceURI == XmlnsNamespaceURI || IsNamespaceDeclarationName(qualifiedName);
}

// Whether the element already carries the declaration `name` of `namespaceURI`. Wine's MSXML
// gives every element made with a namespace a declaration of its own, and it writes a
// declaration set again beside its own rather than in its place: the element would then
// declare the same name twice.
bool TMSDOMElement::CarriesDeclaration(const WideString& name, const WideString& namespaceURI)
{
    // A name MSXML refuses is left for the setting itself to report.
    try {
        // GetAttributeNode also searches the adapter's map, so declarations that MSXML does not
        // find by name are seen here. Exceptions other than EOleError pass through to the caller.
        auto declaration = GetAttributeNode(name);
        // The value must match too: with xmlns:xs already bound to the same URI the answer is true
        // and the setting is skipped, with another URI it is false and the setting goes ahead.
        return declaration && declaration->Value() == namespaceURI;
    } catch (const EOleError&) {
        return false;
    }
}

WideString TMSDOMElement::GetAttribute(const WideString& name)
{
    // A missing attribute answers Null, which reads as empty text.
    ComVariant value;
    Check(Call(m_element)->getAttribute(Bstr(name), value.Out()), "getAttribute");
    // Null means that MSXML found no such attribute, while an attribute with an empty value
    // answers a string. The slower search through the map is thus made for missing declarations
    // alone.
    if (value.get().vt == VT_NULL && IsNamespaceDeclarationName(name)) {
        auto declaration = Attributes()->GetNamedItem(name);
        return declaration ? declaration->NodeValue() : WideString();
    }
    return value.Text("getAttribute");
}

// Setting a declaration to what it already is changes nothing, and spares a second copy of it
// in the saved text where the vendor keeps one of its own.
void TMSDOMElement::SetAttribute(WideStringView name, WideStringView value)
{
    // Just a declaration with an unchanged value stops here. A new value, or an ordinary attribute
    // even with the same value, goes on to MSXML.
    if (WideString nameText(name); IsNamespaceDeclaration(u"", nameText) && CarriesDeclaration(nameText, WideString(value)))
        return;
    Check(Call(m_element)->setAttribute(Bstr(name), ComVariant::FromText(value).get()), "setAttribute");
}

void TMSDOMElement::RemoveAttribute(const WideString& name)
{
    Check(Call(m_element)->removeAttribute(Bstr(name)), "removeAttribute");
}

// Null when the attribute does not exist, which HasAttribute and CarriesDeclaration rely on. The
// second search through the adapter's map is for declarations that MSXML keeps but does not answer
// by name.
Ref<IDOMAttr> TMSDOMElement::GetAttributeNode(const WideString& name)
{
    ComRef<IXMLDOMAttribute> attribute;
    Check(Call(m_element)->getAttributeNode(Bstr(name), attribute.Out()), "getAttributeNode");
    if (!attribute && IsNamespaceDeclarationName(name))
        return Query<IDOMAttr>(Attributes()->GetNamedItem(name));
    return WrapMSXMLNodeAs<IDOMAttr>(attribute.get());
}

// Answers the attribute that was replaced, or null if the element had none of that name. The
// attribute must come from this adapter, since its MSXML node is what gets attached.
Ref<IDOMAttr> TMSDOMElement::SetAttributeNode(IDOMAttr* attribute)
{
    auto msxmlAttribute = MSXMLNodeOfAs<IXMLDOMAttribute>(attribute, IID_IXMLDOMAttribute);
    ComRef<IXMLDOMAttribute> replaced;
    Check(Call(m_element)->setAttributeNode(msxmlAttribute.get(), replaced.Out()), "setAttributeNode");
    return WrapMSXMLNodeAs<IDOMAttr>(replaced.get());
}

Ref<IDOMAttr> TMSDOMElement::RemoveAttributeNode(IDOMAttr* attribute)
{
    auto msxmlAttribute = MSXMLNodeOfAs<IXMLDOMAttribute>(attribute, IID_IXMLDOMAttribute);
    ComRef<IXMLDOMAttribute> removed;
    Check(Call(m_element)->removeAttributeNode(msxmlAttribute.get(), removed.Out()), "removeAttributeNode");
    return WrapMSXMLNodeAs<IDOMAttr>(removed.get());
}

// Searches all descendants, not just the children, by the name as written, prefix included.
Ref<IDOMNodeList> TMSDOMElement::GetElementsByTagName(const WideString& name)
{
    ComRef<IXMLDOMNodeList> list;
    Check(Call(m_element)->getElementsByTagName(Bstr(name), list.Out()), "getElementsByTagName");
    return WrapMSXMLNodeList(list.get());
}

// A missing attribute and an empty one both give empty text; HasAttributeNS tells them apart.
WideString TMSDOMElement::GetAttributeNS(const WideString& namespaceURI, const WideString& localName)
{
    auto attribute = GetAttributeNodeNS(namespaceURI, localName);
    return attribute ? attribute->Value() : WideString();
}

// MSXML's element has no call that sets an attribute with a namespace, so an attribute node is
// created with it, given its value and then attached. The value is set before attaching, so a
// failure up to that point leaves the element unchanged.
void TMSDOMElement::SetAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName, const WideString& value)
{
    if (IsNamespaceDeclaration(namespaceURI, qualifiedName) && CarriesDeclaration(qualifiedName, value))
        return;
    ComRef<IXMLDOMDocument> document;
    Check(Call(m_element)->get_ownerDocument(document.Out()), "ownerDocument");
    if (!document)
        throw EInterfaceNotSupported();
    ComRef<IXMLDOMNode> node;
    // A node's namespace is fixed when it is created and cannot be set later, so it must be passed
    // here. MSXML takes the qualified name before the namespace, the reverse of this method's own
    // order.
    Check(Call(document)->createNode(ComVariant::FromInteger(NODE_ATTRIBUTE).get(), Bstr(qualifiedName), Bstr(namespaceURI), node.Out()), "createNode");
    Check(Call(node)->put_nodeValue(ComVariant::FromText(value).get()), "nodeValue");
    auto attribute = ComQuery<IXMLDOMAttribute>(node.get(), IID_IXMLDOMAttribute);
    if (!attribute)
        throw EInterfaceNotSupported();
    // Receives an attribute of the same name that was attached before; it is not answered to the
    // caller and is released here.
    ComRef<IXMLDOMAttribute> replaced;
    Check(Call(m_element)->setAttributeNode(attribute.get(), replaced.Out()), "setAttributeNode");
}

// MSXML's own map, fetched anew and never null, for calls that need neither the wrapper nor the
// declaration fallbacks of Attributes().
ComRef<IXMLDOMNamedNodeMap> TMSDOMElement::AttributeMap()
{
    ComRef<IXMLDOMNamedNodeMap> map;
    Check(Call(m_element)->get_attributes(map.Out()), "attributes");
    if (!map)
        throw EInterfaceNotSupported();
    return map;
}

void TMSDOMElement::RemoveAttributeNS(const WideString& namespaceURI, const WideString& localName)
{
    ComRef<IXMLDOMNode> removed;
    // The temporary reference from AttributeMap() lives until the end of this statement, so the
    // map stays valid during the call.
    Check(Call(AttributeMap())->removeQualifiedItem(Bstr(localName), Bstr(namespaceURI), removed.Out()), "removeQualifiedItem");
}

// Goes through the adapter's map, so a declaration can be found by namespace as well: the
// declarations' namespace with local name xs leads to xmlns:xs.
Ref<IDOMAttr> TMSDOMElement::GetAttributeNodeNS(const WideString& namespaceURI, const WideString& localName)
{
    if (!Attributes())
        throw EInterfaceNotSupported();
    return Query<IDOMAttr>(Attributes()->GetNamedItemNS(namespaceURI, localName));
}

// The attribute node already carries its namespace from its creation, so attaching it needs no
// separate call.
Ref<IDOMAttr> TMSDOMElement::SetAttributeNodeNS(IDOMAttr* attribute)
{
    return SetAttributeNode(attribute);
}

Ref<IDOMNodeList> TMSDOMElement::GetElementsByTagNameNS(const WideString&, const WideString&)
{
    NotSupported(u"getElementsByTagNameNS");
}

// Any failure counts as absence, including a name that MSXML refuses, so false does not prove that
// the lookup itself worked.
bool TMSDOMElement::HasAttribute(const WideString& name)
{
    try {
        return GetAttributeNode(name) != nullptr;
    } catch (...) {
        return false;
    }
}

// As in HasAttribute, failures read as false, among them the exception GetAttributeNodeNS throws
// when there is no map.
bool TMSDOMElement::HasAttributeNS(const WideString& namespaceURI, const WideString& localName)
{
    try {
        return GetAttributeNodeNS(namespaceURI, localName) != nullptr;
    } catch (...) {
        return false;
    }
}

TMSDOMDocumentType::TMSDOMDocumentType(IXMLDOMNode* node)
    : TMSDOMNode(node)
    , m_doctype(NodeAs<IXMLDOMDocumentType>(IID_IXMLDOMDocumentType))
{
}

WideString TMSDOMDocumentType::Name()
{
    BstrResult name;
    Check(Call(m_doctype)->get_name(name.Out()), "name");
    return name.Text();
}

// Kept after the first successful call. No owner element is passed, so the map makes no attempt to
// find namespace declarations.
Ref<IDOMNamedNodeMap> TMSDOMDocumentType::Entities()
{
    if (!m_entities) {
        ComRef<IXMLDOMNamedNodeMap> map;
        Check(Call(m_doctype)->get_entities(map.Out()), "entities");
        m_entities = WrapMSXMLNamedNodeMap(map.get());
    }
    return m_entities;
}

Ref<IDOMNamedNodeMap> TMSDOMDocumentType::Notations()
{
    if (!m_notations) {
        ComRef<IXMLDOMNamedNodeMap> map;
        Check(Call(m_doctype)->get_notations(map.Out()), "notations");
        m_notations = WrapMSXMLNamedNodeMap(map.get());
    }
    return m_notations;
}

// MSXML's document type interface offers just the name, entities and notations, so both
// identifiers and the internal subset are refused.
WideString TMSDOMDocumentType::PublicId()
{
    NotSupported(u"get_publicId");
}

WideString TMSDOMDocumentType::SystemId()
{
    NotSupported(u"get_systemId");
}

WideString TMSDOMDocumentType::InternalSubset()
{
    NotSupported(u"get_internalSubset");
}

TMSDOMNotation::TMSDOMNotation(IXMLDOMNode* node)
    : TMSDOMNode(node)
    , m_notation(NodeAs<IXMLDOMNotation>(IID_IXMLDOMNotation))
{
}

// Both identifiers of a notation are variants because either may be missing; a missing one is Null
// and reads as empty text.
WideString TMSDOMNotation::PublicId()
{
    ComVariant id;
    Check(Call(m_notation)->get_publicId(id.Out()), "publicId");
    return id.Text("publicId");
}

WideString TMSDOMNotation::SystemId()
{
    ComVariant id;
    Check(Call(m_notation)->get_systemId(id.Out()), "systemId");
    return id.Text("systemId");
}

TMSDOMEntity::TMSDOMEntity(IXMLDOMNode* node)
    : TMSDOMNode(node)
    , m_entity(NodeAs<IXMLDOMEntity>(IID_IXMLDOMEntity))
{
}

// Empty for an entity declared without a public identifier, such as one whose text stands in the
// DTD itself.
WideString TMSDOMEntity::PublicId()
{
    ComVariant id;
    Check(Call(m_entity)->get_publicId(id.Out()), "publicId");
    return id.Text("publicId");
}

WideString TMSDOMEntity::SystemId()
{
    ComVariant id;
    Check(Call(m_entity)->get_systemId(id.Out()), "systemId");
    return id.Text("systemId");
}

// Filled for unparsed entities, those declared with NDATA; for a parsed entity the text is empty.
WideString TMSDOMEntity::NotationName()
{
    BstrResult name;
    Check(Call(m_entity)->get_notationName(name.Out()), "notationName");
    return name.Text();
}

TMSDOMProcessingInstruction::TMSDOMProcessingInstruction(IXMLDOMNode* node)
    : TMSDOMNode(node)
    , m_instruction(NodeAs<IXMLDOMProcessingInstruction>(IID_IXMLDOMProcessingInstruction))
{
}

// The first word of the instruction, with Data() answering the rest: in an xml-stylesheet
// instruction the target is xml-stylesheet and the data holds its type and href.
WideString TMSDOMProcessingInstruction::Target()
{
    BstrResult target;
    Check(Call(m_instruction)->get_target(target.Out()), "target");
    return target.Text();
}

WideString TMSDOMProcessingInstruction::Data()
{
    BstrResult data;
    Check(Call(m_instruction)->get_data(data.Out()), "data");
    return data.Text();
}

// Replaces the whole text after the target. The target itself is fixed when the node is created,
// so changing it takes a new instruction.
void TMSDOMProcessingInstruction::SetData(const WideString& data)
{
    Check(Call(m_instruction)->put_data(Bstr(data)), "data");
}

} // namespace xsdmill
