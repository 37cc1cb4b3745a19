/*
 * Runs one XML document over a DOM made by a vendor's implementation: opening, loading, saving,
 * closing, and handing out node objects over it. A load first closes the document, then leaves its
 * source in a field and calls SetActive(true), which creates an empty DOM and lets LoadContent
 * choose the source. A non-null m_domDocument is what makes the document open; m_persist,
 * m_domParseOptions and m_docNode are derived from it on demand and dropped with it. Node changes
 * raise m_changeCount, which decides both whether an automatic save is due and whether the lines
 * kept in m_lines are out of date.
 */
#include "xsdmill/xml/XMLDocument.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/NodeNames.h"
#include "xsdmill/xml/NodeObjectArena.h"
#include "xsdmill/xml/PrologText.h"
#include "xsdmill/xml/SavedEncoding.h"
#include "xsdmill/xml/XMLMessages.h"
#include "xsdmill/xml/XMLNode.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <algorithm>

namespace xsdmill {

namespace {

// Made on first use, so that the library's start-up, which may run before this file's
// dynamic initialisation, sets it for good.
WideString& DefaultIndent()
{
    static WideString indent;
    return indent;
}

// SchemaLocation matches the hint attributes by this URI, so the prefix a document binds to it
// does not matter.
constexpr const char16_t* XsiNamespaceURI = u"http://www.w3.org/2001/XMLSchema-instance";

// The location part of a schema location hint: what follows the first blank or control
// character before the last character, without leading blanks; else the whole value.
WideString LocationPart(const WideString& value)
{
    // Writing the test as i + 1 < size keeps an empty value from underflowing and leaves a blank
    // in last place out of the search: "a.xsd " comes back whole, while "urn:a a.xsd" splits at
    // index 5 and gives "a.xsd".
    for (size_t i = 0; i + 1 < value.size(); ++i) {
        if (value[i] <= 32) {
            size_t start = i;
            while (start < value.size() && value[start] <= 32)
                ++start;
            return value.substr(start);
        }
    }
    return value;
}

} // namespace

// The constructor copies the default, so this must run before the first document that should have
// it; documents made earlier keep what they copied.
void StartXMLDocumentModule()
{
    DefaultIndent() = u"  ";
}

// Documents that already exist keep their own copy; those made after this start with no
// indentation.
void StopXMLDocumentModule()
{
    DefaultIndent().clear();
}

const WideString& DefaultNodeIndentStr()
{
    return DefaultIndent();
}

DocumentOwner::~DocumentOwner()
{
    // Closing a document runs its event handlers, which may touch m_documents. Walking a moved-out
    // copy keeps the loop's iterators valid whatever they do.
    auto documents = std::move(m_documents);
    for (auto* document : documents)
        document->OwnerDestroyed();
}

// m_hasOwner records how the document was made and stays true after the owner is gone, whereas
// OwnerDestroyed resets m_owner.
TXMLDocument::TXMLDocument(const WideString& fileName, DocumentOwner* owner)
    : m_hasOwner(owner != nullptr)
    , m_owner(owner)
    , m_fileName(fileName)
    , m_nodeIndentStr(DefaultNodeIndentStr())
    , m_options { doNodeAutoCreate, doAttrNull, doAutoPrefix, doNamespaceDecl }
    , m_prefixBase(u"NS")
{
    // A change of the lines from outside has to close the document first. Updates made by this
    // class itself use ClearQuietly and AssignQuietly, so that they do not close the document they
    // are working for.
    m_lines.SetHook([this] { BeforeLinesChange(); });
    if (m_owner)
        m_owner->m_documents.push_back(this);
}

// Kept apart from the constructor because opening calls virtual methods such as LoadContent, and a
// derived class's overrides are not reached while its base is being constructed. MakeDocument
// already holds a reference here, so temporary references taken while loading cannot bring the
// count to 0 and delete the document.
void TXMLDocument::AfterConstruction()
{
    if (!m_fileName.empty())
        SetActive(true);
}

Ref<TXMLDocument> TXMLDocument::Create(const WideString& fileName, DocumentOwner* owner)
{
    return MakeDocument<TXMLDocument>(fileName, owner);
}

TXMLDocument::~TXMLDocument()
{
    // Closing below passes this document to handlers that may take and drop references. Without
    // the flag, Release would see the count return to 0 and delete the document a second time.
    m_destroying = true;
    // Node objects that outlive the document no longer refer to it: severing the links
    // detaches them all at once, without walking the lists.
    SeverWeakLinks();
    NodeObjectArena::BeginDocumentRelease(m_nodeArena);
    try {
        // Virtual calls made from here reach this class's versions, since the derived part is
        // already destroyed. A derived class that overrides SaveIfAutoSave must close the document
        // in its own destructor for the override to run.
        SetActive(false);
    } catch (...) {
        // A destructor cannot report an automatic save that failed.
    }
    // The catch above swallows every exception, so this call pairs with BeginDocumentRelease even
    // after a failed save.
    NodeObjectArena::EndDocumentRelease(m_nodeArena);
    // After OwnerDestroyed m_owner is null, so the list of an owner that is going is not touched.
    if (m_owner) {
        auto& documents = m_owner->m_documents;
        documents.erase(std::remove(documents.begin(), documents.end(), this), documents.end());
    }
    // Node objects that outlive the document keep the arena until the last of them goes.
    NodeObjectArena::Close(m_nodeArena);
}

NodeObjectArena* TXMLDocument::NodeArena()
{
    if (!m_nodeArena)
        m_nodeArena = new NodeObjectArena;
    return m_nodeArena;
}

Ref<SharedText> TXMLDocument::ShareListNamespace(WideString namespaceURI)
{
    // Nearly all the lists of a document share one namespace: the last one made is kept.
    if (!m_listNamespace || m_listNamespace->Text() != namespaceURI)
        m_listNamespace = MakeRef<SharedText>(std::move(namespaceURI));
    return m_listNamespace;
}

void TXMLDocument::AddRef()
{
    ++m_refCount;
}

// In an owned document the count may reach 0 and rise again any number of times; the count alone
// deletes only a document without an owner.
void TXMLDocument::Release()
{
    if (--m_refCount == 0 && !m_destroying && !m_owner)
        delete this;
}

void TXMLDocument::DetachNodes()
{
    if (m_docNode)
        m_docNode->DetachFromDocument();
}

void TXMLDocument::OwnerDestroyed()
{
    // An owned document may have a count of 0. Once m_owner is null, a temporary reference
    // released during the detaching or closing would delete it halfway. This one holds the count
    // at 1 or more until the final Release, which deletes the document unless someone else still
    // refers to it.
    AddRef();
    m_owner = nullptr;
    // This must come before closing: ReleaseContent drops m_docNode, through which the node
    // objects are reached.
    DetachNodes();
    try {
        SetActive(false);
    } catch (...) {
        // The owner is going; an automatic save that failed cannot be reported to it.
    }
    Release();
}

void TXMLDocument::RequireActive()
{
    if (!m_domDocument)
        throw EXMLDocError(XMLMessages::NoActiveDocument);
}

bool TXMLDocument::Active()
{
    return m_domDocument != nullptr;
}

int TXMLDocument::LoadState()
{
    return m_domDocument ? DOMPersist()->AsyncLoadState() : 0;
}

// The result is cached until the document closes. It is empty when no DOM is open or when the DOM
// does not offer IDOMPersist.
Ref<IDOMPersist> TXMLDocument::DOMPersist()
{
    if (!m_persist && m_domDocument)
        m_persist = Query<IDOMPersist>(m_domDocument);
    return m_persist;
}

void TXMLDocument::SetActive(bool active)
{
    // Asking for the present state does nothing and fires no events, which is why each load closes
    // the document before it opens it again.
    if (active == Active())
        return;
    if (active) {
        FireBeforeOpen();
        ResolveImplementation();
        // From here on Active() is true, even though nothing has been loaded yet.
        m_domDocument = m_implementation->CreateDocument({}, {}, nullptr);
        try {
            LoadContent();
        } catch (...) {
            // A failed load puts the document back in the closed state before the exception goes
            // on; neither AfterOpen nor the close events fire for it.
            m_domDocument = nullptr;
            m_persist = nullptr;
            m_domParseOptions = nullptr;
            m_docNode = nullptr;
            throw;
        }
        FireAfterOpen();
    } else {
        FireBeforeClose();
        // An automatic save that throws leaves ReleaseContent before anything is dropped, so the
        // document stays open and AfterClose does not fire.
        ReleaseContent(true);
        FireAfterClose();
    }
}

// The implementation is kept across closing and reopening until SetDOMVendor drops it. With no
// vendor set, the lookup is made with an empty vendor name.
void TXMLDocument::ResolveImplementation()
{
    if (m_implementation)
        return;
    m_implementation = m_vendor ? m_vendor->CreateImplementation() : ImplementationByVendorName({});
}

void TXMLDocument::SetDOMVendor(TDOMVendor* vendor)
{
    if (vendor == m_vendor)
        return;
    // The open DOM came from the old vendor's implementation, so it is closed first. The document
    // is not reopened: the next opening asks the new vendor, whose pointer is kept as it is and
    // must still be valid then.
    SetActive(false);
    m_implementation = nullptr;
    m_vendor = vendor;
}

void TXMLDocument::FireBeforeOpen()
{
    if (m_beforeOpen)
        m_beforeOpen(this);
}

void TXMLDocument::FireAfterOpen()
{
    if (m_afterOpen)
        m_afterOpen(this);
}

void TXMLDocument::FireBeforeClose()
{
    if (m_beforeClose)
        m_beforeClose(this);
}

void TXMLDocument::FireAfterClose()
{
    if (m_afterClose)
        m_afterClose(this);
}

void TXMLDocument::ApplyParseOptions()
{
    if (!m_domParseOptions)
        m_domParseOptions = Query<IDOMParseOptions>(m_domDocument);
    // A DOM without parse options is acceptable as long as none is asked for.
    if (!m_domParseOptions) {
        if (!m_parseOptions.IsEmpty())
            throw EXMLDocError(XMLMessages::NoParseOptions);
        return;
    }
    // All four are written, the unset ones as false, so the vendor's own defaults do not show
    // through. The parser needs them before the load starts.
    m_domParseOptions->SetPreserveWhiteSpace(m_parseOptions.Has(poPreserveWhiteSpace));
    m_domParseOptions->SetResolveExternals(m_parseOptions.Has(poResolveExternals));
    m_domParseOptions->SetValidate(m_parseOptions.Has(poValidateOnParse));
    m_domParseOptions->SetAsync(m_parseOptions.Has(poAsyncLoad));
    if (m_onAsyncLoad) {
        if (auto persist = DOMPersist())
            persist->SetAsyncLoadHandler(static_cast<IXMLDocument*>(this), m_onAsyncLoad);
    }
}

// The sources are tried in a fixed order: lines, wide text, stream, file name. A leftover earlier
// one would hide a later one, so the load methods clear what outranks theirs. With none of them
// set, the new DOM stays empty and the source srcNone.
void TXMLDocument::LoadContent()
{
    m_source = srcNone;
    // No change count equals -1, so the first call of XML() builds the lines from the DOM.
    m_linesMarker = -1;
    ApplyParseOptions();
    auto persist = DOMPersist();
    XSDMILL_ASSERT(persist);
    bool loaded = true;
    if (!m_lines.IsEmpty()) {
        NarrowString text = m_lines.Text();
        MemoryStream stream(text.data(), text.size());
        loaded = persist->LoadFromStream(stream);
        m_source = srcXMLLines;
        // The lines are themselves the source and match a change count of 0, so XML() returns them
        // as they are. The first node change makes the count differ and causes a rebuild.
        m_linesMarker = 0;
    } else if (!m_pendingText.empty()) {
        // Taking the text out of the member means it is loaded once; a later reopening does not
        // find it again.
        WideString text = std::move(m_pendingText);
        m_pendingText.clear();
        // The text is already decoded to wide characters, so an encoding declared in it no longer
        // describes it.
        CutDeclaredEncoding(text);
        if (!text.empty() && text[0] == u'\xFEFF')
            text.erase(0, 1);
        loaded = persist->LoadXml(text);
        m_source = srcXMLText;
    } else if (m_pendingStream) {
        // The pointer is cleared before reading, so a stream that belongs to the caller is not
        // kept. Reading starts at the beginning, wherever the caller left the position.
        Stream* stream = std::exchange(m_pendingStream, nullptr);
        stream->SetPosition(0);
        loaded = persist->LoadFromStream(*stream);
        m_source = srcStream;
    } else if (!m_fileName.empty()) {
        loaded = persist->Load(Variant(m_fileName));
        m_source = srcFile;
    }
    if (!loaded)
        RaiseParseError();
    // Whatever was counted while loading is not an edit, so a freshly loaded document is
    // unmodified.
    m_changeCount = 0;
}

void TXMLDocument::RaiseParseError()
{
    auto error = Query<IDOMParseError>(m_domDocument);
    if (!error)
        throw EDOMParseError(Format(XMLMessages::ParseErrorFormat, u"", u"\r\n", XMLMessages::ParseErrorLine, 0, u"\r\n", u""), nullptr);
    // At most 40 characters of the source are quoted, which keeps the message short when the line
    // is long.
    WideString source = error->SrcText().substr(0, 40);
    WideString message = Format(XMLMessages::ParseErrorFormat, error->Reason(), u"\r\n", XMLMessages::ParseErrorLine,
        error->Line(), u"\r\n", source);
    throw EDOMParseError(std::move(message), error);
}

void TXMLDocument::ReleaseContent(bool checkAutoSave)
{
    // Saving reads from the DOM, so it has to come before the references below are dropped.
    if (checkAutoSave)
        SaveIfAutoSave();
    m_docNode = nullptr;
    m_persist = nullptr;
    m_domParseOptions = nullptr;
    m_domDocument = nullptr;
    // Generated prefixes start again at 1 for the next content.
    m_prefixCounter = 0;
    m_changeCount = 0;
    // Lines that were the source are kept, so that the document can be opened from them again.
    // Otherwise they are a copy of the old content, and LoadContent would prefer them to the next
    // source.
    if (m_source != srcXMLLines)
        m_lines.ClearQuietly();
}

// Only lines and files can be written back to where they came from. Changes to a document loaded
// from text or a stream are dropped on closing, even with doAutoSave.
void TXMLDocument::SaveIfAutoSave()
{
    if (!m_options.Has(doAutoSave) || !IsModified() || !Active())
        return;
    if (m_source == srcXMLLines)
        RefreshLines();
    else if (m_source == srcFile)
        SaveFile(m_fileName);
}

void TXMLDocument::LoadFile(const WideString& fileName)
{
    // Closing may save automatically to m_fileName, so it must happen before the new name is
    // stored, or the old content would overwrite the new file.
    SetActive(false);
    if (!fileName.empty())
        m_fileName = fileName;
    if (m_fileName.empty())
        throw EXMLDocError(XMLMessages::FileNameBlank);
    // Both outrank the file name in LoadContent.
    m_pendingText.clear();
    m_lines.ClearQuietly();
    SetActive(true);
}

// The file name is left as it is, so SaveFile without a name still writes there, and reopening
// after a close loads that file.
void TXMLDocument::LoadStream(Stream& stream, int)
{
    SetActive(false);
    m_lines.ClearQuietly();
    m_pendingText.clear();
    m_pendingStream = &stream;
    try {
        // LoadContent clears the pointer itself, but a BeforeOpen handler or the vendor can throw
        // before it is reached, hence the reset in the handler.
        SetActive(true);
    } catch (...) {
        m_pendingStream = nullptr;
        throw;
    }
    m_pendingStream = nullptr;
}

void TXMLDocument::LoadText(const WideString& text)
{
    SetActive(false);
    m_lines.ClearQuietly();
    m_pendingText = text;
    try {
        SetActive(true);
    } catch (...) {
        m_pendingText.clear();
        throw;
    }
}

// The bytes go to the DOM undecoded, so a declared encoding is left in place, unlike in the
// overload for wide text.
void TXMLDocument::LoadText(const NarrowString& text)
{
    MemoryStream stream(text.data(), text.size());
    LoadStream(stream);
}

void TXMLDocument::Reload()
{
    RequireActive();
    TDocumentSource source = m_source;
    // Passing false discards unsaved changes instead of saving them. Reloading fires none of the
    // open or close events.
    ReleaseContent(false);
    // Only these two sources are still at hand: the text was moved out when it was loaded, and the
    // stream's pointer was not kept.
    if (source != srcXMLLines && source != srcFile)
        throw EXMLDocError(XMLMessages::RefreshNotSupported);
    ResolveImplementation();
    m_domDocument = m_implementation->CreateDocument({}, {}, nullptr);
    try {
        LoadContent();
    } catch (...) {
        m_domDocument = nullptr;
        m_persist = nullptr;
        m_domParseOptions = nullptr;
        throw;
    }
}

void TXMLDocument::DropNodeCache()
{
    RequireActive();
    // The DOM and its changes stay; the next DocNode builds new node objects over it.
    m_docNode = nullptr;
}

// Saving under another name does not change m_fileName. SaveStream and SaveText leave the change
// count alone, so the document still counts as modified after them.
void TXMLDocument::SaveFile(const WideString& fileName)
{
    RequireActive();
    DOMPersist()->Save(Variant(fileName.empty() ? m_fileName : fileName));
    m_changeCount = 0;
}

void TXMLDocument::SaveStream(Stream& stream)
{
    RequireActive();
    DOMPersist()->SaveToStream(stream);
}

void TXMLDocument::SaveText(WideString& text)
{
    RequireActive();
    text = DOMPersist()->Xml();
}

void TXMLDocument::SaveText(NarrowString& text)
{
    RequireActive();
    if (IsEmpty()) {
        text.clear();
        return;
    }
    MemoryStream stream;
    DOMPersist()->SaveToStream(stream);
    // The DOM's own output is examined first, and for these three classes its bytes are returned
    // unchanged.
    int encodingClass = SavedEncodingClass(stream.Bytes());
    if (encodingClass == 0 || encodingClass == 7 || encodingClass == 11) {
        text.assign(stream.Bytes().begin(), stream.Bytes().end());
        return;
    }
    // Any other encoding is written again as UTF-8, with a declaration that says so.
    std::string converted = Utf8FromWide(DOMPersist()->Xml());
    bool hasProlog = PrologNode() != nullptr;
    // The version defaults as in a prolog write: a declaration without one is not well-formed.
    WideString version = hasProlog ? PrologVersion() : WideString();
    if (version.empty())
        version = u"1.0";
    WideString declaration = JoinPseudoAttributes(version, u"UTF-8", hasProlog ? PrologStandalone() : WideString());
    if (hasProlog) {
        // The old declaration ends at the first '>'. From <?xml version="1.0"?> followed by a line
        // break and <a/>, the line break and <a/> remain, which is why a line break is added below
        // only when there was no prolog.
        size_t end = converted.find('>');
        converted.erase(0, end == std::string::npos ? converted.size() : end + 1);
    }
    text = "<?xml " + Utf8FromWide(declaration) + "?>";
    if (!hasProlog)
        text += "\r\n";
    text += converted;
}

void TXMLDocument::SetOnAsyncLoad(AsyncLoadHandler handler)
{
    m_onAsyncLoad = std::move(handler);
    // While the document is closed the handler is merely stored; ApplyParseOptions passes it on at
    // the next opening.
    if (Active()) {
        if (auto persist = DOMPersist())
            persist->SetAsyncLoadHandler(static_cast<IXMLDocument*>(this), m_onAsyncLoad);
    }
}

void TXMLDocument::RefreshLines()
{
    NarrowString text;
    SaveText(text);
    m_lines.AssignQuietly(XMLLines::SplitLines(text));
    // The lines now stand for this change count. With a count of 3 the marker becomes 3, and XML()
    // returns them without rebuilding until the count moves on.
    m_linesMarker = m_changeCount;
}

XMLLines& TXMLDocument::XML()
{
    if (Active() && m_changeCount != m_linesMarker)
        RefreshLines();
    return m_lines;
}

void TXMLDocument::SetXML(std::vector<NarrowString> lines)
{
    m_lines.Assign(std::move(lines));
}

// Closing comes first, so that an automatic save still finds the old file name. With the name
// cleared, opening after the lines were emptied gives an empty document and not the old file.
void TXMLDocument::BeforeLinesChange()
{
    SetActive(false);
    m_fileName.clear();
}

void TXMLDocument::SetFileName(const WideString& fileName)
{
    if (fileName == m_fileName)
        return;
    // Closing saves to the old file if a save is due. In the other case a document open from text
    // or a stream stays open, and the lines are cleared so that they do not outrank the new name
    // at the next opening.
    if (Active() && m_source == srcFile)
        SetActive(false);
    else
        m_lines.ClearQuietly();
    m_fileName = fileName;
}

Ref<IXMLNode> TXMLDocument::DocNode()
{
    RequireActive();
    if (!m_docNode) {
        NodeCreation creation;
        creation.domNode = m_domDocument.get();
        creation.document = this;
        m_docNode = CreateNodeObject(&TXMLNodeClass, creation);
        // The root classes live in the document and are registered anew with each document node,
        // so they survive closing and DropNodeCache.
        for (auto& entry : m_rootClasses)
            m_docNode->RegisterChildNodeClass(entry.tag, entry.nodeClass, entry.namespaceURI);
    }
    return Ref<IXMLNode>(m_docNode.get());
}

Ref<IXMLNodeList> TXMLDocument::TopLevelNodes()
{
    return DocNode()->ChildList();
}

Ref<IXMLNode> TXMLDocument::RootElement()
{
    auto nodes = TopLevelNodes();
    // The search runs from the end, since the prolog, the document type and leading comments stand
    // before the root element.
    for (int i = nodes->Count() - 1; i >= 0; --i) {
        auto node = nodes->At(i);
        if (node->Kind() == TNodeKind::Element)
            return node;
    }
    return nullptr;
}

void TXMLDocument::SetRootElement(IXMLNode* node)
{
    // Holds the node for the whole call, even if the caller passed it without a reference of its
    // own.
    Ref<IXMLNode> keep(node);
    auto current = RootElement();
    if (current)
        TopLevelNodes()->Substitute(current, node);
    else
        TopLevelNodes()->Append(node);
}

// The given DOM is adopted as it stands: LoadContent does not run and no parse options are
// applied, but the open events fire.
void TXMLDocument::SetUnderlyingDocument(IDOMDocument* document)
{
    SetActive(false);
    FireBeforeOpen();
    m_domDocument = document;
    FireAfterOpen();
}

// An XML declaration may stand only at the very start, so no node but the first is examined.
Ref<IXMLNode> TXMLDocument::PrologNode()
{
    auto nodes = TopLevelNodes();
    auto first = nodes->Front();
    if (first && first->Kind() == TNodeKind::ProcessingInstr && first->QualifiedName() == u"xml")
        return first;
    return nullptr;
}

// Empty when there is no prolog or it lacks the value. The text is parsed at each call:
// version="1.0" encoding="UTF-8" gives 1.0 here.
WideString TXMLDocument::PrologVersion()
{
    auto prolog = PrologNode();
    return prolog ? PseudoAttributeValue(prolog->UnderlyingNode()->NodeValue(), u"version") : WideString();
}

WideString TXMLDocument::PrologEncoding()
{
    auto prolog = PrologNode();
    return prolog ? PseudoAttributeValue(prolog->UnderlyingNode()->NodeValue(), u"encoding") : WideString();
}

WideString TXMLDocument::PrologStandalone()
{
    auto prolog = PrologNode();
    return prolog ? PseudoAttributeValue(prolog->UnderlyingNode()->NodeValue(), u"standalone") : WideString();
}

// A declaration is replaced as a whole: the three values are read from the old one, one of them is
// exchanged, and a new processing instruction takes its place. Setting standalone to yes on
// version="1.0" encoding="UTF-8" thus keeps both of these.
void TXMLDocument::WritePrologValue(const char16_t* name, const WideString& value)
{
    auto prolog = PrologNode();
    WideString version = u"1.0";
    WideString encoding;
    WideString standalone;
    if (prolog) {
        WideString text = prolog->UnderlyingNode()->NodeValue();
        version = PseudoAttributeValue(text, u"version");
        if (version.empty())
            version = u"1.0";
        encoding = PseudoAttributeValue(text, u"encoding");
        standalone = PseudoAttributeValue(text, u"standalone");
    }
    WideStringView which(name);
    if (which == u"version")
        version = value;
    else if (which == u"encoding")
        encoding = value;
    else
        standalone = value;
    auto declaration = NewNode(u"xml", TNodeKind::ProcessingInstr, JoinPseudoAttributes(version, encoding, standalone));
    if (prolog)
        TopLevelNodes()->Substitute(prolog, declaration);
    else
        TopLevelNodes()->InsertAt(0, declaration);
}

void TXMLDocument::SetPrologVersion(const WideString& version)
{
    WritePrologValue(u"version", version);
}

void TXMLDocument::SetPrologEncoding(const Variant& encoding)
{
    WritePrologValue(u"encoding", encoding.AsText());
}

void TXMLDocument::SetPrologStandalone(const WideString& standalone)
{
    WritePrologValue(u"standalone", standalone);
}

// The document type's system identifier goes before the hints on the root element, and of those
// schemaLocation goes before noNamespaceSchemaLocation.
WideString TXMLDocument::SchemaLocation()
{
    auto nodes = TopLevelNodes();
    int count = nodes->Count();
    for (int i = 0; i < count; ++i) {
        auto node = nodes->At(i);
        if (node->Kind() != TNodeKind::DocumentType)
            continue;
        if (auto system = node->AttributeList()->FindByName(u"SYSTEM")) {
            WideString location = system->UnderlyingNode()->NodeValue();
            if (!location.empty())
                return location;
        }
        // Only the first document type counts; without a usable identifier the search goes on at
        // the root element.
        break;
    }
    auto root = RootElement();
    if (!root)
        return {};
    for (const char16_t* name : { u"schemaLocation", u"noNamespaceSchemaLocation" }) {
        // A schemaLocation of "urn:po po.xsd" gives po.xsd; a noNamespaceSchemaLocation of
        // "po.xsd" has no blank and is returned whole.
        WideString value = root->AttributeValueNS(name, XsiNamespaceURI).AsText();
        if (!value.empty())
            return LocationPart(value);
    }
    return {};
}

Ref<IXMLNode> TXMLDocument::AppendElement(const WideString& tag)
{
    return DocNode()->AppendElement(tag, -1);
}

Ref<IXMLNode> TXMLDocument::AppendElementNS(const WideString& tag, const WideString& namespaceURI)
{
    return DocNode()->AppendElementNS(tag, namespaceURI, false, -1);
}

Ref<IXMLNode> TXMLDocument::NewElement(const WideString& tag, const WideString& namespaceURI)
{
    return NewNode(tag, TNodeKind::Element, namespaceURI);
}

// The meaning of extra depends on the kind: the namespace of an element or attribute, the data of
// a processing instruction, unused otherwise. The node is made without a parent and is not in the
// tree until a list takes it in.
Ref<IXMLNode> TXMLDocument::NewNode(const WideString& nameOrData, TNodeKind kind, const WideString& extra)
{
    // Refusing a kind before RequireActive reports a wrong kind even on a closed document.
    switch (kind) {
    case TNodeKind::Element:
    case TNodeKind::Attribute:
    case TNodeKind::Text:
    case TNodeKind::CDATASection:
    case TNodeKind::EntityRef:
    case TNodeKind::ProcessingInstr:
    case TNodeKind::Comment:
    case TNodeKind::DocumentFragment:
        break;
    default:
        throw EXMLDocError(XMLMessages::InvalidNodeType);
    }
    RequireActive();
    Ref<IDOMNode> node;
    switch (kind) {
    case TNodeKind::Element:
        node = extra.empty() ? Ref<IDOMNode>(m_domDocument->CreateElement(nameOrData)) : Ref<IDOMNode>(m_domDocument->CreateElementNS(extra, nameOrData));
        break;
    case TNodeKind::Attribute:
        node = extra.empty() ? Ref<IDOMNode>(m_domDocument->CreateAttribute(nameOrData)) : Ref<IDOMNode>(m_domDocument->CreateAttributeNS(extra, nameOrData));
        break;
    case TNodeKind::Text:
        node = m_domDocument->CreateTextNode(nameOrData);
        break;
    case TNodeKind::CDATASection:
        node = m_domDocument->CreateCDATASection(nameOrData);
        break;
    case TNodeKind::EntityRef:
        node = m_domDocument->CreateEntityReference(nameOrData);
        break;
    case TNodeKind::ProcessingInstr:
        node = m_domDocument->CreateProcessingInstruction(nameOrData, extra);
        break;
    case TNodeKind::Comment:
        node = m_domDocument->CreateComment(nameOrData);
        break;
    // The first switch has let through just one kind not named above, DocumentFragment.
    default:
        node = m_domDocument->CreateDocumentFragment();
        break;
    }
    NodeCreation creation;
    creation.domNode = node.get();
    creation.document = this;
    return CreateNodeObject(&TXMLNodeClass, creation);
}

// Counts on until the prefix is unbound at the node. With the counter at 0 and NS1 already bound
// there, the result is NS2. The counter does not go back between calls, so successive prefixes
// differ until the content is released.
WideString TXMLDocument::NextPrefix(IXMLNode* node)
{
    for (;;) {
        WideString prefix = m_prefixBase + ToWideDecimal(++m_prefixCounter);
        if (node->ResolveNamespace(prefix).empty())
            return prefix;
    }
}

void TXMLDocument::RegisterRootClass(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI)
{
    // Root classes reach a document node when it is made, so the present one is dropped for the
    // new class to take effect.
    m_docNode = nullptr;
    SetChildClass(m_rootClasses, tag, namespaceURI, nodeClass);
}

Ref<IXMLNode> TXMLDocument::BindRootElement(const WideString& tag, const NodeClass* nodeClass, const WideString& namespaceURI)
{
    RegisterRootClass(tag, nodeClass, namespaceURI);
    if (Active())
        m_docNode = nullptr;
    else
        SetActive(true);
    // An existing root element is kept and returned whatever its tag; one is created only in a
    // document without any.
    if (!m_domDocument->DocumentElement()) {
        if (!namespaceURI.empty())
            AppendElementNS(tag, namespaceURI);
        else
            AppendElement(tag);
    }
    return RootElement();
}

bool TXMLDocument::IsEmpty()
{
    return !m_domDocument || !m_domDocument->HasChildNodes();
}

const NodeClass* TXMLDocument::ClassForNode(IDOMNode*)
{
    return nullptr;
}

void TXMLDocument::SetNodeIndentStr(const WideString& indent)
{
    if (indent == m_nodeIndentStr)
        return;
    // The cached texts contain the old indentation. Emptying them marks them as not yet made; the
    // deep text is rebuilt at each use and needs no reset.
    m_nodeIndentStr = indent;
    for (auto& texts : m_formattingTexts)
        texts.clear();
}

const WideString& TXMLDocument::FormattingText(bool lineBreak, int indents)
{
    // Every element an indenting list takes in brings two formatting nodes; a tree is rarely
    // deeper than this, and deeper texts are made each time.
    constexpr size_t KeptDepths = 64;
    // Negative counts are taken as 0. With a line break, a depth of 2 and two-space indentation,
    // the text is a line break and four spaces, the 2 + 2 * 2 = 6 characters reserved below.
    size_t depth = indents > 0 ? static_cast<size_t>(indents) : 0;
    auto make = [&](WideString& text) {
        text.clear();
        text.reserve((lineBreak ? 2 : 0) + m_nodeIndentStr.size() * depth);
        if (lineBreak)
            text = u"\r\n";
        for (size_t i = 0; i < depth; ++i)
            text += m_nodeIndentStr;
    };
    if (depth >= KeptDepths) {
        make(m_deepFormattingText);
        return m_deepFormattingText;
    }
    auto& texts = m_formattingTexts[lineBreak ? 1 : 0];
    if (texts.size() <= depth)
        texts.resize(depth + 1);
    auto& text = texts[depth];
    // An empty text is made again each time, which costs nothing.
    if (text.empty())
        make(text);
    return text;
}

void TXMLDocument::NodeChanged(IXMLNode* node, TNodeChange change, bool before)
{
    // A change reported both before and after counts twice. The number is therefore good for
    // comparing with 0 or with an earlier value, not for counting edits.
    ++m_changeCount;
    auto& handler = before ? m_beforeNodeChange : m_afterNodeChange;
    if (handler)
        handler(node, change);
}

// An empty name is not an error: the document is returned closed.
Ref<IXMLDocument> OpenXMLFile(const WideString& fileName)
{
    return TXMLDocument::Create(fileName);
}

} // namespace xsdmill
