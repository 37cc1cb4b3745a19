/*
 * Creates, loads, saves and takes apart a tree of nodes, and governs how long it lives. A document
 * stays while it or one of its nodes is referenced: LastReferenceGone and NodeUnreferenced each
 * look at the other's count, and whichever comes last destroys everything. New nodes lie in the
 * document's arena, while those moved in by Adopt keep their memory, so their arenas are held too.
 * The creating methods take names from the document's own table, and each load ends in FinishLoad.
 */
#include "xsdmill/xml/dom/Document.h"

#include "xsdmill/xml/dom/CharacterData.h"
#include "xsdmill/xml/dom/DocumentType.h"
#include "xsdmill/xml/dom/Element.h"
#include "xsdmill/xml/dom/EngineMessages.h"
#include "xsdmill/xml/dom/NameChecks.h"
#include "xsdmill/xml/dom/NodeLists.h"
#include "xsdmill/xml/dom/Parser.h"
#include "xsdmill/xml/dom/Serializer.h"
#include "xsdmill/xml/idom/DOMVendor.h"

namespace xsdmill::dom {

Document::Document()
    : ContainerNode(nullptr, DOCUMENT_NODE)
    , m_arena(MakeRef<NodeArena>())
{
}

Document::~Document()
{
    if (HasRareData())
        DropRareData();
}

void Document::LastReferenceGone()
{
    if (m_nodeReferences == 0)
        DestroyWhole();
}

void Document::DestroyWhole()
{
    // With an arena of its own, the nodes' memory goes with it: nothing outside references a
    // node, so nothing lives on, and one walk in document order that unlinks nothing frees only
    // what the nodes hold outside the arena. The nodes of the few kinds that need their
    // destructors (a document type and what it owns, entity references) are destructed after
    // the walk, which still reads their links.
    if (m_arena->RefCount() != 1 || !m_borrowedArenas.empty()) {
        // Another document may hold this arena, or nodes here may lie in another's, so dropping
        // this arena alone would not give all the memory back.
        DestroyTree(this);
        return;
    }
    std::vector<Node*> destructed;
    Node* node = FirstChildNode();
    while (node) {
        // The next node is found before this one is released. With b and c under a, the walk goes
        // a, b, c, then climbs from c through a and ends on reaching the document. A document type
        // is not entered, as what it owns is collected below.
        Node* next = node->Kind() == DOCUMENT_TYPE_NODE ? nullptr : node->FirstChildNode();
        if (!next) {
            Node* up = node;
            while (up != this && !up->Next())
                up = up->Parent();
            next = up == this ? nullptr : up->Next();
        }
        if (!node->ReleaseOutsideArena())
            destructed.push_back(node);
        node = next;
    }
    std::vector<Node*> pending;
    for (Node* owner : destructed) {
        // Only a document type owns nodes the walk does not reach: its entities and notations.
        if (owner->Kind() == DOCUMENT_TYPE_NODE)
            owner->CollectOwned(pending);
        while (!pending.empty()) {
            Node* owned = pending.back();
            pending.pop_back();
            owned->CollectOwned(pending);
            Destruct(owned);
        }
        Destruct(owner);
    }
    // The members' destructors drop the last hold on the arena, and the nodes' memory goes with
    // it.
    delete this;
}

void Document::Adopt(Node* root)
{
    Document* previous = &root->OwnerDocumentRef();
    if (previous == this)
        return;
    if (root->Parent())
        root->Parent()->UnlinkChild(root);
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
    // A node made in document A and moved through B to here still lies in A's arena, so the arenas
    // B borrowed are taken along.
    for (auto& arena : previous->m_borrowedArenas)
        borrow(arena.get());
    std::vector<Node*> pending { root };
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        // A node counts once however many references it has. The counts are changed directly,
        // since NodeUnreferenced could destroy the previous document in the middle of the move.
        if (node->RefCount() > 0) {
            --previous->m_nodeReferences;
            ++m_nodeReferences;
        }
        node->MoveInto(*this);
        node->CollectOwned(pending);
    }
    // The moved nodes may have been all that kept the previous document alive.
    if (previous->RefCount() == 0 && previous->m_nodeReferences == 0)
        DestroyTree(previous);
}

void Document::RemoveAllChildren()
{
    while (Node* child = FirstChildNode()) {
        UnlinkChild(child);
        if (child->RefCount() == 0)
            DestroyTree(child);
    }
}

void Document::RenewArena()
{
    // Nodes still referenced may lie in the old arena, which must then be kept. With none, the
    // assignment below lets it go, so no node in it may still be linked here.
    if (m_nodeReferences > 0)
        m_borrowedArenas.push_back(m_arena);
    m_arena = MakeRef<NodeArena>();
}

Element* Document::FirstElementChild() const
{
    for (Node* child = FirstChildNode(); child; child = child->Next()) {
        if (child->Kind() == ELEMENT_NODE)
            return static_cast<Element*>(child);
    }
    return nullptr;
}

