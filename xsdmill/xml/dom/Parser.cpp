#include "xsdmill/xml/dom/Parser.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Format.h"
#include "xsdmill/xml/dom/CharacterData.h"
#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/DocumentType.h"
#include "xsdmill/xml/dom/Element.h"
#include "xsdmill/xml/dom/EngineMessages.h"
#include "xsdmill/xml/dom/LibxmlOwners.h"
#include "xsdmill/xml/dom/NameChecks.h"
#include "xsdmill/xml/dom/Serializer.h"
#include "xsdmill/xml/dom/SourceReader.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xsdmill::dom {

namespace {

WideString WideFromXml(const xmlChar* text)
{
    WideString out;
    if (text)
        AppendWideFromUtf8(reinterpret_cast<const char*>(text), out);
    return out;
}

WideString TrimmedMessage(const char* message)
{
    WideString text = WideFromXml(reinterpret_cast<const xmlChar*>(message));
    // The limits are ours to keep: the advice to lift them through a parser option is not
    // something the user of a document can follow.
    for (WideStringView advice : { u", use XML_PARSE_HUGE option", u" use XML_PARSE_HUGE option", u"; use XML_PARSE_HUGE option" }) {
        size_t at = text.find(advice);
        if (at != WideString::npos)
            text.erase(at, advice.size());
    }
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
        text.pop_back();
    return text;
}

// libxml2 writes the default value of an attribute declaration as it holds it, with entity
// and character references already replaced: a "<" or "&" there would make the saved document
// unreadable, and a line break or tab would come back as a space. The value is written escaped.
void DumpAttributeDeclaration(xmlBufferPtr buffer, xmlDocPtr libxmlDocument, xmlAttributePtr declaration)
{
    const xmlChar* value = declaration->defaultValue;
    if (!value && (declaration->def == XML_ATTRIBUTE_NONE || declaration->def == XML_ATTRIBUTE_FIXED)) {
        // libxml2 drops a default value that does not fit the attribute's type from the
        // declaration (the elements still get it): without one the declaration says #IMPLIED.
        xmlAttributeDefault def = declaration->def;
        declaration->def = XML_ATTRIBUTE_IMPLIED;
        xmlNodeDump(buffer, libxmlDocument, reinterpret_cast<xmlNodePtr>(declaration), 0, 0);
        declaration->def = def;
        return;
    }
    if (!value || !std::strpbrk(reinterpret_cast<const char*>(value), "<&\t\n\r")) {
        xmlNodeDump(buffer, libxmlDocument, reinterpret_cast<xmlNodePtr>(declaration), 0, 0);
        return;
    }
    std::string escaped;
    for (const xmlChar* c = value; *c; ++c) {
        switch (*c) {
        case '<': escaped += "&lt;"; break;
        case '&': escaped += "&amp;"; break;
        case '\t': escaped += "&#9;"; break;
        case '\n': escaped += "&#10;"; break;
        case '\r': escaped += "&#13;"; break;
        default: escaped += static_cast<char>(*c); break;
        }
    }
    declaration->defaultValue = reinterpret_cast<const xmlChar*>(escaped.c_str());
    xmlNodeDump(buffer, libxmlDocument, reinterpret_cast<xmlNodePtr>(declaration), 0, 0);
    declaration->defaultValue = value;
}

class Builder;
// The builder of this thread's load, for the callbacks that get no context of ours (the
// error handler and the entity loader among them).
thread_local Builder* t_builder = nullptr;
xmlExternalEntityLoader g_previousLoader = nullptr;
CallbackProbe g_callbackProbe = nullptr;

void ProbeCallback(const char* callback)
{
    if (g_callbackProbe)
        g_callbackProbe(callback);
}

// Makes `builder` this thread's for a scope, and the one before it again afterwards.
class CurrentBuilderScope {
public:
    explicit CurrentBuilderScope(Builder* builder)
        : m_outer(std::exchange(t_builder, builder))
    {
    }
    ~CurrentBuilderScope() { t_builder = m_outer; }
    CurrentBuilderScope(const CurrentBuilderScope&) = delete;
    CurrentBuilderScope& operator=(const CurrentBuilderScope&) = delete;

private:
    Builder* m_outer;
};

struct NameKey {
    const xmlChar* localName;
    const xmlChar* prefix;
    const xmlChar* uri;
    bool operator==(const NameKey&) const = default;
};

struct NameKeyHash {
    size_t operator()(const NameKey& key) const noexcept
    {
        auto h = reinterpret_cast<size_t>(key.localName);
        h = h * 31 + reinterpret_cast<size_t>(key.prefix);
        return h * 31 + reinterpret_cast<size_t>(key.uri);
    }
};

// The text of the character events since the last node, gathered until the next one. A plain
// buffer: most events add a few bytes, and a string's append costs more than their copy.
class TextBuffer {
public:
    TextBuffer()
        : m_data(static_cast<char*>(std::malloc(InitialCapacity)))
        , m_capacity(InitialCapacity)
    {
        if (!m_data)
            throw std::bad_alloc();
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() { std::free(m_data); }

    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    void Append(const char* bytes, size_t length)
    {
        if (m_capacity - m_size < length) [[unlikely]]
            Grow(length);
        std::memcpy(m_data + m_size, bytes, length);
        m_size += length;
    }
    std::string_view View() const { return { m_data, m_size }; }

private:
    static constexpr size_t InitialCapacity = 256;
    // Out of line, as are the other rare paths of the character events, so that the common
    // path of the callbacks stays small.
    [[gnu::noinline]] void Grow(size_t length)
    {
        size_t capacity = std::max(2 * m_capacity, m_size + length);
        auto* data = static_cast<char*>(std::realloc(m_data, capacity));
        if (!data)
            throw std::bad_alloc();
        m_data = data;
        m_capacity = capacity;
    }

    char* m_data;
    size_t m_size { 0 };
    size_t m_capacity;
};

class Builder {
public:
    Builder(Document& document, WideString url)
        : m_document(document)
        , m_current(&document)
        , m_url(std::move(url))
        , m_preserveByDefault(document.PreserveWhiteSpace())
        , m_preserve(m_preserveByDefault)
        , m_resolveExternals(document.ResolveExternals())
        , m_validate(document.Validate())
    {
    }

