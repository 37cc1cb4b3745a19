#include "xsdmill/xml/dom/Nodes.h"

#include "xsdmill/xml/dom/EngineMessages.h"
#include "xsdmill/xml/dom/NameChecks.h"
#include "xsdmill/xml/dom/NodeLists.h"
#include "xsdmill/xml/dom/Parser.h"
#include "xsdmill/xml/dom/Serializer.h"
#include "xsdmill/xml/idom/DOMVendor.h"

namespace xsdmill::dom {

namespace {

// A node made with one reference held for the caller, as a counted reference of its own.
template<typename I>
Ref<I> Handed(Node* made)
{
    Ref<I> result(dynamic_cast<I*>(made));
    made->Release();
    return result;
}

} // namespace

Document::Document()
    : ContainerNode(nullptr, DOCUMENT_NODE)
    , m_arena(MakeRef<NodeArena>())
{
}

Document::~Document() = default;

void Document::NodeUnreferenced()
{
    if (--m_nodeReferences == 0 && m_refCount == 0)
        DestroyTree(this);
}

void Document::LastReferenceGone()
{
    if (m_nodeReferences == 0)
        DestroyTree(this);
}

void Document::Adopt(Node* root)
{
    Document* previous = root->m_document;
    if (previous == this)
        return;
    if (root->m_parent)
        root->m_parent->UnlinkChild(root);
    // The moving nodes keep their memory, so this document must keep where it came from.
    auto borrow = [&](NodeArena* arena) {
        if (arena == m_arena.get())
            return;
        for (auto& borrowed : m_borrowedArenas) {
            if (borrowed.get() == arena)
                return;
        }
        m_borrowedArenas.emplace_back(arena);
    };
    borrow(previous->m_arena.get());
    for (auto& arena : previous->m_borrowedArenas)
        borrow(arena.get());
    std::vector<Node*> pending { root };
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node->m_refCount > 0) {
            --previous->m_nodeReferences;
            ++m_nodeReferences;
        }
        node->RenameInto(*this);
        node->m_document = this;
        node->CollectOwned(pending);
    }
    if (previous->m_refCount == 0 && previous->m_nodeReferences == 0)
        DestroyTree(previous);
}

void Document::RemoveAllChildren()
{
    while (Node* child = m_children.first) {
        UnlinkChild(child);
        if (child->m_refCount == 0)
            DestroyTree(child);
    }
}

void Document::RenewArena()
{
    if (m_nodeReferences > 0)
        m_borrowedArenas.push_back(m_arena);
    m_arena = MakeRef<NodeArena>();
}

Element* Document::FirstElementChild() const
{
    for (Node* child = m_children.first; child; child = child->m_next) {
        if (child->Kind() == ELEMENT_NODE)
            return static_cast<Element*>(child);
    }
    return nullptr;
}

DocumentType* Document::FirstDocumentType() const
{
    for (Node* child = m_children.first; child; child = child->m_next) {
        if (child->Kind() == DOCUMENT_TYPE_NODE)
            return static_cast<DocumentType*>(child);
    }
    return nullptr;
}

void Document::CopyOptionsFrom(const Document& other)
{
    m_async = other.m_async;
    m_preserveWhiteSpace = other.m_preserveWhiteSpace;
    m_resolveExternals = other.m_resolveExternals;
    m_validate = other.m_validate;
}

bool Document::AcceptsChild(DOMNodeType kind) const
{
    return kind == ELEMENT_NODE || kind == PROCESSING_INSTRUCTION_NODE || kind == COMMENT_NODE || kind == DOCUMENT_TYPE_NODE
        || kind == TEXT_NODE;
}

Node* Document::CloneShallowInto(Document&)
{
    throw DOMException(WideString(Messages::CannotImportDocument));
}

Ref<IDOMNode> Document::CloneNode(bool deep)
{
    Ref<Document> copy(new Document);
    copy->CopyOptionsFrom(*this);
    if (deep) {
        for (Node* child = m_children.first; child; child = child->m_next) {
            Node* childCopy = child->CloneInto(*copy, true);
            copy->LinkChild(childCopy);
            childCopy->Release();
        }
    }
    return Ref<IDOMNode>(copy.get());
}

WideString Document::Xml()
{
    return SerializeToText(*this);
}

void Document::SetText(const WideString&)
{
    throw DOMException(Format(Messages::NotText, u"document"));
}

Ref<IDOMDocumentType> Document::Doctype()
{
    return Ref<IDOMDocumentType>(FirstDocumentType());
}

Ref<IDOMImplementation> Document::Implementation()
{
    return MakeRef<NativeImplementation>();
}

Ref<IDOMElement> Document::DocumentElement()
{
    return Ref<IDOMElement>(FirstElementChild());
}

void Document::SetDocumentElement(IDOMElement* element)
{
    Node* node = ToNode(element);
    Element* existing = FirstElementChild();
    if (existing == node)
        return;
    if (existing)
        ReplaceChild(element, existing);
    else
        AppendChild(element);
}

Ref<IDOMElement> Document::CreateElement(const WideString& tagName)
{
    CheckName(tagName);
    return Ref<IDOMElement>(MakeNode<Element>(*this, m_names.Intern(tagName)));
}

