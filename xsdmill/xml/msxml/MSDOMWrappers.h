/*
 * Presents MSXML's nodes, node lists, attribute maps and documents as IDOM objects, so that
 * callers can work without touching COM. A node coming out of MSXML passes through WrapMSXMLNode,
 * which picks the adapter class; an IDOM node going in as an argument is turned back into its
 * MSXML node by MSXMLNodeOf. TMSDOMNode carries what the node kinds share, and the classes derived
 * from it add the interface of their kind, in many cases with a further reference to the same COM
 * object. The document adapter also loads, saves, reports parse errors and carries the parse
 * settings.
 */
#pragma once

// The adapter classes that lay the IDOM interfaces over MSXML's COM objects. Every class holds a
// counted reference to the MSXML object it wraps and delegates to it; MSXML failures come out as
// EOleError carrying MSXML's description.

#include "xsdmill/xml/msxml/ComSupport.h"
#include "xsdmill/xml/msxml/MSXMLDOM.h"

#include "xsdmill/base/Interface.h"

#include <optional>

namespace xsdmill {

// The base of every adapter object.
class TMSDOMInterface : public RefCounted {
protected:
    // Being noreturn, the call can stand as the last statement of a method that returns a value,
    // with no dummy return after it.
    [[noreturn]] static void NotSupported(const char16_t* member);
};

// The adapter object for an MSXML node, of the class the node class table gives for its type;
// an empty result for a null node.
Ref<IDOMNode> WrapMSXMLNode(IXMLDOMNode* node);
Ref<IDOMNodeList> WrapMSXMLNodeList(IXMLDOMNodeList* list);
// The attribute map of an element is given the element, to answer the element's namespace
// declarations where the vendor does not.
Ref<IDOMNamedNodeMap> WrapMSXMLNamedNodeMap(IXMLDOMNamedNodeMap* map, IXMLDOMNode* ownerElement = nullptr);

// Wraps a node MSXML handed out through one of its derived interfaces, and answers the adapter
// object through the IDOM interface I.
template<typename I>
Ref<I> WrapMSXMLNodeAs(IUnknown* node)
{
    // The derived MSXML interfaces all lead back to IXMLDOMNode, so one template serves them. The
    // local reference keeps the node alive until the adapter has been made from the raw pointer.
    auto msxmlNode = ComQuery<IXMLDOMNode>(node, IID_IXMLDOMNode);
    return Query<I>(WrapMSXMLNode(msxmlNode.get()));
}

// The MSXML node of a node argument. Throws DOMException "Node cannot be null" for an empty
// argument, and EInterfaceNotSupported for a node of another vendor.
IXMLDOMNode* MSXMLNodeOf(IDOMNode* node);

// Turns an argument into the derived MSXML interface that a call needs. Null and nodes of another
// vendor are refused by MSXMLNodeOf; what remains to check here is the kind of node.
template<typename T>
ComRef<T> MSXMLNodeOfAs(IDOMNode* node, REFIID iid)
{
    auto result = ComQuery<T>(MSXMLNodeOf(node), iid);
    // A node of this vendor can still be of the wrong kind: a text node asked for IXMLDOMAttribute
    // ends here. Callers therefore never receive an empty reference.
    if (!result)
        throw EInterfaceNotSupported();
    return result;
}

class TMSDOMImplementation final : public TMSDOMInterface, public IDOMImplementation {
public:
    explicit TMSDOMImplementation(IXMLDOMImplementation* implementation);

    bool HasFeature(const WideString& feature, const WideString& version) override;
    Ref<IDOMDocumentType> CreateDocumentType(const WideString& qualifiedName, const WideString& publicId, const WideString& systemId) override;
    Ref<IDOMDocument> CreateDocument(const WideString& namespaceURI, const WideString& qualifiedName, IDOMDocumentType* doctype) override;

private:
    // Can be empty: the vendor's factory constructs this class with nullptr. Check it before
    // calling through it.
    ComRef<IXMLDOMImplementation> m_implementation;
};

// One object answers the node, extension, query and node source interfaces, under one reference
// count. IDOMNodeExtension is a virtual base, so a derived class that reaches it again virtually
// through another interface still has a single copy, served by the overrides here.
class TMSDOMNode : public TMSDOMInterface, public virtual IDOMNodeExtension, public IDOMNodeQuery, public IMSXMLNodeSource {
public:
    explicit TMSDOMNode(IXMLDOMNode* node);