    bool Run(InputReader& reader, bool textInput);

    // SAX events.
    void StartDocument(xmlParserCtxtPtr context);
    void InternalSubset(const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId);
    void StartElement(xmlParserCtxtPtr context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount, const xmlChar** attributes);
    void EndElement();
    void Characters(const xmlChar* text, int length);
    void CDataBlock(xmlParserCtxtPtr context, const xmlChar* text, int length);
    void Comment(const xmlChar* text);
    void Instruction(const xmlChar* target, const xmlChar* data);
    void Reference(xmlParserCtxtPtr context, const xmlChar* name);
    void EndDocument() { FlushText(); }
    void Error(const xmlError& error);
    void Fail(const WideString& reason);
    // A C++ failure inside a callback: it must not unwind through libxml2's frames, so the
    // parser is stopped and the failure raised again once libxml2 has returned.
    void Abort(std::exception_ptr failure);
    // The same for the input's read function, which answers the failure to libxml2 itself:
    // stopping the parser from inside its read leaves libxml2 reading a freed buffer.
    void RecordReadFailure(std::exception_ptr failure)
    {
        if (!m_failure)
            m_failure = std::move(failure);
    }
    bool Aborted() const { return m_failure != nullptr; }

    bool ResolveExternals() const { return m_resolveExternals; }
    bool Validating() const { return m_validate; }
    xmlParserCtxtPtr Context() const { return m_context; }

private:
    void Append(Node* node) { m_current->LinkLastChild(node); }
    // Most events come with nothing waiting: the checks are inline, the work is not.
    void FlushText()
    {
        if (!m_pendingCData.empty())
            FlushCData();
        if (!m_pendingReferences.empty())
            FlushReferences();
        if (!m_pendingText.empty())
            FlushPendingText();
    }
    void FlushPendingText();
    void FlushCData();
    // Counts text the parser hands over; fails the load when entity references have made far
    // more of it than the source holds.
    void Produced(size_t length)
    {
        m_producedText += length;
        if (m_producedText > m_producedLimit) [[unlikely]]
            CheckProduced();
    }
    // The bound grows with the source read, so one computed earlier is never above the
    // current one: only text beyond it needs the bound computed again.
    [[gnu::noinline]] void CheckProduced()
    {
        m_producedLimit = ExpansionFactor * m_reader->BytesRead() + ExpansionAllowance;
        if (m_producedText > m_producedLimit)
            Fail(Format(Messages::EntityExpansionLimit, static_cast<long long>(m_producedText)));
    }
    void FlushReferences();
    [[gnu::noinline]] void DropReferencesInStartTag(xmlParserCtxtPtr context);
    // Inline for the names found last, which most are.
    const QualifiedName* NameOf(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
    {
        NameKey key { localName, prefix, uri };
        uint64_t mixed = (reinterpret_cast<uintptr_t>(localName) ^ reinterpret_cast<uintptr_t>(prefix) * 7 ^ reinterpret_cast<uintptr_t>(uri) * 13)
            * 0x9E3779B97F4A7C15ull;
        RecentName& recent = m_recentNames[mixed >> 58];
        if (recent.name && recent.key == key) [[likely]]
            return recent.name;
        return NameOfNotRecent(key, recent);
    }
    struct RecentName;
    const QualifiedName* NameOfNotRecent(const NameKey& key, RecentName& recent);
    void FinishDocumentType(xmlDocPtr libxmlDocument);

    Document& m_document;
    Node* m_current;
    WideString m_url;
    bool m_preserveByDefault;
    bool m_preserve;
    bool m_resolveExternals;
    bool m_validate;
    // How many elements are open, and of them those whose xml:space changed the handling of
    // white space, with the handling outside them: most documents have none.
    struct PreserveChange {
        uint32_t depth;
        bool outer;
    };
    uint32_t m_depth { 0 };
    std::vector<PreserveChange> m_preserveChanges;
    TextBuffer m_pendingText;
    // References to undeclared entities wait for the next event: libxml2 reports those in
    // attribute values too, before the start tag that holds them.
    struct PendingReference {
        WideString name;
        xmlParserInputPtr input;
        size_t position;
    };
    std::vector<PendingReference> m_pendingReferences;
    // The text of a CDATA section that libxml2 has handed over only in part so far.
    std::string m_pendingCData;
    // libxml2's own bounds on entity amplification miss a large entity used many times (and
    // older versions have none): text and attribute values beyond ten times the source read
    // so far, plus a megabyte, stop the load.
    static constexpr uint64_t ExpansionFactor = 10;
    static constexpr uint64_t ExpansionAllowance = 1 << 20;
    uint64_t m_producedText { 0 };
    uint64_t m_producedLimit { 0 };
    DocumentType* m_doctype { nullptr };
    InputReader* m_reader { nullptr };
    xmlParserCtxtPtr m_context { nullptr };
    std::unordered_map<NameKey, const QualifiedName*, NameKeyHash> m_names;
    // The names found last, by the parser's interned strings: a document repeats a few names
    // over and over, and this finds them without hashing.
    struct RecentName {
        NameKey key { nullptr, nullptr, nullptr };
        const QualifiedName* name { nullptr };
    };
    RecentName m_recentNames[64];
    WideString m_nameBuffer;
    WideString m_notationText;
    bool m_failed { false };
    bool m_namespaceError { false };
    std::exception_ptr m_failure;
    ParseErrorInfo m_error;
};

const QualifiedName* Builder::NameOfNotRecent(const NameKey& key, RecentName& recent)
{
    auto [localName, prefix, uri] = key;
    auto found = m_names.find(key);
    if (found != m_names.end()) {
        recent = { key, found->second };
        return found->second;
    }
    m_nameBuffer.clear();
    if (prefix) {
        AppendWideFromUtf8(reinterpret_cast<const char*>(prefix), m_nameBuffer);
        m_nameBuffer.push_back(u':');
    }
    AppendWideFromUtf8(reinterpret_cast<const char*>(localName), m_nameBuffer);
    const QualifiedName* name = m_document.Names().Intern(m_nameBuffer, WideFromXml(uri));
    m_names.emplace(key, name);
    recent = { key, name };
    return name;
}

void Builder::FlushReferences()
{
    for (auto& reference : m_pendingReferences)
        Append(MakeNode<EntityReference>(m_document, m_document.Names().Intern(reference.name)));
    m_pendingReferences.clear();
}

void Builder::DropReferencesInStartTag(xmlParserCtxtPtr context)
{
    if (m_pendingReferences.empty())
        return;
    xmlParserInputPtr input = context ? context->input : nullptr;
    if (!input || !input->base || !input->cur)
        return;
    // No "<" is written inside a start tag, so the last one is where the tag begins.
    const xmlChar* start = input->cur;
    while (start > input->base && *start != '<')
        --start;
    if (*start != '<')
        return;
    size_t tagStart = input->consumed + static_cast<size_t>(start - input->base);
    std::erase_if(m_pendingReferences, [&](const PendingReference& reference) {
        return reference.input == input && reference.position > tagStart;
    });
}

void Builder::FlushCData()
{
    if (m_pendingCData.empty())
        return;
    Append(MakeNode<CDATASection>(m_document, CompactText::FromUtf8(m_pendingCData, &m_document.Arena())));
    m_pendingCData.clear();
}

void Builder::FlushPendingText()
{
    // Indentation is a line feed and spaces, looked for first; then tabs and carriage returns.
    std::string_view text = m_pendingText.View();
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n'))
        ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r'))
        ++i;
    bool whiteSpace = i == text.size();
    if ((!whiteSpace || m_preserve) && m_current != &m_document)
        Append(MakeNode<TextNode>(m_document, CompactText::FromUtf8(m_pendingText.View(), &m_document.Arena())));
    m_pendingText.clear();
}

void Builder::StartDocument(xmlParserCtxtPtr context)
{
    WideString declaration;
    xmlParserInputPtr input = context ? context->input : nullptr;
    std::string_view decoded;
    if (input && input->base && input->cur)
        decoded = std::string_view(reinterpret_cast<const char*>(input->base), static_cast<size_t>(input->cur - input->base));
    if (FindDeclaration(m_reader->Head(), declaration) || DecodedDeclaration(decoded, declaration))
        Append(MakeNode<ProcessingInstruction>(m_document, m_document.Names().Intern(u"xml"), CompactText(declaration)));
}

void Builder::InternalSubset(const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId)
{
    FlushText();
    m_doctype = MakeNode<DocumentType>(m_document, m_document.Names().Intern(WideFromXml(name)));
    m_doctype->SetIdentifiers(WideFromXml(externalId), WideFromXml(systemId));
    Append(m_doctype);
}

void Builder::StartElement(xmlParserCtxtPtr context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount, const xmlChar** attributes)
{
    if (!m_pendingReferences.empty())
        DropReferencesInStartTag(context);
    // libxml2 checks the names it reads in the document, not those it adds from the document
    // type: one that is no qualified name would make the saved document unreadable.
    for (int i = attributeCount - defaultedCount; i < attributeCount; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        if (!*attribute[0] || std::strchr(reinterpret_cast<const char*>(attribute[0]), ':') || (attribute[1] && !*attribute[1])) {
            Fail(Format(Messages::DefaultNotQualifiedName, NameOf(attribute[0], attribute[1], attribute[2])->qualified));
            return;
        }
    }
    FlushText();
    auto* element = MakeNode<Element>(m_document, NameOf(localName, prefix, uri));
    Append(element);
    ++m_depth;
    bool outerPreserve = m_preserve;
    element->ReserveSlots(static_cast<size_t>(namespaceCount + attributeCount));
    for (int i = 0; i < namespaceCount; ++i) {
        const xmlChar* declaredPrefix = namespaces[2 * i];
        const xmlChar* declaredUri = namespaces[2 * i + 1];
        // The name of a declaration: xmlns, or xmlns as the prefix of the declared one.
        m_nameBuffer.assign(u"xmlns");
        if (declaredPrefix) {
            m_nameBuffer.push_back(u':');
            AppendWideFromUtf8(reinterpret_cast<const char*>(declaredPrefix), m_nameBuffer);
        }
        const QualifiedName* name = m_document.Names().Intern(m_nameBuffer, XmlnsNamespaceURI);
        CompactText value = declaredUri ? CompactText::FromUtf8(reinterpret_cast<const char*>(declaredUri), &m_document.Arena()) : CompactText();
        element->AppendSlot(name, std::move(value));
    }
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        auto* value = reinterpret_cast<const char*>(attribute[3]);
        auto* valueEnd = reinterpret_cast<const char*>(attribute[4]);
        std::string_view text(value, static_cast<size_t>(valueEnd - value));
        Produced(text.size());
        bool defaulted = i >= attributeCount - defaultedCount;
        element->AppendSlot(NameOf(attribute[0], attribute[1], attribute[2]), CompactText::FromUtf8(text, &m_document.Arena()), defaulted);
        if (attribute[1] && std::strcmp(reinterpret_cast<const char*>(attribute[1]), "xml") == 0
            && std::strcmp(reinterpret_cast<const char*>(attribute[0]), "space") == 0) {
            if (text == "preserve")
                m_preserve = true;
            else if (text == "default")
                m_preserve = m_preserveByDefault;
        }
    }
    if (m_preserve != outerPreserve)
        m_preserveChanges.push_back({ m_depth, outerPreserve });
    m_current = element;
}

void Builder::EndElement()
{
    FlushText();
    if (m_current->Parent())
        m_current = m_current->Parent();
    if (!m_preserveChanges.empty() && m_preserveChanges.back().depth == m_depth) {
        m_preserve = m_preserveChanges.back().outer;
        m_preserveChanges.pop_back();
    }
    if (m_depth > 0)
        --m_depth;
}

void Builder::Characters(const xmlChar* text, int length)
{
    if (!m_pendingCData.empty())
        FlushCData();
    if (!m_pendingReferences.empty())
        FlushReferences();
    Produced(static_cast<size_t>(length));
    m_pendingText.Append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

void Builder::CDataBlock(xmlParserCtxtPtr context, const xmlChar* text, int length)
{
    FlushText();
    // Each section of the source is a node of its own, adjacent ones included. libxml2 may
    // hand one section over in pieces: the section ends where its "]]>" has been read.
    std::string_view data(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    xmlParserInputPtr input = context ? context->input : nullptr;
    bool ended = !input || !input->base || !input->cur || input->cur - input->base < 3 || std::memcmp(input->cur - 3, "]]>", 3) == 0;
    if (ended && m_pendingCData.empty()) {
        Append(MakeNode<CDATASection>(m_document, CompactText::FromUtf8(data, &m_document.Arena())));
        return;
    }
    m_pendingCData.append(data);
    if (ended) {
        Append(MakeNode<CDATASection>(m_document, CompactText::FromUtf8(m_pendingCData, &m_document.Arena())));
        m_pendingCData.clear();
    }
}

void Builder::Comment(const xmlChar* text)
{
    FlushText();
    Append(MakeNode<dom::Comment>(m_document, CompactText::FromUtf8(reinterpret_cast<const char*>(text), &m_document.Arena())));
}

void Builder::Instruction(const xmlChar* target, const xmlChar* data)
{
    FlushText();
    CompactText text = data ? CompactText::FromUtf8(reinterpret_cast<const char*>(data), &m_document.Arena()) : CompactText();
    Append(MakeNode<ProcessingInstruction>(m_document, m_document.Names().Intern(WideFromXml(target)), std::move(text)));
}

void Builder::Reference(xmlParserCtxtPtr context, const xmlChar* name)
{
    // References still waiting stay so: they may be in the same attribute value.
    if (!m_pendingText.empty())
        FlushText();
    xmlParserInputPtr input = context ? context->input : nullptr;
    size_t position = input && input->base && input->cur ? input->consumed + static_cast<size_t>(input->cur - input->base) : 0;
    m_pendingReferences.push_back({ WideFromXml(name), input, position });
}

void Builder::Error(const xmlError& error)
{
    // A namespace name that is not a URI reference is let through, as libxml2 itself lets it
    // through in entity content and in defaulted declarations: refusing it only here would
    // make documents whose saved text cannot be read back.
    if (error.code == XML_WAR_NS_URI)
        return;
    if (error.domain == XML_FROM_NAMESPACE && error.level != XML_ERR_WARNING)
        m_namespaceError = true;
    if (error.level == XML_ERR_WARNING || m_error.code != 0)
        return;
    m_error.code = error.code ? error.code : -1;
    m_error.reason = TrimmedMessage(error.message);
    m_error.line = error.line;
    m_error.linePos = error.int2;
    m_error.url = error.file ? WideFromXml(reinterpret_cast<const xmlChar*>(error.file)) : m_url;
    auto* context = static_cast<xmlParserCtxtPtr>(error.ctxt);
    if (context && context->input && context->input->base && context->input->cur) {
        xmlParserInputPtr input = context->input;
        const xmlChar* cur = input->cur;
        const xmlChar* end = input->end ? input->end : cur + std::strlen(reinterpret_cast<const char*>(cur));
        if (cur > end)
            cur = end;
        // The line that holds the position, or the one before when the position is the line break.
        const xmlChar* start = cur;
        if (start > input->base && start == end)
            --start;
        while (start > input->base && start[-1] != '\n' && start[-1] != '\r')
            --start;
        const xmlChar* stop = cur;
        while (stop < end && *stop != '\n' && *stop != '\r')
            ++stop;
        m_error.srcText.clear();
        AppendWideFromUtf8(std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(stop - start)), m_error.srcText);
        m_error.filePos = static_cast<int>(input->consumed + static_cast<unsigned long>(input->cur - input->base));
    }
}

void Builder::Fail(const WideString& reason)
{
    m_failed = true;
    if (m_error.code == 0) {
        m_error.code = XML_ERR_INTERNAL_ERROR;
        m_error.reason = reason;
        m_error.url = m_url;
        if (m_context) {
            m_error.line = xmlSAX2GetLineNumber(m_context);
            m_error.linePos = xmlSAX2GetColumnNumber(m_context);
        }
    }
    if (m_context)
        xmlStopParser(m_context);
}

void Builder::Abort(std::exception_ptr failure)
{
    if (!m_failure)
        m_failure = std::move(failure);
    if (m_context)
        xmlStopParser(m_context);
}

void Builder::FinishDocumentType(xmlDocPtr libxmlDocument)
{
    if (!m_doctype || !libxmlDocument || !libxmlDocument->intSubset)
        return;
    xmlDtdPtr dtd = libxmlDocument->intSubset;
    BufferOwner owner(xmlBufferCreate());
    xmlBufferPtr buffer = owner.get();
    if (!buffer)
        throw std::bad_alloc();
    for (xmlNodePtr node = dtd->children; node; node = node->next) {
        if (node->type == XML_ENTITY_DECL) {
            auto* declaration = reinterpret_cast<xmlEntityPtr>(node);
            if (declaration->etype == XML_INTERNAL_GENERAL_ENTITY || declaration->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY
                || declaration->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY) {
                auto* entity = MakeNode<Entity>(m_document, m_document.Names().Intern(WideFromXml(declaration->name)));
                entity->m_publicId = WideFromXml(declaration->ExternalID);
                entity->m_systemId = WideFromXml(declaration->SystemID);
                if (declaration->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)
                    entity->m_notationName = WideFromXml(declaration->content);
                else if (declaration->etype == XML_INTERNAL_GENERAL_ENTITY)
                    entity->m_value = WideFromXml(declaration->content);
                m_doctype->AppendEntity(entity);
            }
        }
        if (node->type == XML_ATTRIBUTE_DECL)
            DumpAttributeDeclaration(buffer, libxmlDocument, reinterpret_cast<xmlAttributePtr>(node));
        else
            xmlNodeDump(buffer, libxmlDocument, node, 0, 0);
    }
    if (dtd->notations) {
        // libxml2 keeps notations apart from the other declarations, in a hash table: the
        // scan only collects them, and their nodes and text are made here.
        struct Scan {
            std::vector<xmlNotationPtr> notations;
            std::exception_ptr failure;
        } scan;
        xmlHashScan(static_cast<xmlHashTablePtr>(dtd->notations), [](void* payload, void* data, const xmlChar*) {
            auto& scan = *static_cast<Scan*>(data);
            if (scan.failure)
                return;
            try {
                ProbeCallback("notation scan");
                scan.notations.push_back(static_cast<xmlNotationPtr>(payload));
            } catch (...) {
                scan.failure = std::current_exception();
            }
        }, &scan);
        if (scan.failure)
            std::rethrow_exception(scan.failure);
        for (xmlNotationPtr declaration : scan.notations) {
            auto* notation = MakeNode<Notation>(m_document, m_document.Names().Intern(WideFromXml(declaration->name)));
            notation->m_publicId = WideFromXml(declaration->PublicID);
            notation->m_systemId = WideFromXml(declaration->SystemID);
            m_doctype->AppendNotation(notation);
            m_notationText += SerializeToText(*notation) + u"\n";
        }
    }
    WideString subset = WideFromXml(xmlBufferContent(buffer)) + m_notationText;
    while (!subset.empty() && subset.back() == u'\n')
        subset.pop_back();
    m_doctype->m_internalSubset = std::move(subset);
}

// The SAX handlers: each passes the event to the builder of this thread's parse, keeps the
// document type declarations in libxml2's own DTD (entities are looked up there), and feeds
// libxml2's tree as well when validating, since its validation runs on that tree.
template<typename Function>
void Guarded(Builder* builder, const char* callback, Function function)
{
    if (!builder || builder->Aborted())
        return;
    try {
        ProbeCallback(callback);
        function(*builder);
    } catch (...) {
        builder->Abort(std::current_exception());
    }
}

// The builder of a SAX event: the parser's context carries it (a thread-local variable costs
// a call per event in a shared library), and so do the contexts libxml2 makes for entity
// content from it; the thread's builder otherwise.
template<typename Function>
void Guarded(void* context, const char* callback, Function function)
{
    void* own = context ? static_cast<xmlParserCtxtPtr>(context)->_private : nullptr;
    Guarded(own ? static_cast<Builder*>(own) : t_builder, callback, function);
}

void OnStartDocument(void* context)
{
    xmlSAX2StartDocument(context);
    Guarded(context, "start document", [&](Builder& builder) { builder.StartDocument(static_cast<xmlParserCtxtPtr>(context)); });
}

void OnEndDocument(void* context)
{
    xmlSAX2EndDocument(context);
    Guarded(context, "end document", [&](Builder& builder) { builder.EndDocument(); });
}

void OnInternalSubset(void* context, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId)
{
    xmlSAX2InternalSubset(context, name, externalId, systemId);
    Guarded(context, "internal subset", [&](Builder& builder) { builder.InternalSubset(name, externalId, systemId); });
}

void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount, const xmlChar** attributes)
{
    Guarded(context, "start element", [&](Builder& builder) {
        if (builder.Validating())
            xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount, attributes);
        builder.StartElement(static_cast<xmlParserCtxtPtr>(context), localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount, attributes);
    });
}

void OnEndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
{
    Guarded(context, "end element", [&](Builder& builder) {
        if (builder.Validating())
            xmlSAX2EndElementNs(context, localName, prefix, uri);
        builder.EndElement();
    });
}

void OnCharacters(void* context, const xmlChar* text, int length)
{
    Guarded(context, "characters", [&](Builder& builder) {
        if (builder.Validating())
            xmlSAX2Characters(context, text, length);
        builder.Characters(text, length);
    });
}

void OnCDataBlock(void* context, const xmlChar* text, int length)
{
    Guarded(context, "CDATA block", [&](Builder& builder) {
        if (builder.Validating())
            xmlSAX2CDataBlock(context, text, length);
        builder.CDataBlock(static_cast<xmlParserCtxtPtr>(context), text, length);
    });
}

void OnComment(void* context, const xmlChar* text)
{
    if (static_cast<xmlParserCtxtPtr>(context)->inSubset) {
        xmlSAX2Comment(context, text);
        return;
    }
    Guarded(context, "comment", [&](Builder& builder) { builder.Comment(text); });
}

void OnInstruction(void* context, const xmlChar* target, const xmlChar* data)
{
    if (static_cast<xmlParserCtxtPtr>(context)->inSubset) {
        xmlSAX2ProcessingInstruction(context, target, data);
        return;
    }
    Guarded(context, "processing instruction", [&](Builder& builder) { builder.Instruction(target, data); });
}

void OnReference(void* context, const xmlChar* name)
{
    Guarded(context, "reference", [&](Builder& builder) {
        if (builder.Validating())
            xmlSAX2Reference(context, name);
        builder.Reference(static_cast<xmlParserCtxtPtr>(context), name);
    });
}

void OnStructuredError(void*, xmlErrorPtr error)
{
    if (error)
        Guarded(t_builder, "error", [&](Builder& builder) { builder.Error(*error); });
}

const xmlSAXHandler& Handler()
{
    static const xmlSAXHandler handler = [] {
        xmlSAXHandler h;
        std::memset(&h, 0, sizeof h);
        xmlSAXVersion(&h, 2);
        h.startDocument = OnStartDocument;
        h.endDocument = OnEndDocument;
        h.internalSubset = OnInternalSubset;
        h.startElementNs = OnStartElement;
        h.endElementNs = OnEndElement;
        h.startElement = nullptr;
        h.endElement = nullptr;
        h.characters = OnCharacters;
        h.ignorableWhitespace = OnCharacters;
        h.cdataBlock = OnCDataBlock;
        h.comment = OnComment;
        h.processingInstruction = OnInstruction;
        h.reference = OnReference;
        h.warning = nullptr;
        h.error = nullptr;
        h.fatalError = nullptr;
        h.serror = OnStructuredError;
        return h;
    }();
    return handler;
}

int ReadInput(void* context, char* buffer, int length)
{
    try {
        ProbeCallback("read");
        return static_cast<InputReader*>(context)->Read(buffer, length);
    } catch (...) {
        if (t_builder)
            t_builder->RecordReadFailure(std::current_exception());
        return -1;
    }
}

// libxml2 reports some failures that belong to no parser, a conversion of the input's encoding
// among them, through this thread's global handler, which would print them on the caller's
// standard error; the load reports them as its own parse error.
class SilentGlobalErrors {
public:
    SilentGlobalErrors()
        : m_handler(xmlStructuredError)
        , m_context(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) { });
    }
    ~SilentGlobalErrors() { xmlSetStructuredErrorFunc(m_context, m_handler); }
    SilentGlobalErrors(const SilentGlobalErrors&) = delete;
    SilentGlobalErrors& operator=(const SilentGlobalErrors&) = delete;

