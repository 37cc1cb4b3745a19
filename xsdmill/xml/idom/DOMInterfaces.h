#pragma once

// The DOM interfaces the document layer is written against: the W3C DOM Level 2 Core, plus
// loading and saving, parse options, parse errors, serialisation, XSLT and XPath selection.
// A DOM vendor (DOMVendor.h) supplies objects that implement them. Operations are declared in
// their slot order; a property read is Name(), a write SetName(value). Node arguments are plain
// pointers: the callee takes its own references.

#include "xsdmill/base/Ref.h"
#include "xsdmill/base/Stream.h"
#include "xsdmill/base/Text.h"
#include "xsdmill/base/Variant.h"

#include <functional>

namespace xsdmill {

// W3C DOM node type codes.
enum DOMNodeType : int {
    ELEMENT_NODE = 1,
    ATTRIBUTE_NODE = 2,
    TEXT_NODE = 3,
    CDATA_SECTION_NODE = 4,
    ENTITY_REFERENCE_NODE = 5,
    ENTITY_NODE = 6,
    PROCESSING_INSTRUCTION_NODE = 7,
    COMMENT_NODE = 8,
    DOCUMENT_NODE = 9,
    DOCUMENT_TYPE_NODE = 10,
    DOCUMENT_FRAGMENT_NODE = 11,
    NOTATION_NODE = 12,
};

class IDOMAttr;
class IDOMDocument;
class IDOMDocumentType;
class IDOMElement;
class IDOMNamedNodeMap;
class IDOMNodeList;
class IDOMText;

class IDOMNode : public virtual IInterface {
public:
    virtual WideString NodeName() = 0;
    virtual WideString NodeValue() = 0;
    virtual void SetNodeValue(const WideString& value) = 0;
    virtual int NodeType() = 0;
    virtual Ref<IDOMNode> ParentNode() = 0;
    virtual Ref<IDOMNodeList> ChildNodes() = 0;
    virtual Ref<IDOMNode> FirstChild() = 0;
    virtual Ref<IDOMNode> LastChild() = 0;
    virtual Ref<IDOMNode> PreviousSibling() = 0;
    virtual Ref<IDOMNode> NextSibling() = 0;
    virtual Ref<IDOMNamedNodeMap> Attributes() = 0;
    virtual Ref<IDOMDocument> OwnerDocument() = 0;
    virtual WideString NamespaceURI() = 0;
    virtual WideString Prefix() = 0;
    virtual WideString LocalName() = 0;
    virtual Ref<IDOMNode> InsertBefore(IDOMNode* newChild, IDOMNode* refChild) = 0;
    virtual Ref<IDOMNode> ReplaceChild(IDOMNode* newChild, IDOMNode* oldChild) = 0;
    virtual Ref<IDOMNode> RemoveChild(IDOMNode* child) = 0;
    virtual Ref<IDOMNode> AppendChild(IDOMNode* newChild) = 0;
    virtual bool HasChildNodes() = 0;
    virtual Ref<IDOMNode> CloneNode(bool deep) = 0;
    virtual void Normalize() = 0;
    virtual bool Supports(const WideString& feature, const WideString& version) = 0;
    // Whether the node holds an attribute: what its attribute map would count, asked without
    // making the map. Only elements, document types, entities, notations and processing
    // instructions are asked for maps; every other kind answers false.
    virtual bool HasAttributes() = 0;
    // The prefix read in place, without the copy Prefix makes; valid while the node lives and
    // stays in its document (a node's name does not change there).
    virtual WideStringView PrefixView() = 0;
    // The local name, read in place as the prefix is.
    virtual WideStringView LocalNameView() = 0;
    // Whether NodeValue would answer `text`, compared where the value is kept; with
    // `ignoringAsciiCase` ASCII letters match whatever their case, as namespace names do.
    virtual bool NodeValueEquals(WideStringView text, bool ignoringAsciiCase) = 0;
    // Whether an attribute that the attribute map would hold has the prefix, asked without
    // making the map or its nodes (false where HasAttributes is): the node layer looks for
    // prefixed namespace declarations this way.
    virtual bool HasAttributeWithPrefix(WideStringView prefix) = 0;
};

class IDOMNodeExtension : public virtual IDOMNode {
public:
    virtual WideString Text() = 0;
    virtual WideString Xml() = 0;
    virtual void SetText(const WideString& text) = 0;
    virtual WideString TransformNode(IDOMNode* stylesheet) = 0;
    virtual void TransformNodeToDocument(IDOMNode* stylesheet, IDOMDocument* output) = 0;
};

// Every node that answers XPath queries has the extension too. Deriving from it puts the three
// node interfaces in one line of primary bases, so that a node object holds one vtable pointer
// for all of them rather than one each.
class IDOMNodeQuery : public virtual IDOMNodeExtension {
public:
    virtual Ref<IDOMNode> SelectNode(const WideString& xpath) = 0;
    virtual Ref<IDOMNodeList> SelectNodes(const WideString& xpath) = 0;
};

class IDOMNodeList : public virtual IInterface {
public:
    virtual Ref<IDOMNode> Item(int index) = 0;
    virtual int Length() = 0;
};

class IDOMNamedNodeMap : public virtual IInterface {
public:
    virtual Ref<IDOMNode> Item(int index) = 0;
    virtual int Length() = 0;
    virtual Ref<IDOMNode> GetNamedItem(const WideString& name) = 0;
    virtual Ref<IDOMNode> SetNamedItem(IDOMNode* node) = 0;
    virtual Ref<IDOMNode> RemoveNamedItem(const WideString& name) = 0;
    virtual Ref<IDOMNode> GetNamedItemNS(const WideString& namespaceURI, const WideString& localName) = 0;
    virtual Ref<IDOMNode> SetNamedItemNS(IDOMNode* node) = 0;
    virtual Ref<IDOMNode> RemoveNamedItemNS(const WideString& namespaceURI, const WideString& localName) = 0;
};

class IDOMCharacterData : public virtual IDOMNode {
public:
    virtual WideString Data() = 0;
    virtual void SetData(const WideString& data) = 0;
    virtual int Length() = 0;
    virtual WideString SubstringData(int offset, int count) = 0;
    virtual void AppendData(const WideString& data) = 0;
    virtual void InsertData(int offset, const WideString& data) = 0;
    virtual void DeleteData(int offset, int count) = 0;
    virtual void ReplaceData(int offset, int count, const WideString& data) = 0;
};

class IDOMText : public virtual IDOMCharacterData {
public:
    virtual Ref<IDOMText> SplitText(int offset) = 0;
};

class IDOMComment : public virtual IDOMCharacterData { };

class IDOMCDATASection : public virtual IDOMText { };

class IDOMAttr : public virtual IDOMNode {
public:
    virtual WideString Name() = 0;
    virtual bool Specified() = 0;
    virtual WideString Value() = 0;
    virtual void SetValue(const WideString& value) = 0;
    virtual Ref<IDOMElement> OwnerElement() = 0;
};

class IDOMElement : public virtual IDOMNode {
public:
    virtual WideString TagName() = 0;
    virtual WideString GetAttribute(const WideString& name) = 0;
    // Read as views: a writer need not make texts of the name and value it has in place.
    virtual void SetAttribute(WideStringView name, WideStringView value) = 0;
    virtual void RemoveAttribute(const WideString& name) = 0;
    virtual Ref<IDOMAttr> GetAttributeNode(const WideString& name) = 0;
    virtual Ref<IDOMAttr> SetAttributeNode(IDOMAttr* attribute) = 0;
    virtual Ref<IDOMAttr> RemoveAttributeNode(IDOMAttr* attribute) = 0;
    virtual Ref<IDOMNodeList> GetElementsByTagName(const WideString& name) = 0;
    virtual WideString GetAttributeNS(const WideString& namespaceURI, const WideString& localName) = 0;
    virtual void SetAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName, const WideString& value) = 0;
    virtual void RemoveAttributeNS(const WideString& namespaceURI, const WideString& localName) = 0;
    virtual Ref<IDOMAttr> GetAttributeNodeNS(const WideString& namespaceURI, const WideString& localName) = 0;
    virtual Ref<IDOMAttr> SetAttributeNodeNS(IDOMAttr* attribute) = 0;
    virtual Ref<IDOMNodeList> GetElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName) = 0;
    virtual bool HasAttribute(const WideString& name) = 0;
    virtual bool HasAttributeNS(const WideString& namespaceURI, const WideString& localName) = 0;
};