    // IDOMNode
    WideString NodeName() override;
    WideString NodeValue() override;
    void SetNodeValue(const WideString& value) override;
    int NodeType() override;
    Ref<IDOMNode> ParentNode() override;
    Ref<IDOMNodeList> ChildNodes() override;
    Ref<IDOMNode> FirstChild() override;
    Ref<IDOMNode> LastChild() override;
    Ref<IDOMNode> PreviousSibling() override;
    Ref<IDOMNode> NextSibling() override;
    Ref<IDOMNamedNodeMap> Attributes() override;
    Ref<IDOMDocument> OwnerDocument() override;
    WideString NamespaceURI() override;
    WideString Prefix() override;
    WideString LocalName() override;
    Ref<IDOMNode> InsertBefore(IDOMNode* newChild, IDOMNode* refChild) override;
    Ref<IDOMNode> ReplaceChild(IDOMNode* newChild, IDOMNode* oldChild) override;
    Ref<IDOMNode> RemoveChild(IDOMNode* child) override;
    Ref<IDOMNode> AppendChild(IDOMNode* newChild) override;
    bool HasChildNodes() override;
    Ref<IDOMNode> CloneNode(bool deep) override;
    void Normalize() override;
    bool Supports(const WideString& feature, const WideString& version) override;
    bool HasAttributes() override;
    // The view refers to text kept in this adapter, so it must not outlive the adapter. A caller
    // that needs the prefix for longer copies it or uses Prefix(). The same holds for
    // LocalNameView.
    WideStringView PrefixView() override;
    WideStringView LocalNameView() override;
    bool HasAttributeWithPrefix(WideStringView prefix) override;
    bool NodeValueEquals(WideStringView text, bool ignoringAsciiCase) override;

    // IDOMNodeExtension
    WideString Text() override;
    WideString Xml() override;
    void SetText(const WideString& text) override;
    WideString TransformNode(IDOMNode* stylesheet) override;
    void TransformNodeToDocument(IDOMNode* stylesheet, IDOMDocument* output) override;

    // IDOMNodeQuery
    Ref<IDOMNode> SelectNode(const WideString& xpath) override;
    Ref<IDOMNodeList> SelectNodes(const WideString& xpath) override;

    // IMSXMLNodeSource
    IXMLDOMNode* MSXMLNode() override { return m_node.get(); }

protected:
    // The wrapped node through the derived MSXML interface of its kind.
    template<typename T>
    ComRef<T> NodeAs(REFIID iid)
    {
        // Derived adapters reach their own MSXML interface this way. A node that lacks the
        // interface raises an exception here, so an adapter built on the wrong kind of node does
        // not go on with an empty reference.
        auto result = ComQuery<T>(m_node.get(), iid);
        if (!result)
            throw EInterfaceNotSupported();
        return result;
    }

private:
    // Private, so derived classes go through NodeAs or MSXMLNode(). The pointer MSXMLNode()
    // returns is borrowed: code that keeps it beyond the adapter's life has to take its own
    // reference.
    ComRef<IXMLDOMNode> m_node;
    // The prefix and local name, read once for the views: an MSXML node's name never changes.
    std::optional<WideString> m_prefix;
    // An optional tells "not read yet" from "read, and empty". For the prefix that matters, since
    // a node without a prefix has an empty one, which would otherwise be read again on each call.
    std::optional<WideString> m_localName;
    // The list and map adapters hold references to MSXML objects, not to this adapter, so keeping
    // them here makes no reference cycle.
    Ref<IDOMNodeList> m_childNodes;
    Ref<IDOMNamedNodeMap> m_attributes;
    // A counted reference: a node adapter that has it set keeps the document adapter alive, even
    // after the caller has let go of the document.
    Ref<IDOMDocument> m_ownerDocument;
};

class TMSDOMNodeList final : public TMSDOMInterface, public IDOMNodeList {
public:
    explicit TMSDOMNodeList(IXMLDOMNodeList* list);
    Ref<IDOMNode> Item(int index) override;
    int Length() override;

private:
    ComRef<IXMLDOMNodeList> m_list;
};

class TMSDOMNamedNodeMap final : public TMSDOMInterface, public IDOMNamedNodeMap {
public:
    TMSDOMNamedNodeMap(IXMLDOMNamedNodeMap* map, IXMLDOMNode* ownerElement);
    Ref<IDOMNode> Item(int index) override;
    int Length() override;
    Ref<IDOMNode> GetNamedItem(const WideString& name) override;
    Ref<IDOMNode> SetNamedItem(IDOMNode* node) override;
    Ref<IDOMNode> RemoveNamedItem(const WideString& name) override;
    Ref<IDOMNode> GetNamedItemNS(const WideString& namespaceURI, const WideString& localName) override;
    Ref<IDOMNode> SetNamedItemNS(IDOMNode* node) override;
    Ref<IDOMNode> RemoveNamedItemNS(const WideString& namespaceURI, const WideString& localName) override;

private:
    // Takes the name as written in the tag, prefix included: the declaration of prefix "a" is
    // named "xmlns:a", that of the default namespace "xmlns". The namespace methods receive a URI
    // and a local name, so these must be joined to such a name first.
    Ref<IDOMNode> DeclarationNamed(const WideString& qualifiedName);

