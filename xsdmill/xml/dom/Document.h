#pragma once

// The document, the fragments it makes, and the implementation that makes documents.

#include "xsdmill/xml/dom/Node.h"

#include <unordered_map>

namespace xsdmill::dom {

class AttributeMap;
class DocumentType;
class Element;

class DocumentFragment final : public ContainerNode, public virtual IDOMDocumentFragment {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    explicit DocumentFragment(Document* document)
        : ContainerNode(document, DOCUMENT_FRAGMENT_NODE)
    {
    }
    static DocumentFragment* Make(Document& document);
    WideString NodeName() override { return u"#document-fragment"; }
    bool AcceptsChild(DOMNodeType kind) const override { return IsContentKind(kind); }
    Node* CloneShallowInto(Document& target) override;
};

// What the last load of a document reported.
struct ParseErrorInfo {
    int code { 0 };
    WideString url;
    WideString reason;
    WideString srcText;
    int line { 0 };
    int linePos { 0 };
    int filePos { 0 };
};

class Document final : public ContainerNode,
                       public virtual IDOMDocument,
                       public virtual IDOMParseError,
                       public virtual IDOMPersist,
                       public virtual IDOMParseOptions {
public:
    Document();
    ~Document() override;

    // IDOMNode
    WideString NodeName() override { return u"#document"; }
    Ref<IDOMDocument> OwnerDocument() override { return nullptr; }
    Ref<IDOMNode> CloneNode(bool deep) override;
    bool AcceptsChild(DOMNodeType kind) const override;
    Node* CloneShallowInto(Document& target) override;
    size_t AllocationSize() const override { return sizeof(*this); }
    WideString Xml() override;
    void SetText(const WideString& text) override;

    // IDOMDocument
    Ref<IDOMDocumentType> Doctype() final;
    Ref<IDOMImplementation> Implementation() final;
    Ref<IDOMElement> DocumentElement() final;
    void SetDocumentElement(IDOMElement* element) final;
    Ref<IDOMElement> CreateElement(const WideString& tagName) final;
    Ref<IDOMDocumentFragment> CreateDocumentFragment() final;
    Ref<IDOMText> CreateTextNode(const WideString& data) final;
    Ref<IDOMComment> CreateComment(const WideString& data) final;
    Ref<IDOMCDATASection> CreateCDATASection(const WideString& data) final;
    Ref<IDOMProcessingInstruction> CreateProcessingInstruction(const WideString& target, const WideString& data) final;
    Ref<IDOMAttr> CreateAttribute(const WideString& name) final;
    Ref<IDOMEntityReference> CreateEntityReference(const WideString& name) final;
    Ref<IDOMNodeList> GetElementsByTagName(const WideString& tagName) final;
    Ref<IDOMNode> ImportNode(IDOMNode* node, bool deep) final;
    Ref<IDOMElement> CreateElementNS(WideStringView namespaceURI, WideStringView qualifiedName) final;
    Ref<IDOMAttr> CreateAttributeNS(const WideString& namespaceURI, const WideString& qualifiedName) final;
    Ref<IDOMNodeList> GetElementsByTagNameNS(const WideString& namespaceURI, const WideString& localName) final;
    Ref<IDOMElement> GetElementById(const WideString& elementId) final;

    // IDOMParseError
    int ErrorCode() final { return m_error.code; }
    WideString Url() final { return m_error.url; }
    WideString Reason() final { return m_error.reason; }
    WideString SrcText() final { return m_error.srcText; }
    int Line() final { return m_error.line; }
    int LinePos() final { return m_error.linePos; }
    int FilePos() final { return m_error.filePos; }

    // IDOMPersist
    int AsyncLoadState() final { return 4; }
    bool Load(const Variant& source) final;
    bool LoadFromStream(Stream& stream) final;
    bool LoadXml(const WideString& text) final;
    void Save(const Variant& destination) final;
    void SaveToStream(Stream& stream) final;
    void SetAsyncLoadHandler(IInterface* sender, AsyncLoadHandler handler) final;

    // IDOMParseOptions
    bool Async() final { return m_async; }
    bool PreserveWhiteSpace() final { return m_preserveWhiteSpace; }
    bool ResolveExternals() final { return m_resolveExternals; }
    bool Validate() final { return m_validate; }
    void SetAsync(bool value) final { m_async = value; }
    void SetPreserveWhiteSpace(bool value) final { m_preserveWhiteSpace = value; }
    void SetResolveExternals(bool value) final { m_resolveExternals = value; }
    void SetValidate(bool value) final { m_validate = value; }

    // Engine internals.
    NameTable& Names() { return m_names; }
    NodeArena& Arena() { return *m_arena; }
    // The rare data of the document's nodes that have any. Attaching makes room first, so
    // that a failure leaves nothing half done; null attaches only that room.
    NodeRareData* RareDataOf(const Node& node) const { return m_rareData.find(&node)->second; }
    void AttachRareData(const Node& node, NodeRareData* rare) { m_rareData[&node] = rare; }
    NodeRareData* DetachRareData(const Node& node)
    {
        auto found = m_rareData.find(&node);
        NodeRareData* rare = found->second;
        m_rareData.erase(found);
        return rare;
    }
    // The attribute maps of this document's nodes that live, linked through the maps.
    AttributeMap*& LiveAttributeMaps() { return m_liveAttributeMaps; }
    // Called when a node of this document gains its first reference or loses its last.
    void NodeReferenced() { ++m_nodeReferences; }
    void NodeUnreferenced()
    {
        if (--m_nodeReferences == 0 && RefCount() == 0)
            DestroyWhole();
    }
    void LastReferenceGone();
    // Moves `root` and everything it owns into this document.
    void Adopt(Node* root);
    void RemoveAllChildren();
    // Starts a new arena for a load, so that the memory of the content it replaces is given
    // back as soon as nothing references it.
    void RenewArena();
    Element* FirstElementChild() const;
    DocumentType* FirstDocumentType() const;
    void CopyOptionsFrom(const Document& other);

    ParseErrorInfo m_error;

private:
    bool FinishLoad(bool loaded);
    // Destroys this document and every node of it, once nothing references any.
    void DestroyWhole();

    NameTable m_names;
    Ref<NodeArena> m_arena;
    std::unordered_map<const Node*, NodeRareData*> m_rareData;
    // Arenas of other documents whose nodes moved here.
    std::vector<Ref<NodeArena>> m_borrowedArenas;
    int m_nodeReferences { 0 };
    AttributeMap* m_liveAttributeMaps { nullptr };
    bool m_async { false };
    bool m_preserveWhiteSpace { false };
    bool m_resolveExternals { false };
    bool m_validate { false };
    IInterface* m_asyncSender { nullptr };
    AsyncLoadHandler m_asyncHandler;
};

class NativeImplementation final : public RefCounted, public IDOMImplementation {
public:
    bool HasFeature(const WideString& feature, const WideString& version) override;
    Ref<IDOMDocumentType> CreateDocumentType(const WideString& qualifiedName, const WideString& publicId, const WideString& systemId) override;
    Ref<IDOMDocument> CreateDocument(const WideString& namespaceURI, const WideString& qualifiedName, IDOMDocumentType* doctype) override;
};

// Constructs a node of class T in the document's arena. Used only by T::Make, in the file that
// defines T's first virtual function and so its vtables: there the compiler folds the
// constructors of T's bases into one store per vtable pointer, where anywhere else each base
// stores every pointer again through the offsets of the virtual bases.
template<typename T, typename... Args>
T* ConstructNode(Document& document, Args&&... args)
{
    void* memory = document.Arena().Allocate(sizeof(T));
    try {
        return new (memory) T(&document, std::forward<Args>(args)...);
    } catch (...) {
        document.Arena().Deallocate(memory, sizeof(T));
        throw;
    }
}

// A new node of `document`, in the document's arena.
template<typename T, typename... Args>
T* MakeNode(Document& document, Args&&... args)
{
    return T::Make(document, std::forward<Args>(args)...);
}

} // namespace xsdmill::dom
