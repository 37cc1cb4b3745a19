#pragma once

#include "xsdmill/xml/SharedText.h"
#include "xsdmill/xml/WeakLink.h"
#include "xsdmill/xml/XMLInterfaces.h"
#include "xsdmill/xml/XMLLines.h"

#include <atomic>
#include <functional>
#include <vector>

namespace xsdmill {

class DocumentOwner;
class NodeObjectArena;
class TDOMVendor;

// Where the content of an open document came from.
enum TDocumentSource : int {
    srcNone = 0,
    srcXMLLines = 1,
    srcXMLText = 2,
    srcFile = 3,
    srcStream = 4,
};

// A document over one DOM document made by a DOM vendor: loading, saving, the prolog, the
// DTD or schema it refers to, change counting and the reports of every node change. Create
// one with TXMLDocument::Create, or a derived class with MakeDocument.
class TXMLDocument : public IXMLDocument, public IXMLDocumentInternals, public WeakTarget {
public:
    using Notification = std::function<void(TXMLDocument* sender)>;
    using NodeChangeEvent = std::function<void(IXMLNode* node, TNodeChange change)>;

    // Without an owner the document goes when its last reference does; with one it lives as
    // long as its owner.
    explicit TXMLDocument(const WideString& fileName = {}, DocumentOwner* owner = nullptr);
    ~TXMLDocument() override;

    // Ends the construction: opens the document when it was given a file name.
    virtual void AfterConstruction();

    static Ref<TXMLDocument> Create(const WideString& fileName = {}, DocumentOwner* owner = nullptr);

    void AddRef() override;
    void Release() override;

    bool Active() override;
    int LoadState() override;
    Ref<IXMLNodeList> TopLevelNodes() override;
    Ref<IXMLNode> RootElement() override;
    Ref<IXMLNode> DocNode() override;
    Ref<IDOMDocument> UnderlyingDocument() override { return m_domDocument; }
    WideString PrologEncoding() override;
    WideString FileName() override { return m_fileName; }
    bool IsModified() override { return m_changeCount != 0; }
    WideString NodeIndentStr() override { return m_nodeIndentStr; }
    TXMLDocOptions Options() override { return m_options; }
    TParseOptions ParseOptions() override { return m_parseOptions; }
    WideString SchemaLocation() override;
    WideString PrologStandalone() override;
    WideString PrologVersion() override;
    XMLLines& XML() override;
    void SetActive(bool active) override;
    void SetRootElement(IXMLNode* node) override;
    void SetUnderlyingDocument(IDOMDocument* document) override;
    void SetPrologEncoding(const Variant& encoding) override;
    void SetFileName(const WideString& fileName) override;
    void SetNodeIndentStr(const WideString& indent) override;
    void SetOptions(TXMLDocOptions options) override { m_options = options; }
    void SetParseOptions(TParseOptions options) override { m_parseOptions = options; }
    void SetPrologStandalone(const WideString& standalone) override;
    void SetPrologVersion(const WideString& version) override;
    void SetXML(std::vector<NarrowString> lines) override;
    Ref<IXMLNode> AppendElement(const WideString& tag) override;
    Ref<IXMLNode> AppendElementNS(const WideString& tag, const WideString& namespaceURI) override;
    Ref<IXMLNode> NewElement(const WideString& tag, const WideString& namespaceURI = {}) override;
    Ref<IXMLNode> NewNode(const WideString& nameOrData, TNodeKind kind, const WideString& extra = {}) override;
    WideString NextPrefix(IXMLNode* node) override;
    Ref<IXMLNode> BindRootElement(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI = {}) override;
    bool IsEmpty() override;
    void LoadFile(const WideString& fileName = {}) override;
    void LoadStream(Stream& stream, int encodingKind = 0) override;
    void LoadText(const NarrowString& text) override;
    void LoadText(const WideString& text) override;
    void Reload() override;
    void RegisterRootClass(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI = {}) override;
    void DropNodeCache() override;
    void SaveFile(const WideString& fileName = {}) override;
    void SaveStream(Stream& stream) override;
    void SaveText(WideString& text) override;
    void SaveText(NarrowString& text) override;
    void SetOnAsyncLoad(AsyncLoadHandler handler) override;

    void Reserved() override { }
    Ref<IDOMPersist> DOMPersist() override;

    // The class for a node of the DOM, before the parent's child class table is asked; the
    // plain document has none.
    virtual const NodeClass* ClassForNode(IDOMNode* node);

    // Where the document's node objects and lists live; made on first need.
    NodeObjectArena* NodeArena();
    // The namespace a list's items default to, shared with the lists made before that have
    // the same one.
    Ref<SharedText> ShareListNamespace(WideString namespaceURI);