    ComRef<IXMLDOMNamedNodeMap> m_map;
    // Empty when the map was wrapped without an element, which is the default of
    // WrapMSXMLNamedNodeMap. Declarations can be looked up only when it is set.
    ComRef<IXMLDOMNode> m_ownerElement;
};

// IDOMCharacterData is a virtual base so that an interface added further down, which also inherits
// it virtually, shares this one copy. Without that, the second copy's methods would have no
// override and the derived class would be abstract.
class TMSDOMCharacterData : public TMSDOMNode, public virtual IDOMCharacterData {
public:
    explicit TMSDOMCharacterData(IXMLDOMNode* node);
    WideString Data() override;
    void SetData(const WideString& data) override;
    int Length() override;
    WideString SubstringData(int offset, int count) override;
    void AppendData(const WideString& data) override;
    void InsertData(int offset, const WideString& data) override;
    void DeleteData(int offset, int count) override;
    void ReplaceData(int offset, int count, const WideString& data) override;

private:
    // The same COM object as the base's node, held through its derived interface so that calls
    // need not query for it each time. The other node classes with such a field follow the same
    // pattern.
    ComRef<IXMLDOMCharacterData> m_data;
};

// Not final, unlike most classes here, because a CDATA section is a text node too and derives from
// it.
class TMSDOMText : public TMSDOMCharacterData, public virtual IDOMText {
public:
    explicit TMSDOMText(IXMLDOMNode* node);
    Ref<IDOMText> SplitText(int offset) override;

private:
    ComRef<IXMLDOMText> m_text;
};

// Adds no methods of its own: the character data overrides do the work, and the class exists so
// that a comment answers IDOMComment.
class TMSDOMComment final : public TMSDOMCharacterData, public IDOMComment {
public:
    using TMSDOMCharacterData::TMSDOMCharacterData;
};

// Inherits SplitText along with the character data methods, so it can be used wherever an IDOMText
// is asked for.
class TMSDOMCDATASection final : public TMSDOMText, public IDOMCDATASection {
public:
    using TMSDOMText::TMSDOMText;
};

class TMSDOMAttr final : public TMSDOMNode, public IDOMAttr {
public:
    explicit TMSDOMAttr(IXMLDOMNode* node);
    // Replaces the answer of TMSDOMNode for attributes, also for callers that hold the attribute
    // as a plain node.
    WideString NamespaceURI() override;

    WideString Name() override;
    bool Specified() override;
    WideString Value() override;
    void SetValue(const WideString& value) override;
    // IXMLDOMAttribute has no member for the owning element, and MSXML reports no parent node for
    // an attribute, so this cannot be a plain forward to m_attribute.
    Ref<IDOMElement> OwnerElement() override;

private:
    ComRef<IXMLDOMAttribute> m_attribute;
};

class TMSDOMElement final : public TMSDOMNode, public IDOMElement {
public:
    explicit TMSDOMElement(IXMLDOMNode* node);
    // Overridden because normalize belongs to IXMLDOMElement; the IXMLDOMNode that the base class
    // holds does not offer it.
    void Normalize() override;