private:
    xmlStructuredErrorFunc m_handler;
    void* m_context;
};

bool Builder::Run(InputReader& reader, bool textInput)
{
    SilentGlobalErrors silent;
    m_document.RemoveAllChildren();
    m_document.RenewArena();
    m_reader = &reader;
    xmlSAXHandler handler = Handler();
    // The builder is this thread's from the first read, which creating the context may make.
    CurrentBuilderScope current(this);
    ParserContextOwner context(xmlCreateIOParserCtxt(&handler, nullptr, ReadInput, nullptr, &reader, XML_CHAR_ENCODING_NONE));
    if (!context) {
        if (m_failure)
            std::rethrow_exception(m_failure);
        m_error.code = XML_ERR_NO_MEMORY;
        m_error.reason = u"The parser cannot be created";
        m_error.url = m_url;
        m_document.m_error = m_error;
        return false;
    }
    m_context = context.get();
    m_context->_private = this;
    // Entities are expanded within libxml2's bounds on amplification (no XML_PARSE_HUGE), the
    // network is never used, and the external subset is read only when externals are resolved.
    int options = XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_NONET;
    if (m_resolveExternals)
        options |= XML_PARSE_DTDLOAD;
    if (m_validate)
        options |= XML_PARSE_DTDVALID;
    if (textInput)
        options |= XML_PARSE_IGNORE_ENC;
    xmlCtxtUseOptions(m_context, options);
    if (!m_url.empty() && m_context->input) {
        std::string url = Utf8FromWide(m_url);
        if (m_context->input->filename)
            xmlFree(const_cast<char*>(m_context->input->filename));
        m_context->input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url.c_str())));
    }
    xmlParseDocument(m_context);

    bool loaded = false;
    try {
        if (m_failure)
            std::rethrow_exception(m_failure);
        bool namespacesWellFormed = m_context->nsWellFormed || !m_namespaceError;
        loaded = !m_failed && m_context->wellFormed && namespacesWellFormed && (!m_validate || m_context->valid);
        if (loaded)
            FinishDocumentType(m_context->myDoc);
    } catch (...) {
        // The document holds nothing of a load that failed this way; the failure goes on to
        // the caller as it was raised.
        m_context = nullptr;
        context.reset();
        m_document.RemoveAllChildren();
        m_document.m_error = ParseErrorInfo();
        m_document.m_error.code = XML_ERR_INTERNAL_ERROR;
        m_document.m_error.url = m_url;
        throw;
    }
    if (!loaded && m_error.code == 0) {
        xmlErrorPtr last = xmlCtxtGetLastError(m_context);
        if (last && last->code != 0)
            Error(*last);
        if (m_error.code == 0) {
            m_error.code = XML_ERR_INTERNAL_ERROR;
            m_error.reason = m_validate && !m_context->valid ? u"The document is not valid" : u"The document is not well-formed";
            m_error.url = m_url;
        }
    }
    m_context = nullptr;
    context.reset();
    if (!loaded)
        m_document.RemoveAllChildren();
    m_document.m_error = loaded ? ParseErrorInfo() : m_error;
    return loaded;
}

