/*
 * Declares the element node, whose names all come from one shared QualifiedName entry and whose
 * attributes live in the slots of AttributeHolder. Attribute methods come in two forms, one taking
 * the qualified name as written and one taking the namespace and local name; both work on the same
 * slots.
 */
#pragma once

#include "xsdmill/xml/dom/Attr.h"

namespace xsdmill::dom {

class Element final : public AttributeHolder, public virtual IDOMElement {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    Element(Document* document, const QualifiedName* name)
        : AttributeHolder(document, ELEMENT_NODE, name)
    {
    }
    static Element* Make(Document& document, const QualifiedName* name);
    // For "xs:element" the entry gives the prefix "xs" and the local name "element"; without a
    // colon the prefix is empty.
    WideString NamespaceURI() override { return m_name->namespaceURI; }
    WideString Prefix() override { return m_name->prefix; }
    // The view points into the name entry, so it is valid only while the document's name table
    // lives.
    WideStringView PrefixView() override { return m_name->prefix; }
    WideString LocalName() override { return m_name->localName; }
    WideStringView LocalNameView() override { return m_name->localName; }
    bool AcceptsChild(DOMNodeType kind) const override { return IsContentKind(kind); }
    Node* CloneShallowInto(Document& target) override;

    WideString TagName() final { return m_name->qualified; }
    WideString GetAttribute(const WideString& name) final;
    // Throws DOMException when a new name is not an XML name; an attribute that exists is changed
    // without a name check.
    void SetAttribute(WideStringView name, WideStringView value) final;
    void RemoveAttribute(const WideString& name) final;
    Ref<IDOMAttr> GetAttributeNode(const WideString& name) final;
    Ref<IDOMAttr> SetAttributeNode(IDOMAttr* attribute) final;
    Ref<IDOMAttr> RemoveAttributeNode(IDOMAttr* attribute) final;
    Ref<IDOMNodeList> GetElementsByTagName(const WideString& name) final;
    WideString GetAttributeNS(const WideString& namespaceURI, const WideString& localName) final;
    void SetAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName, const WideString& value) final;
    void RemoveAttributeNS(const WideString& namespaceURI, const WideString& localName) final;
    Ref<IDOMAttr> GetAttributeNodeNS(const WideString& namespaceURI, const WideString& localName) final;
    Ref<IDOMAttr> SetAttributeNodeNS(IDOMAttr* attribute) final;
    Ref<IDOMNodeList> GetElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName) final;
    bool HasAttribute(const WideString& name) final;
    bool HasAttributeNS(const WideString& namespaceURI, const WideString& localName) final;
};

} // namespace xsdmill::dom