    WideString TagName() override;
    WideString GetAttribute(const WideString& name) override;
    // Takes views, which need not end in a null character. Their length has to go along when they
    // are turned into the strings COM expects.
    void SetAttribute(WideStringView name, WideStringView value) override;
    void RemoveAttribute(const WideString& name) override;
    Ref<IDOMAttr> GetAttributeNode(const WideString& name) override;
    Ref<IDOMAttr> SetAttributeNode(IDOMAttr* attribute) override;
    Ref<IDOMAttr> RemoveAttributeNode(IDOMAttr* attribute) override;
    Ref<IDOMNodeList> GetElementsByTagName(const WideString& name) override;
    WideString GetAttributeNS(const WideString& namespaceURI, const WideString& localName) override;
    void SetAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName, const WideString& value) override;
    void RemoveAttributeNS(const WideString& namespaceURI, const WideString& localName) override;
    Ref<IDOMAttr> GetAttributeNodeNS(const WideString& namespaceURI, const WideString& localName) override;
    Ref<IDOMAttr> SetAttributeNodeNS(IDOMAttr* attribute) override;
    Ref<IDOMNodeList> GetElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName) override;
    bool HasAttribute(const WideString& name) override;
    bool HasAttributeNS(const WideString& namespaceURI, const WideString& localName) override;

private:
    // The raw MSXML map, as opposed to the adapter that Attributes() returns. IXMLDOMElement has
    // no methods that take a namespace, while the map can look up by local name and URI.
    ComRef<IXMLDOMNamedNodeMap> AttributeMap();
    // The name comes before the URI here, while the public namespace methods take the URI first.
    // Both are strings, so swapped arguments still compile.
    bool CarriesDeclaration(const WideString& name, const WideString& namespaceURI);

    ComRef<IXMLDOMElement> m_element;
};

class TMSDOMDocumentType final : public TMSDOMNode, public IDOMDocumentType {
public:
    explicit TMSDOMDocumentType(IXMLDOMNode* node);
    WideString Name() override;
    Ref<IDOMNamedNodeMap> Entities() override;
    Ref<IDOMNamedNodeMap> Notations() override;
    // IXMLDOMDocumentType offers only the name, the entities and the notations, so the identifiers
    // and the internal subset have no property there to forward to.
    WideString PublicId() override;
    WideString SystemId() override;
    WideString InternalSubset() override;

private:
    ComRef<IXMLDOMDocumentType> m_doctype;
    Ref<IDOMNamedNodeMap> m_entities;
    Ref<IDOMNamedNodeMap> m_notations;
};

class TMSDOMNotation final : public TMSDOMNode, public IDOMNotation {
public:
    explicit TMSDOMNotation(IXMLDOMNode* node);
    // MSXML answers the identifiers as a VARIANT, which can be null. A WideString result cannot
    // tell a missing identifier from an empty one.
    WideString PublicId() override;
    WideString SystemId() override;

private:
    ComRef<IXMLDOMNotation> m_notation;
};

class TMSDOMEntity final : public TMSDOMNode, public IDOMEntity {
public:
    explicit TMSDOMEntity(IXMLDOMNode* node);
    WideString PublicId() override;
    WideString SystemId() override;
    WideString NotationName() override;

private:
    ComRef<IXMLDOMEntity> m_entity;
};

// Adds nothing to the base but its type, which lets a caller recognise an entity reference by
// querying for the interface.
class TMSDOMEntityReference final : public TMSDOMNode, public IDOMEntityReference {
public:
    using TMSDOMNode::TMSDOMNode;
};

class TMSDOMProcessingInstruction final : public TMSDOMNode, public IDOMProcessingInstruction {
public:
    explicit TMSDOMProcessingInstruction(IXMLDOMNode* node);
    WideString Target() override;
    WideString Data() override;
    void SetData(const WideString& data) override;

private:
    ComRef<IXMLDOMProcessingInstruction> m_instruction;
};

class TMSDOMDocumentFragment final : public TMSDOMNode, public IDOMDocumentFragment {
public:
    using TMSDOMNode::TMSDOMNode;
};