DocumentType* Document::FirstDocumentType() const
{
    for (Node* child = FirstChildNode(); child; child = child->Next()) {
        if (child->Kind() == DOCUMENT_TYPE_NODE)
            return static_cast<DocumentType*>(child);
    }
    return nullptr;
}

// The handler, its sender and the last load's error are not copied.
void Document::CopyOptionsFrom(const Document& other)
{
    m_async = other.m_async;
    m_preserveWhiteSpace = other.m_preserveWhiteSpace;
    m_resolveExternals = other.m_resolveExternals;
    m_validate = other.m_validate;
}

bool Document::AcceptsChild(DOMNodeType kind) const
{
    // Plain text is let in at this level; CDATA sections and entity references are not.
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
        for (Node* child = FirstChildNode(); child; child = child->Next()) {
            // The temporary reference keeps the clone alive until the copy has it linked.
            copy->LinkChild(child->CloneInto(*copy, true).get());
        }
    }
    return copy;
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
    // Setting the present root again changes nothing. A different one takes its place, so comments
    // and instructions around it keep their order.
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

Ref<IDOMElement> Document::CreateElementNS(WideStringView namespaceURI, WideStringView qualifiedName)
{
    // Interned before it is checked, unlike in CreateElement, because the mark of a passed check
    // is kept on the interned name: a second element of the same name skips the check. A name that
    // fails gets no mark and is checked again next time.
    const QualifiedName* name = m_names.Intern(qualifiedName, namespaceURI);
    if (!name->Passed(QualifiedName::CheckedForElement)) {
        CheckQualifiedName(namespaceURI, qualifiedName, false);
        name->NotePassed(QualifiedName::CheckedForElement);
    }
    return Ref<IDOMElement>(MakeNode<Element>(*this, name));
}

Ref<IDOMDocumentFragment> Document::CreateDocumentFragment()
{
    return Ref<IDOMDocumentFragment>(MakeNode<DocumentFragment>(*this));
}

Ref<IDOMText> Document::CreateTextNode(const WideString& data)
{
    return Ref<IDOMText>(MakeNode<TextNode>(*this, CompactText(data, Arena())));
}

Ref<IDOMComment> Document::CreateComment(const WideString& data)
{
    return Ref<IDOMComment>(MakeNode<dom::Comment>(*this, CompactText(data, Arena())));
}

Ref<IDOMCDATASection> Document::CreateCDATASection(const WideString& data)
{
    return Ref<IDOMCDATASection>(MakeNode<CDATASection>(*this, CompactText(data, Arena())));
}

Ref<IDOMProcessingInstruction> Document::CreateProcessingInstruction(const WideString& target, const WideString& data)
{
    CheckName(target);
    return Ref<IDOMProcessingInstruction>(MakeNode<ProcessingInstruction>(*this, m_names.Intern(target), CompactText(data, Arena())));
}

Ref<IDOMAttr> Document::CreateAttribute(const WideString& name)
{
    CheckName(name);
    return Ref<IDOMAttr>(MakeNode<Attr>(*this, m_names.Intern(name, ImpliedAttributeNamespace(name))));
}

Ref<IDOMAttr> Document::CreateAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName)
{
    // Checked on every call, as no mark is looked up here; the last argument is true for an
    // attribute, false for an element.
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
    return source->CloneInto(*this, deep);
}

Ref<IDOMElement> Document::GetElementById(const WideString&)
{
    RaiseNotSupported(u"getElementById", VendorName);
}

bool Document::FinishLoad(bool loaded)
{
    // The load is over by now, even in async mode: the handler runs before the loading method
    // returns, after a failure as after a success.
    if (m_async && m_asyncHandler)
        m_asyncHandler(m_asyncSender, AsyncLoadState());
    return loaded;
}

bool Document::Load(const Variant& source)
{
    if (source.GetKind() != Variant::Kind::Text) {
        RemoveAllChildren();
        // Reset whole so that no position or source text of an earlier load remains beside this
        // error. The caller learns of it from the false result and m_error, not from an exception.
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
    // Reached only when serializing has not thrown, so a broken-off save is not committed.
    file.Commit();
}

void Document::SaveToStream(Stream& stream)
{
    SerializeToStream(*this, stream, DeclaredEncoding(*this));
}

void Document::SetAsyncLoadHandler(IInterface* sender, AsyncLoadHandler handler)
{
    // Held without a reference, so the caller must keep the sender alive as long as loads may
    // report to it.
    m_asyncSender = sender;
    m_asyncHandler = std::move(handler);
}

const QualifiedName* NameIn(Document& target, const QualifiedName* name)
{
    // Each document has its own name table, which goes with it, so a node in the target needs an
    // entry from the target's table.
    return target.Names().Intern(name->qualified, name->namespaceURI);
}

} // namespace xsdmill::dom