class IDOMDocumentType : public virtual IDOMNode {
public:
    virtual WideString Name() = 0;
    virtual Ref<IDOMNamedNodeMap> Entities() = 0;
    virtual Ref<IDOMNamedNodeMap> Notations() = 0;
    virtual WideString PublicId() = 0;
    virtual WideString SystemId() = 0;
    virtual WideString InternalSubset() = 0;
};

class IDOMNotation : public virtual IDOMNode {
public:
    virtual WideString PublicId() = 0;
    virtual WideString SystemId() = 0;
};

class IDOMEntity : public virtual IDOMNode {
public:
    virtual WideString PublicId() = 0;
    virtual WideString SystemId() = 0;
    virtual WideString NotationName() = 0;
};

class IDOMEntityReference : public virtual IDOMNode { };

class IDOMProcessingInstruction : public virtual IDOMNode {
public:
    virtual WideString Target() = 0;
    virtual WideString Data() = 0;
    virtual void SetData(const WideString& data) = 0;
};

class IDOMDocumentFragment : public virtual IDOMNode { };

class IDOMImplementation : public virtual IInterface {
public:
    virtual bool HasFeature(const WideString& feature, const WideString& version) = 0;
    virtual Ref<IDOMDocumentType> CreateDocumentType(const WideString& qualifiedName, const WideString& publicId, const WideString& systemId) = 0;
    virtual Ref<IDOMDocument> CreateDocument(const WideString& namespaceURI, const WideString& qualifiedName, IDOMDocumentType* doctype) = 0;
};