    // Counts the change and reports it to BeforeNodeChange or AfterNodeChange.
    void NodeChanged(IXMLNode* node, TNodeChange change, bool before);

    // The text of a formatting node: a line break when asked for, then `indents` copies of
    // NodeIndentStr. Made once for each depth and kept while NodeIndentStr stays the same;
    // valid until the next call.
    const WideString& FormattingText(bool lineBreak, int indents);

    TDOMVendor* DOMVendor() const { return m_vendor; }
    // Drops the DOM implementation and closes the document.
    void SetDOMVendor(TDOMVendor* vendor);
    TDocumentSource DocumentSource() const { return m_source; }
    const WideString& PrefixBase() const { return m_prefixBase; }
    bool HasOwner() const { return m_hasOwner; }

    void SetBeforeOpen(Notification handler) { m_beforeOpen = std::move(handler); }
    void SetAfterOpen(Notification handler) { m_afterOpen = std::move(handler); }
    void SetBeforeClose(Notification handler) { m_beforeClose = std::move(handler); }
    void SetAfterClose(Notification handler) { m_afterClose = std::move(handler); }
    void SetBeforeNodeChange(NodeChangeEvent handler) { m_beforeNodeChange = std::move(handler); }
    void SetAfterNodeChange(NodeChangeEvent handler) { m_afterNodeChange = std::move(handler); }

protected:
    virtual void SaveIfAutoSave();
    virtual void ResolveImplementation();
    virtual void FireAfterClose();
    virtual void FireAfterOpen();
    virtual void FireBeforeClose();
    virtual void FireBeforeOpen();
    virtual void LoadContent();
    virtual void ReleaseContent(bool checkAutoSave);

    Ref<IXMLNode> PrologNode();

private:
    friend class DocumentOwner;

    void RequireActive();
    void ApplyParseOptions();
    void RaiseParseError();
    void RefreshLines();
    void BeforeLinesChange();
    void WritePrologValue(const char16_t* name, const WideString& value);
    void OwnerDestroyed();
    void DetachNodes();

    std::atomic<int> m_refCount { 0 };
    bool m_destroying { false };
    bool m_hasOwner { false };
    DocumentOwner* m_owner { nullptr };

    WideString m_fileName;
    TDOMVendor* m_vendor { nullptr };
    WideString m_nodeIndentStr;
    // FormattingText's texts by depth, without and with a line break, for m_nodeIndentStr.
    std::vector<WideString> m_formattingTexts[2];
    WideString m_deepFormattingText;
    TXMLDocOptions m_options;
    TParseOptions m_parseOptions;
    XMLLines m_lines;

    Ref<IDOMImplementation> m_implementation;
    Ref<IDOMDocument> m_domDocument;
    Ref<IDOMPersist> m_persist;
    Ref<IDOMParseOptions> m_domParseOptions;
    NodeObjectArena* m_nodeArena { nullptr };
    Ref<SharedText> m_listNamespace;
    Ref<TXMLNode> m_docNode;
    NodeClassTable m_rootClasses;

    WideString m_prefixBase;
    int m_prefixCounter { 0 };
    int m_changeCount { 0 };
    int m_linesMarker { -1 };
    TDocumentSource m_source { srcNone };
    WideString m_pendingText;
    Stream* m_pendingStream { nullptr };
    AsyncLoadHandler m_onAsyncLoad;

    Notification m_beforeOpen;
    Notification m_afterOpen;
    Notification m_beforeClose;
    Notification m_afterClose;
    NodeChangeEvent m_beforeNodeChange;
    NodeChangeEvent m_afterNodeChange;
};

// Constructs a document of a derived class and ends its construction.
template<typename T, typename... Args>
Ref<T> MakeDocument(Args&&... arguments)
{
    Ref<T> document = MakeRef<T>(std::forward<Args>(arguments)...);
    document->AfterConstruction();
    return document;
}

// Owns documents: an owned document lives as long as its owner. When the owner goes, each of
// its documents detaches its node objects and closes; a document still referenced from
// outside then stays usable, closed, until its last reference goes.
class DocumentOwner {
public:
    DocumentOwner() = default;
    ~DocumentOwner();
    DocumentOwner(const DocumentOwner&) = delete;
    DocumentOwner& operator=(const DocumentOwner&) = delete;

private:
    friend class TXMLDocument;
    std::vector<TXMLDocument*> m_documents;
};

// Opens a document without owner from a file; fails with the load's exception.
Ref<IXMLDocument> OpenXMLFile(const WideString& fileName);

// The document module: the default indentation of new documents (two spaces).
void StartXMLDocumentModule();
void StopXMLDocumentModule();
const WideString& DefaultNodeIndentStr();

} // namespace xsdmill
