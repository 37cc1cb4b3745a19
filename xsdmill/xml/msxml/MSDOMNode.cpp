// The node wrapper every adapter node derives from, the node class table, and the wrapping of
// MSXML nodes, node lists and named node maps.

#include "xsdmill/xml/msxml/MSDOMWrappers.h"

#include "xsdmill/xml/idom/DOMMessages.h"
#include "xsdmill/xml/idom/DOMVendor.h"
#include "xsdmill/xml/idom/Namespaces.h"
#include "xsdmill/xml/msxml/MSDOMDeclarations.h"
#include "xsdmill/xml/msxml/MSXMLMessages.h"

namespace xsdmill {

// Methods with a return value, such as Supports, end in this call without a return statement, so
// it must leave by an exception and never come back.
void TMSDOMInterface::NotSupported(const char16_t* member)
{
    RaiseNotSupported(member, MSXMLMessages::VendorName);
}

namespace {

using NodeFactory = Ref<IDOMNode> (*)(IXMLDOMNode*);

// The address of a constructor cannot be taken, so each class gets a function of the same
// signature that the table can hold.
template<typename T>
Ref<IDOMNode> Construct(IXMLDOMNode* node)
{
    return Ref<IDOMNode>(MakeRef<T>(node));
}

// The adapter class of each DOM node type.
constexpr NodeFactory NodeClassTable[] = {
    nullptr,
    Construct<TMSDOMElement>, // 1 element
    Construct<TMSDOMAttr>, // 2 attribute
    Construct<TMSDOMText>, // 3 text
    Construct<TMSDOMCDATASection>, // 4 CDATA section
    Construct<TMSDOMEntityReference>, // 5 entity reference
    Construct<TMSDOMEntity>, // 6 entity
    Construct<TMSDOMProcessingInstruction>, // 7 processing instruction
    Construct<TMSDOMComment>, // 8 comment
    Construct<TMSDOMDocument>, // 9 document
    Construct<TMSDOMDocumentType>, // 10 document type
    Construct<TMSDOMDocumentFragment>, // 11 document fragment
    Construct<TMSDOMNotation>, // 12 notation
};

// An MSXML node as a variant argument: an automation object (IXMLDOMNode is a dual interface).
ComVariant NodeVariant(IXMLDOMNode* node)
{
    return ComVariant::FromDispatch(node);
}

} // namespace

// Makes a new wrapper on each call, so two wrappers of one MSXML node are different objects and
// comparing their pointers does not tell whether the nodes are the same. A null node gives a null
// reference, which is how a missing parent, child or sibling reaches the caller.
Ref<IDOMNode> WrapMSXMLNode(IXMLDOMNode* node)
{
    if (!node)
        return nullptr;
    ::DOMNodeType type = NODE_INVALID;
    Check(Call(node)->get_nodeType(&type), "nodeType");
    int index = static_cast<int>(type);
    // A node type outside the DOM's twelve still gets the plain node wrapper.
    if (index <= 0 || index >= static_cast<int>(std::size(NodeClassTable)))
        return Ref<IDOMNode>(MakeRef<TMSDOMNode>(node));
    // The table is indexed by the DOM's own numbers: type 3 calls Construct<TMSDOMText>. Slot 0 is
    // null and must stay behind the range check above, which sends 0 and 13 alike to the plain
    // wrapper.
    return NodeClassTable[index](node);
}

Ref<IDOMNodeList> WrapMSXMLNodeList(IXMLDOMNodeList* list)
{
    if (!list)
        return nullptr;
    return Ref<IDOMNodeList>(MakeRef<TMSDOMNodeList>(list));
}

// The owner element switches on the map's special handling of namespace declarations. It is null
// for maps that do not belong to an element, and those then answer just what MSXML answers.
Ref<IDOMNamedNodeMap> WrapMSXMLNamedNodeMap(IXMLDOMNamedNodeMap* map, IXMLDOMNode* ownerElement)
{
    if (!map)
        return nullptr;
    return Ref<IDOMNamedNodeMap>(MakeRef<TMSDOMNamedNodeMap>(map, ownerElement));
}

// The way back from an adapter node to the MSXML node inside it, used for node arguments. A node
// of another DOM implementation has no IMSXMLNodeSource and is refused with an exception. Callers
// do not release the pointer they get, so the adapter node has to stay alive while it is in use.
IXMLDOMNode* MSXMLNodeOf(IDOMNode* node)
{
    if (!node)
        throw DOMException(WideString(DOMMessages::NodeCannotBeNull));
    auto* source = dynamic_cast<IMSXMLNodeSource*>(node);
    if (!source)
        throw EInterfaceNotSupported();
    return source->MSXMLNode();
}

// A wrapper without a node is not allowed, because the members call through m_node without testing
// it. WrapMSXMLNode filters null out before it gets here.
TMSDOMNode::TMSDOMNode(IXMLDOMNode* node)
    : m_node(node)
{
    XSDMILL_ASSERT(node);
}

WideString TMSDOMNode::NodeName()
{
    BstrResult name;
    Check(Call(m_node)->get_nodeName(name.Out()), "nodeName");
    return name.Text();
}

// Kinds without a value, such as elements, answer a Null variant, which reads as empty text; the
// result does not tell that apart from a value that is really empty.
WideString TMSDOMNode::NodeValue()
{
    ComVariant value;
    Check(Call(m_node)->get_nodeValue(value.Out()), "nodeValue");
    return value.Text("nodeValue");
}

void TMSDOMNode::SetNodeValue(const WideString& value)
{
    Check(Call(m_node)->put_nodeValue(ComVariant::FromText(value).get()), "nodeValue");
}

int TMSDOMNode::NodeType()
{
    ::DOMNodeType type = NODE_INVALID;
    Check(Call(m_node)->get_nodeType(&type), "nodeType");
    return static_cast<int>(type);
}

Ref<IDOMNode> TMSDOMNode::ParentNode()
{
    ComRef<IXMLDOMNode> parent;
    Check(Call(m_node)->get_parentNode(parent.Out()), "parentNode");
    return WrapMSXMLNode(parent.get());
}

// The wrapper is kept after the first call. That is sound because MSXML's child list is live:
// children added or removed later show up in the same list.
Ref<IDOMNodeList> TMSDOMNode::ChildNodes()
{
    if (!m_childNodes) {
        ComRef<IXMLDOMNodeList> list;
        Check(Call(m_node)->get_childNodes(list.Out()), "childNodes");
        m_childNodes = WrapMSXMLNodeList(list.get());
    }
    return m_childNodes;
}

Ref<IDOMNode> TMSDOMNode::FirstChild()
{
    ComRef<IXMLDOMNode> child;
    Check(Call(m_node)->get_firstChild(child.Out()), "firstChild");
    return WrapMSXMLNode(child.get());
}

Ref<IDOMNode> TMSDOMNode::LastChild()
{
    ComRef<IXMLDOMNode> child;
    Check(Call(m_node)->get_lastChild(child.Out()), "lastChild");
    return WrapMSXMLNode(child.get());
}

Ref<IDOMNode> TMSDOMNode::PreviousSibling()
{
    ComRef<IXMLDOMNode> sibling;
    Check(Call(m_node)->get_previousSibling(sibling.Out()), "previousSibling");
    return WrapMSXMLNode(sibling.get());
}

Ref<IDOMNode> TMSDOMNode::NextSibling()
{
    ComRef<IXMLDOMNode> sibling;
    Check(Call(m_node)->get_nextSibling(sibling.Out()), "nextSibling");
    return WrapMSXMLNode(sibling.get());
}

// Kept after the first successful call, like the child list. For kinds without attributes MSXML
// answers no map, so the result is null and callers must test it; nothing is cached then and the
// next call asks again.
Ref<IDOMNamedNodeMap> TMSDOMNode::Attributes()
{
    if (!m_attributes) {
        ComRef<IXMLDOMNamedNodeMap> map;
        Check(Call(m_node)->get_attributes(map.Out()), "attributes");
        // Just an element is passed as owner, since namespace declarations occur on elements and
        // the map's fallbacks need the element to find them.
        m_attributes = WrapMSXMLNamedNodeMap(map.get(), NodeType() == ELEMENT_NODE ? m_node.get() : nullptr);
    }
    return m_attributes;
}

// Null for a node that has no owner, as is the case for a document itself.
Ref<IDOMDocument> TMSDOMNode::OwnerDocument()
{
    if (!m_ownerDocument) {
        ComRef<IXMLDOMDocument> document;
        Check(Call(m_node)->get_ownerDocument(document.Out()), "ownerDocument");
        // The wrapper is built directly instead of through WrapMSXMLNode, because the result must
        // be an IDOMDocument and the kind is already known. The cast is a plain upcast, as
        // IXMLDOMDocument derives from IXMLDOMNode.
        if (document)
            m_ownerDocument = Ref<IDOMDocument>(MakeRef<TMSDOMDocument>(static_cast<IXMLDOMNode*>(document.get())));
    }
    return m_ownerDocument;
}

WideString TMSDOMNode::NamespaceURI()
{
    BstrResult uri;
    Check(Call(m_node)->get_namespaceURI(uri.Out()), "namespaceURI");
    return uri.Text();
}

WideString TMSDOMNode::Prefix()
{
    BstrResult prefix;
    Check(Call(m_node)->get_prefix(prefix.Out()), "prefix");
    return prefix.Text();
}

// MSXML calls the local name baseName: for xs:element it is element.
WideString TMSDOMNode::LocalName()
{
    BstrResult name;
    Check(Call(m_node)->get_baseName(name.Out()), "baseName");
    return name.Text();
}

// A null refChild makes MSXMLNodeOf throw before MSXML is called, so the tree stays unchanged;
// AppendChild is the way to add at the end.
Ref<IDOMNode> TMSDOMNode::InsertBefore(IDOMNode* newChild, IDOMNode* refChild)
{
    // Both are required: an empty reference node does not mean "append" here.
    IXMLDOMNode* child = MSXMLNodeOf(newChild);
    ComVariant reference = NodeVariant(MSXMLNodeOf(refChild));
    ComRef<IXMLDOMNode> result;
    Check(Call(m_node)->insertBefore(child, reference.get(), result.Out()), "insertBefore");
    return WrapMSXMLNode(result.get());
}

// Both arguments are unwrapped before the call, so a null or foreign node throws with the tree
// untouched. MSXML answers the node it took out, and the caller gets it in a new wrapper, not as
// oldChild itself.
Ref<IDOMNode> TMSDOMNode::ReplaceChild(IDOMNode* newChild, IDOMNode* oldChild)
{
    IXMLDOMNode* replacement = MSXMLNodeOf(newChild);
    IXMLDOMNode* replaced = MSXMLNodeOf(oldChild);
    ComRef<IXMLDOMNode> result;
    Check(Call(m_node)->replaceChild(replacement, replaced, result.Out()), "replaceChild");
    return WrapMSXMLNode(result.get());
}

Ref<IDOMNode> TMSDOMNode::RemoveChild(IDOMNode* child)
{
    IXMLDOMNode* removed = MSXMLNodeOf(child);
    ComRef<IXMLDOMNode> result;
    Check(Call(m_node)->removeChild(removed, result.Out()), "removeChild");
    return WrapMSXMLNode(result.get());
}

// Unlike the other methods that change the tree, this one can answer the very wrapper it was
// given, so whatever that wrapper has cached stays in use.
Ref<IDOMNode> TMSDOMNode::AppendChild(IDOMNode* newChild)
{
    IXMLDOMNode* child = MSXMLNodeOf(newChild);
    ComRef<IXMLDOMNode> result;
    Check(Call(m_node)->appendChild(child, result.Out()), "appendChild");
    // The caller keeps working with its own wrapper when MSXML answers the node it was given.
    if (result && SameComObject(result.get(), child))
        return newChild;
    return WrapMSXMLNode(result.get());
}

bool TMSDOMNode::HasChildNodes()
{
    VARIANT_BOOL result = VARIANT_FALSE;
    Check(Call(m_node)->hasChildNodes(&result), "hasChildNodes");
    return result != VARIANT_FALSE;
}

Ref<IDOMNode> TMSDOMNode::CloneNode(bool deep)
{
    ComRef<IXMLDOMNode> clone;
    Check(Call(m_node)->cloneNode(ToVariantBool(deep), clone.Out()), "cloneNode");
    return WrapMSXMLNode(clone.get());
}

// MSXML offers normalize on elements alone, so the general node refuses it and TMSDOMElement
// overrides it.
void TMSDOMNode::Normalize()
{
    NotSupported(u"normalize");
}

// A view needs storage that outlives the call, and Prefix() answers a temporary. The text is
// therefore kept in the wrapper, and the view is valid no longer than the wrapper. It is read from
// MSXML once and not refreshed.
WideStringView TMSDOMNode::PrefixView()
{
    if (!m_prefix)
        m_prefix = Prefix();
    return *m_prefix;
}

// Works like PrefixView, with the same limit on how long the view may be used.
WideStringView TMSDOMNode::LocalNameView()
{
    if (!m_localName)
        m_localName = LocalName();
    return *m_localName;
}

// The value is read anew each time and not kept like the prefix and local name, because it can be
// changed by SetNodeValue or through another wrapper of the same node.
bool TMSDOMNode::NodeValueEquals(WideStringView text, bool ignoringAsciiCase)
{
    WideString value = NodeValue();
    return ignoringAsciiCase ? EqualsIgnoringAsciiCase(value, text) : WideStringView(value) == text;
}

bool TMSDOMNode::HasAttributeWithPrefix(WideStringView prefix)
{
    // Through the adapter's map, which answers an element's namespace declarations where
    // MSXML does not; only the kinds that HasAttributes asks have one.
    if (!HasAttributes())
        return false;
    // The map cannot be null here: HasAttributes has just found it with at least one entry, and
    // Attributes() keeps it.
    auto attributes = Attributes();
    for (int i = 0, count = attributes->Length(); i < count; ++i) {
        // Item makes a new wrapper for each attribute, so the prefix it caches is lost after the
        // comparison and a repeated search asks MSXML again.
        if (attributes->Item(i)->PrefixView() == prefix)
            return true;
    }
    return false;
}

bool TMSDOMNode::HasAttributes()
{
    // Counted through the adapter's map, which answers an element's namespace declarations
    // where MSXML does not.
    switch (NodeType()) {
    case ELEMENT_NODE:
    case DOCUMENT_TYPE_NODE:
    case ENTITY_NODE:
    case NOTATION_NODE:
    // The XML declaration appears in MSXML as a processing instruction with attributes such as
    // version. The null test below covers nodes for which no map is answered.
    case PROCESSING_INSTRUCTION_NODE: {
        auto attributes = Attributes();
        return attributes && attributes->Length() != 0;
    }
    default:
        return false;
    }
}

bool TMSDOMNode::Supports(const WideString&, const WideString&)
{
    NotSupported(u"supports");
}

// The text of the node and its descendants joined together, whereas NodeValue is empty for an
// element.
WideString TMSDOMNode::Text()
{
    BstrResult text;
    Check(Call(m_node)->get_text(text.Out()), "text");
    return text.Text();
}

// The markup of the node with its whole subtree.
WideString TMSDOMNode::Xml()
{
    BstrResult xml;
    Check(Call(m_node)->get_xml(xml.Out()), "xml");
    return xml.Text();
}

// On an element this replaces all existing children by the given text, so wrappers of the old
// children then refer to detached nodes.
void TMSDOMNode::SetText(const WideString& text)
{
    Check(Call(m_node)->put_text(Bstr(text)), "text");
}

WideString TMSDOMNode::TransformNode(IDOMNode* stylesheet)
{
    IXMLDOMNode* sheet = MSXMLNodeOf(stylesheet);
    BstrResult output;
    Check(Call(m_node)->transformNode(sheet, output.Out()), "transformNode");
    return output.Text();
}

// The result is written into the document behind output, which must itself be an MSXML node; MSXML
// takes the target as an automation object, hence the variant.
void TMSDOMNode::TransformNodeToDocument(IDOMNode* stylesheet, IDOMDocument* output)
{
    IXMLDOMNode* sheet = MSXMLNodeOf(stylesheet);
    ComVariant target = NodeVariant(MSXMLNodeOf(output));
    Check(Call(m_node)->transformNodeToObject(sheet, target.get()), "transformNodeToObject");
}

// Answers null when nothing matches, which is not an error. An expression that MSXML cannot parse
// fails in Check.
Ref<IDOMNode> TMSDOMNode::SelectNode(const WideString& xpath)
{
    ComRef<IXMLDOMNode> node;
    Check(Call(m_node)->selectSingleNode(Bstr(xpath), node.Out()), "selectSingleNode");
    return WrapMSXMLNode(node.get());
}

Ref<IDOMNodeList> TMSDOMNode::SelectNodes(const WideString& xpath)
{
    ComRef<IXMLDOMNodeList> list;
    Check(Call(m_node)->selectNodes(Bstr(xpath), list.Out()), "selectNodes");
    return WrapMSXMLNodeList(list.get());
}

TMSDOMNodeList::TMSDOMNodeList(IXMLDOMNodeList* list)
    : m_list(list)
{
}

Ref<IDOMNode> TMSDOMNodeList::Item(int index)
{
    ComRef<IXMLDOMNode> node;
    Check(Call(m_list)->get_item(index, node.Out()), "item");
    return WrapMSXMLNode(node.get());
}

int TMSDOMNodeList::Length()
{
    LONG length = 0;
    Check(Call(m_list)->get_length(&length), "length");
    return static_cast<int>(length);
}

TMSDOMNamedNodeMap::TMSDOMNamedNodeMap(IXMLDOMNamedNodeMap* map, IXMLDOMNode* ownerElement)
    : m_map(map)
    , m_ownerElement(ownerElement)
{
}

Ref<IDOMNode> TMSDOMNamedNodeMap::Item(int index)
{
    ComRef<IXMLDOMNode> node;
    HRESULT result = Call(m_map)->get_item(index, node.Out());
    // Where Wine's MSXML keeps a default namespace declaration it fails as out of memory; the
    // declaration is answered as a node of its own, at the place the map counts it.
    if (result == E_OUTOFMEMORY && m_ownerElement) {
        if (auto declaration = DefaultDeclarationStandIn(m_ownerElement.get()))
            return WrapMSXMLNode(declaration.get());
    }
    Check(result, "item");
    return WrapMSXMLNode(node.get());
}

// A declaration the vendor counts in the map but does not find by name.
Ref<IDOMNode> TMSDOMNamedNodeMap::DeclarationNamed(const WideString& qualifiedName)
{
    int count = Length();
    for (int i = 0; i < count; ++i) {
        auto item = Item(i);
        if (item && item->NodeName() == qualifiedName)
            return item;
    }
    return nullptr;
}

int TMSDOMNamedNodeMap::Length()
{
    LONG length = 0;
    Check(Call(m_map)->get_length(&length), "length");
    return static_cast<int>(length);
}

Ref<IDOMNode> TMSDOMNamedNodeMap::GetNamedItem(const WideString& name)
{
    ComRef<IXMLDOMNode> node;
    Check(Call(m_map)->getNamedItem(Bstr(name), node.Out()), "getNamedItem");
    // The walk is limited to declaration names on elements. A missing id gives null at once, while
    // xmlns:xs that MSXML does not find is searched for among the map's entries.
    if (!node && m_ownerElement && IsNamespaceDeclarationName(name))
        return DeclarationNamed(name);
    return WrapMSXMLNode(node.get());
}

Ref<IDOMNode> TMSDOMNamedNodeMap::SetNamedItem(IDOMNode* node)
{
    IXMLDOMNode* item = MSXMLNodeOf(node);
    ComRef<IXMLDOMNode> result;
    Check(Call(m_map)->setNamedItem(item, result.Out()), "setNamedItem");
    return WrapMSXMLNode(result.get());
}

// Asks MSXML alone, without the walk over the entries that GetNamedItem falls back on.
Ref<IDOMNode> TMSDOMNamedNodeMap::RemoveNamedItem(const WideString& name)
{
    ComRef<IXMLDOMNode> node;
    Check(Call(m_map)->removeNamedItem(Bstr(name), node.Out()), "removeNamedItem");
    return WrapMSXMLNode(node.get());
}

Ref<IDOMNode> TMSDOMNamedNodeMap::GetNamedItemNS(const WideString& namespaceURI, const WideString& localName)
{
    // MSXML takes the local name first.
    ComRef<IXMLDOMNode> node;
    Check(Call(m_map)->getQualifiedItem(Bstr(localName), Bstr(namespaceURI), node.Out()), "getQualifiedItem");
    // A declaration's qualified name is rebuilt from its local name: xs becomes xmlns:xs, while
    // the default declaration, whose local name is xmlns, stays as it is.
    if (!node && m_ownerElement && namespaceURI == XmlnsNamespaceURI)
        return DeclarationNamed(localName == u"xmlns" ? localName : u"xmlns:" + localName);
    return WrapMSXMLNode(node.get());
}

// The map refuses this, but TMSDOMElement::SetAttributeNodeNS offers the same operation by way of
// SetAttributeNode.
Ref<IDOMNode> TMSDOMNamedNodeMap::SetNamedItemNS(IDOMNode*)
{
    NotSupported(u"setNamedItemNS");
}

// The two names are swapped for MSXML here as well, local name first; passing them in the DOM's
// order would compile, since both are strings, and search for the wrong attribute.
Ref<IDOMNode> TMSDOMNamedNodeMap::RemoveNamedItemNS(const WideString& namespaceURI, const WideString& localName)
{
    ComRef<IXMLDOMNode> node;
    Check(Call(m_map)->removeQualifiedItem(Bstr(localName), Bstr(namespaceURI), node.Out()), "removeQualifiedItem");
    return WrapMSXMLNode(node.get());
}

} // namespace xsdmill