xmlParserInputPtr GuardedEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context)
{
    Builder* builder = t_builder;
    if (!builder)
        return g_previousLoader ? g_previousLoader(url, id, context) : nullptr;
    try {
        ProbeCallback("entity loader");
    } catch (...) {
        builder->Abort(std::current_exception());
        return nullptr;
    }
    if (builder->Aborted() || !builder->ResolveExternals())
        return nullptr;
    return xmlNoNetExternalEntityLoader(url, id, context);
}

} // namespace

bool ParseFile(Document& document, const WideString& fileName)
{
    std::unique_ptr<FileStream> file;
    try {
        file = std::make_unique<FileStream>(fileName, FileStream::Mode::Read);
    } catch (const Exception& exception) {
        document.RemoveAllChildren();
        ParseErrorInfo error;
        error.code = XML_IO_LOAD_ERROR;
        error.reason = exception.Message();
        error.url = fileName;
        document.m_error = error;
        return false;
    }
    StreamReader reader(*file);
    return Builder(document, fileName).Run(reader, false);
}

bool ParseStream(Document& document, Stream& stream)
{
    StreamReader reader(stream);
    return Builder(document, WideString()).Run(reader, false);
}

bool ParseText(Document& document, const WideString& text)
{
    MemoryReader reader(Utf8FromWide(text));
    return Builder(document, WideString()).Run(reader, true);
}

bool LoadsAsDocument(const void* bytes, size_t size)
{
    SilentGlobalErrors silent;
    ParserContextOwner context(xmlNewParserCtxt());
    if (!context || size > static_cast<size_t>(INT_MAX))
        return false;
    xmlDocPtr document = xmlCtxtReadMemory(context.get(), static_cast<const char*>(bytes), static_cast<int>(size), nullptr, nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    bool loaded = document && context->wellFormed && xmlDocGetRootElement(document);
    if (document)
        xmlFreeDoc(document);
    return loaded;
}

void SetCallbackProbeForTesting(CallbackProbe probe)
{
    g_callbackProbe = probe;
}

void InstallExternalEntityGuard()
{
    xmlInitParser();
    xmlExternalEntityLoader current = xmlGetExternalEntityLoader();
    if (current != GuardedEntityLoader) {
        g_previousLoader = current;
        xmlSetExternalEntityLoader(GuardedEntityLoader);
    }
}

void RemoveExternalEntityGuard()
{
    if (xmlGetExternalEntityLoader() == GuardedEntityLoader)
        xmlSetExternalEntityLoader(g_previousLoader);
    g_previousLoader = nullptr;
}

} // namespace xsdmill::dom