class IDOMDocument : public virtual IDOMNode {
public:
    virtual Ref<IDOMDocumentType> Doctype() = 0;
    virtual Ref<IDOMImplementation> Implementation() = 0;
    virtual Ref<IDOMElement> DocumentElement() = 0;
    virtual void SetDocumentElement(IDOMElement* element) = 0;
    virtual Ref<IDOMElement> CreateElement(const WideString& tagName) = 0;
    virtual Ref<IDOMDocumentFragment> CreateDocumentFragment() = 0;
    virtual Ref<IDOMText> CreateTextNode(const WideString& data) = 0;
    virtual Ref<IDOMComment> CreateComment(const WideString& data) = 0;
    virtual Ref<IDOMCDATASection> CreateCDATASection(const WideString& data) = 0;
    virtual Ref<IDOMProcessingInstruction> CreateProcessingInstruction(const WideString& target, const WideString& data) = 0;
    virtual Ref<IDOMAttr> CreateAttribute(const WideString& name) = 0;
    virtual Ref<IDOMEntityReference> CreateEntityReference(const WideString& name) = 0;
    virtual Ref<IDOMNodeList> GetElementsByTagName(const WideString& tagName) = 0;
    virtual Ref<IDOMNode> ImportNode(IDOMNode* node, bool deep) = 0;
    // The names are read as views: a writer may join the qualified name where it is.
    virtual Ref<IDOMElement> CreateElementNS(WideStringView namespaceURI, WideStringView qualifiedName) = 0;
    virtual Ref<IDOMAttr> CreateAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName) = 0;
    virtual Ref<IDOMNodeList> GetElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName) = 0;
    virtual Ref<IDOMElement> GetElementById(const WideString& elementId) = 0;
};

// The last load's failure, read from the document.
class IDOMParseError : public virtual IInterface {
public:
    virtual int ErrorCode() = 0;
    virtual WideString Url() = 0;
    virtual WideString Reason() = 0;
    virtual WideString SrcText() = 0;
    virtual int Line() = 0;
    virtual int LinePos() = 0;
    virtual int FilePos() = 0;
};

// Called when the asynchronous load state of a document changes: (sender, state).
using AsyncLoadHandler = std::function<void(IInterface* sender, int asyncLoadState)>;

class IDOMPersist : public virtual IInterface {
public:
    virtual WideString Xml() = 0;
    virtual int AsyncLoadState() = 0;
    // The load operations answer whether the document was loaded; a parse failure is reported
    // through IDOMParseError, not raised.
    virtual bool Load(const Variant& source) = 0;
    virtual bool LoadFromStream(Stream& stream) = 0;
    virtual bool LoadXml(const WideString& text) = 0;
    virtual void Save(const Variant& destination) = 0;
    virtual void SaveToStream(Stream& stream) = 0;
    virtual void SetAsyncLoadHandler(IInterface* sender, AsyncLoadHandler handler) = 0;
};

class IDOMParseOptions : public virtual IInterface {
public:
    virtual bool Async() = 0;
    virtual bool PreserveWhiteSpace() = 0;
    virtual bool ResolveExternals() = 0;
    virtual bool Validate() = 0;
    virtual void SetAsync(bool value) = 0;
    virtual void SetPreserveWhiteSpace(bool value) = 0;
    virtual void SetResolveExternals(bool value) = 0;
    virtual void SetValidate(bool value) = 0;
};

} // namespace xsdmill