// The document is a node and also its own loader, parse error and option set, so a caller gets
// from one to another by a query on the same object. Xml is declared by two of the bases; one
// override serves both and names TMSDOMNode explicitly, since an unqualified call would recurse.
class TMSDOMDocument final : public TMSDOMNode, public IDOMDocument, public IDOMParseError, public IDOMPersist, public IDOMParseOptions {
public:
    explicit TMSDOMDocument(IXMLDOMNode* node);

    // IDOMDocument
    Ref<IDOMDocumentType> Doctype() override;
    Ref<IDOMImplementation> Implementation() override;
    Ref<IDOMElement> DocumentElement() override;
    void SetDocumentElement(IDOMElement* element) override;
    // As with the other Create methods, the new node belongs to this document but is not in its
    // tree until it is inserted.
    Ref<IDOMElement> CreateElement(const WideString& tagName) override;
    Ref<IDOMDocumentFragment> CreateDocumentFragment() override;
    Ref<IDOMText> CreateTextNode(const WideString& data) override;
    Ref<IDOMComment> CreateComment(const WideString& data) override;
    Ref<IDOMCDATASection> CreateCDATASection(const WideString& data) override;
    Ref<IDOMProcessingInstruction> CreateProcessingInstruction(const WideString& target, const WideString& data) override;
    Ref<IDOMAttr> CreateAttribute(const WideString& name) override;
    Ref<IDOMEntityReference> CreateEntityReference(const WideString& name) override;
    Ref<IDOMNodeList> GetElementsByTagName(const WideString& tagName) override;
    Ref<IDOMNode> ImportNode(IDOMNode* node, bool deep) override;
    Ref<IDOMElement> CreateElementNS(WideStringView namespaceURI, WideStringView qualifiedName) override;
    Ref<IDOMAttr> CreateAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName) override;
    Ref<IDOMNodeList> GetElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName) override;
    Ref<IDOMElement> GetElementById(const WideString& elementId) override;

    // IDOMParseError
    int ErrorCode() override;
    WideString Url() override;
    WideString Reason() override;
    WideString SrcText() override;
    int Line() override;
    int LinePos() override;
    int FilePos() override;

    // IDOMPersist (its xml is the node's)
    WideString Xml() override { return TMSDOMNode::Xml(); }
    int AsyncLoadState() override;
    // With Async on, MSXML can return before parsing has finished, so the answer then does not yet
    // tell whether the document is well-formed; AsyncLoadState follows the progress.
    bool Load(const Variant& source) override;
    bool LoadFromStream(Stream& stream) override;
    bool LoadXml(const WideString& text) override;
    void Save(const Variant& destination) override;
    void SaveToStream(Stream& stream) override;
    void SetAsyncLoadHandler(IInterface* sender, AsyncLoadHandler handler) override;

    // IDOMParseOptions
    bool Async() override;
    bool PreserveWhiteSpace() override;
    bool ResolveExternals() override;
    bool Validate() override;
    // The settings act while MSXML parses, so they are set before a load; changing them afterwards
    // does not alter a tree already built.
    void SetAsync(bool value) override;
    void SetPreserveWhiteSpace(bool value) override;
    void SetResolveExternals(bool value) override;
    void SetValidate(bool value) override;

private:
    // No field keeps the parse error object, so it is asked of the document when needed and does
    // not go stale after another load.
    ComRef<IXMLDOMParseError> ParseErrorObject();
    // Takes both results because MSXML reports a document it could not parse with a success
    // HRESULT and VARIANT_FALSE. VARIANT_TRUE is -1, so comparing `loaded` with C++ true would
    // fail.
    bool LoadAnswer(HRESULT result, VARIANT_BOOL loaded, const char* member);
    bool HasParseError();
    // The type selects an element or an attribute. The name precedes the URI, the reverse of
    // CreateElementNS and CreateAttributeNS, and the compiler does not notice a swap.
    ComRef<IXMLDOMNode> CreateNamespacedNode(long type, WideStringView qualifiedName, WideStringView namespaceURI);

    ComRef<IXMLDOMDocument> m_document;
};

} // namespace xsdmill