Ref<IDOMElement> Document::CreateElementNS(const WideString& namespaceURI, const WideString& qualifiedName)
{
    CheckQualifiedName(namespaceURI, qualifiedName, false);
    return Ref<IDOMElement>(MakeNode<Element>(*this, m_names.Intern(qualifiedName, namespaceURI)));
}

Ref<IDOMDocumentFragment> Document::CreateDocumentFragment()
{
    return Ref<IDOMDocumentFragment>(MakeNode<DocumentFragment>(*this));
}

Ref<IDOMText> Document::CreateTextNode(const WideString& data)
{
    return Ref<IDOMText>(MakeNode<TextNode>(*this, CompactText(data)));
}

Ref<IDOMComment> Document::CreateComment(const WideString& data)
{
    return Ref<IDOMComment>(MakeNode<dom::Comment>(*this, CompactText(data)));
}

Ref<IDOMCDATASection> Document::CreateCDATASection(const WideString& data)
{
    return Ref<IDOMCDATASection>(MakeNode<CDATASection>(*this, CompactText(data)));
}

Ref<IDOMProcessingInstruction> Document::CreateProcessingInstruction(const WideString& target, const WideString& data)
{
    CheckName(target);
    return Ref<IDOMProcessingInstruction>(MakeNode<ProcessingInstruction>(*this, m_names.Intern(target), CompactText(data)));
}

Ref<IDOMAttr> Document::CreateAttribute(const WideString& name)
{
    CheckName(name);
    return Ref<IDOMAttr>(MakeNode<Attr>(*this, m_names.Intern(name, ImpliedAttributeNamespace(name))));
}

Ref<IDOMAttr> Document::CreateAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName)
{
    CheckQualifiedName(namespaceURI, qualifiedName, true);
    return Ref<IDOMAttr>(MakeNode<Attr>(*this, m_names.Intern(qualifiedName, namespaceURI)));
}

Ref<IDOMEntityReference> Document::CreateEntityReference(const WideString& name)
{
    CheckName(name);
    return Ref<IDOMEntityReference>(MakeNode<EntityReference>(*this, m_names.Intern(name)));
}

Ref<IDOMNodeList> Document::GetElementsByTagName(const WideString& tagName)
{
    return Ref<IDOMNodeList>(ElementsByTagName(*this, tagName).get());
}

Ref<IDOMNodeList> Document::GetElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName)
{
    return Ref<IDOMNodeList>(ElementsByTagNameNS(*this, namespaceURI, localName).get());
}

Ref<IDOMNode> Document::ImportNode(IDOMNode* node, bool deep)
{
    Node* source = ToNode(node);
    if (source->Kind() == DOCUMENT_NODE)
        throw DOMException(WideString(Messages::CannotImportDocument));
    return Handed<IDOMNode>(source->CloneInto(*this, deep));
}

Ref<IDOMElement> Document::GetElementById(const WideString&)
{
    RaiseNotSupported(u"getElementById", VendorName);
}

bool Document::FinishLoad(bool loaded)
{
    if (m_async && m_asyncHandler)
        m_asyncHandler(m_asyncSender, AsyncLoadState());
    return loaded;
}

bool Document::Load(const Variant& source)
{
    if (source.GetKind() != Variant::Kind::Text) {
        RemoveAllChildren();
        m_error = ParseErrorInfo();
        m_error.code = -1;
        m_error.reason = Messages::UnsupportedSource;
        return FinishLoad(false);
    }
    return FinishLoad(ParseFile(*this, source.AsText()));
}

bool Document::LoadFromStream(Stream& stream)
{
    return FinishLoad(ParseStream(*this, stream));
}

bool Document::LoadXml(const WideString& text)
{
    return FinishLoad(ParseText(*this, text));
}

void Document::Save(const Variant& destination)
{
    if (destination.GetKind() != Variant::Kind::Text)
        throw DOMException(WideString(Messages::UnsupportedDestination));
    ReplacingFileStream file(destination.AsText());
    SerializeToStream(*this, file, DeclaredEncoding(*this));
    file.Commit();
}

void Document::SaveToStream(Stream& stream)
{
    SerializeToStream(*this, stream, DeclaredEncoding(*this));
}

void Document::SetAsyncLoadHandler(IInterface* sender, AsyncLoadHandler handler)
{
    m_asyncSender = sender;
    m_asyncHandler = std::move(handler);
}

bool NativeImplementation::HasFeature(const WideString& feature, const WideString& version)
{
    return HasCoreFeature(feature, version);
}

Ref<IDOMDocumentType> NativeImplementation::CreateDocumentType(const WideString& qualifiedName, const WideString& publicId, const WideString& systemId)
{
    CheckName(qualifiedName);
    // The type lives in a document of its own until it is inserted into another.
    Ref<Document> holder(new Document);
    auto* doctype = MakeNode<DocumentType>(*holder, holder->Names().Intern(qualifiedName));
    doctype->SetIdentifiers(publicId, systemId);
    return Ref<IDOMDocumentType>(doctype);
}

Ref<IDOMDocument> NativeImplementation::CreateDocument(const WideString&, const WideString&, IDOMDocumentType*)
{
    // As MSXML's adapter does: a new empty document, whatever the arguments.
    return Ref<IDOMDocument>(new Document);
}

} // namespace xsdmill::dom
