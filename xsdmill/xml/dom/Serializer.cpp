#include "xsdmill/xml/dom/Serializer.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/dom/EngineMessages.h"
#include "xsdmill/xml/dom/NameChecks.h"
#include "xsdmill/xml/dom/CharacterData.h"
#include "xsdmill/xml/dom/Document.h"
#include "xsdmill/xml/dom/DocumentType.h"
#include "xsdmill/xml/dom/Element.h"
#include "xsdmill/xml/dom/OutputEncoding.h"
#include "xsdmill/xml/dom/Parser.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace xsdmill::dom {

namespace {

constexpr size_t FlushThreshold = 1 << 16;


// The characters written as they are: of ASCII all but the markup characters, and in an
// attribute value the quote and the white space a reader would turn into spaces. Those from
// 0x80 on stand for themselves only where the encoding holds every character, which the
// writer asks apart.
constexpr std::array<bool, 256> PlainTable(bool inAttribute)
{
    std::array<bool, 256> plain {};
    for (int c = 0; c < 0x80; ++c)
        plain[c] = c != '&' && c != '<' && c != '>' && !(inAttribute && (c == '"' || c == '\t' || c == '\n' || c == '\r'));
    return plain;
}
constexpr std::array<bool, 256> PlainInText = PlainTable(false);
constexpr std::array<bool, 256> PlainInAttribute = PlainTable(true);

// Collects the text in a buffer and hands it on, encoded, in large pieces.
class Output {
public:
    explicit Output(WideString& text)
        : m_buffer(text)
    {
    }
    Output(WideString& buffer, OutputEncoder& encoder, Stream& stream, WideString encodingName)
        : m_buffer(buffer)
        , m_encoder(&encoder)
        , m_stream(&stream)
        , m_encodingName(std::move(encodingName))
        , m_checksCharacters(!encoder.EncodesEverything())
    {
    }

    // Markup and names, comments and processing instructions: no character reference can
    // stand there, so a character the encoding cannot hold is an error.
    void Markup(WideStringView text)
    {
        if (m_checksCharacters) {
            for (size_t i = 0; i < text.size(); ++i) {
                char32_t c = text[i];
                if (c < 0x80)
                    continue;
                if (IsLeadSurrogate(text[i]) && i + 1 < text.size() && IsTrailSurrogate(text[i + 1])) {
                    c = Combined(text[i], text[i + 1]);
                    ++i;
                }
                if (!m_encoder->CanEncode(c))
                    throw CannotWrite(c);
            }
        }
        m_buffer.append(text);
        MaybeFlush();
    }
    void Markup(char16_t c) { m_buffer.push_back(c); }

    // Character data: markup characters are escaped, characters the encoding cannot hold
    // become character references.
    void Escaped(const CompactText& text, bool inAttribute)
    {
        size_t length = text.Length();
        const bool* plain = inAttribute ? PlainInAttribute.data() : PlainInText.data();
        if (text.Is8Bit()) {
            const uint8_t* characters = text.Characters8();
            // Runs of characters that stand for themselves go in one step; only the few
            // others are looked at one by one.
            for (size_t i = 0; i < length;) {
                size_t end = i;
                while (end < length && (plain[characters[end]] || (characters[end] >= 0x80 && !m_checksCharacters)))
                    ++end;
                if (end > i) {
                    AppendWidened(characters + i, end - i);
                    i = end;
                    continue;
                }
                EscapedCharacter(characters[i++], inAttribute);
            }
        } else {
            const char16_t* characters = text.Characters16();
            for (size_t i = 0; i < length; ++i) {
                char16_t c = characters[i];
                if (c < 0x80 && plain[c]) {
                    size_t end = i + 1;
                    while (end < length && characters[end] < 0x80 && plain[characters[end]])
                        ++end;
                    m_buffer.append(characters + i, end - i);
                    i = end - 1;
                    continue;
                }
                if (IsLeadSurrogate(c) && i + 1 < length && IsTrailSurrogate(characters[i + 1])) {
                    char32_t code = Combined(c, characters[i + 1]);
                    if (m_checksCharacters && !m_encoder->CanEncode(code)) {
                        Reference(code);
                    } else {
                        m_buffer.push_back(c);
                        m_buffer.push_back(characters[i + 1]);
                    }
                    ++i;
                    continue;
                }
                EscapedCharacter(c, inAttribute);
            }
        }
        MaybeFlush();
    }
    void Escaped(WideStringView text, bool inAttribute) { Escaped(CompactText(text), inAttribute); }

    void Finish()
    {
        if (m_stream)
            Flush();
    }

private:
    static bool IsSurrogate(char16_t c) { return c >= 0xD800 && c < 0xE000; }
    static bool IsLeadSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
    static bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
    static char32_t Combined(char16_t lead, char16_t trail) { return 0x10000 + ((static_cast<char32_t>(lead) - 0xD800) << 10) + (trail - 0xDC00); }
    DOMException CannotWrite(char32_t c) const { return DOMException(Format(Messages::CannotWriteCharacter, Hex(c), m_encodingName)); }
    static WideString Hex(char32_t c)
    {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
        return WideFromAscii(digits);
    }

    void EscapedCharacter(char16_t c, bool inAttribute)
    {
        switch (c) {
        case u'&': m_buffer.append(u"&amp;"); return;
        case u'<': m_buffer.append(u"&lt;"); return;
        case u'>': m_buffer.append(u"&gt;"); return;
        case u'"':
            if (inAttribute) {
                m_buffer.append(u"&quot;");
                return;
            }
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            // A reader turns these into spaces in an attribute value unless they are references.
            if (inAttribute) {
                Reference(c);
                return;
            }
            break;
        default:
            break;
        }
        if (c >= 0x80 && m_checksCharacters && !m_encoder->CanEncode(c)) {
            // Half a surrogate pair is no character: no reference can name it.
            if (IsSurrogate(c))
                throw CannotWrite(c);
            Reference(c);
            return;
        }
        m_buffer.push_back(c);
    }

    void AppendWidened(const uint8_t* characters, size_t count)
    {
        size_t at = m_buffer.size();
        m_buffer.resize(at + count);
        char16_t* out = m_buffer.data() + at;
        for (size_t i = 0; i < count; ++i)
            out[i] = characters[i];
    }

    void Reference(char32_t code)
    {
        m_buffer.append(u"&#");
        m_buffer.append(ToWideDecimal(code));
        m_buffer.push_back(u';');
    }

    void MaybeFlush()
    {
        if (m_stream && m_buffer.size() >= FlushThreshold)
            Flush();
    }
    void Flush()
    {
        m_encoder->Encode(m_buffer.data(), m_buffer.size(), *m_stream);
        m_buffer.clear();
    }

    WideString& m_buffer;
    OutputEncoder* m_encoder { nullptr };
    Stream* m_stream { nullptr };
    WideString m_encodingName;
    // False for text (no encoder) and for encodings that hold every character.
    bool m_checksCharacters { false };
};

class XmlWriter {
public:
    explicit XmlWriter(Output& out)
        : m_out(out)
    {
    }

    void WriteTopLevel(Node& node)
    {
        if (node.Kind() == DOCUMENT_NODE) {
            for (Node* child = node.FirstChildNode(); child; child = child->Next()) {
                WriteSubtree(*child);
                m_out.Markup(u"\r\n");
            }
        } else if (node.Kind() == DOCUMENT_FRAGMENT_NODE) {
            for (Node* child = node.FirstChildNode(); child; child = child->Next())
                WriteSubtree(*child);
        } else {
            WriteSubtree(node);
        }
    }

private:
    struct Binding {
        WideStringView prefix;
        WideString uri;
    };

    // An element being written: where its namespace bindings begin, and the prefix its name
    // is written with when that is not its own.
    struct OpenElement {
        size_t bindingMark;
        std::optional<WideStringView> writtenPrefix;
    };

    void WriteSubtree(Node& top)
    {
        std::vector<OpenElement> openElements;
        Node* node = &top;
        for (;;) {
            if (node->Kind() == ELEMENT_NODE) {
                auto& element = static_cast<Element&>(*node);
                openElements.push_back({ m_bindings.size(), std::nullopt });
                StartTag(element, openElements.back().writtenPrefix);
                if (Node* child = element.FirstChildNode()) {
                    m_out.Markup(u'>');
                    node = child;
                    continue;
                }
                m_out.Markup(u"/>");
                m_bindings.resize(openElements.back().bindingMark);
                openElements.pop_back();
            } else {
                WriteLeaf(*node);
            }
            // Up to the next node in document order, closing the elements left behind.
            while (node != &top && !node->Next()) {
                node = node->Parent();
                EndTag(static_cast<Element&>(*node), openElements.back().writtenPrefix);
                m_bindings.resize(openElements.back().bindingMark);
                openElements.pop_back();
            }
            if (node == &top)
                return;
            node = node->Next();
        }
    }

    std::optional<WideStringView> Lookup(WideStringView prefix) const
    {
        for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
            if (SameText(binding->prefix, prefix))
                return WideStringView(binding->uri);
        }
        if (prefix.empty())
            return WideStringView();
        return std::nullopt;
    }

    bool DeclaredSince(size_t mark, WideStringView prefix) const
    {
        for (size_t i = mark; i < m_bindings.size(); ++i) {
            if (SameText(m_bindings[i].prefix, prefix))
                return true;
        }
        return false;
    }

    void Declare(WideStringView prefix, WideStringView uri)
    {
        m_bindings.push_back({ prefix, WideString(uri) });
        m_declarations.push_back(m_bindings.size() - 1);
    }

    // A prefix for `uri` when the name's own prefix is declared on this element for another
    // namespace: one already in scope for it, or a new one declared here.
    WideStringView SubstitutePrefix(size_t mark, WideStringView uri)
    {
        for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
            if (!binding->prefix.empty() && SameText(binding->uri, uri) && Lookup(binding->prefix) == uri)
                return binding->prefix;
        }
        for (unsigned n = 0;; ++n) {
            WideString candidate = u"ns" + ToWideDecimal(n);
            if (!Lookup(candidate) && !DeclaredSince(mark, candidate)) {
                WideStringView prefix = m_generatedPrefixes.emplace_back(std::move(candidate));
                Declare(prefix, uri);
                return prefix;
            }
        }
    }

    void WriteName(const QualifiedName& name, const std::optional<WideStringView>& writtenPrefix)
    {
        if (!writtenPrefix) {
            m_out.Markup(name.qualified);
            return;
        }
        m_out.Markup(*writtenPrefix);
        m_out.Markup(u':');
        m_out.Markup(name.localName);
    }

    // The namespace declarations of a start tag. Those written explicitly on the element (its
    // xmlns attributes) win, as MSXML writes them. A name of the element or of an attribute
    // whose prefix is not bound to its namespace gets a declaration of that prefix, unless the
    // prefix is already declared on this element for another namespace: then the name is
    // written with another prefix, one in scope for its namespace or a new "nsN". So is an
    // attribute in a namespace that has no prefix of its own; names in the XML namespace are
    // written with "xml". An element in
    // no namespace has no prefix to change: under an explicit default declaration on itself it
    // reads back in that namespace. So no start tag declares a prefix twice, and every saved
    // document loads again with the namespaces of its names kept wherever that can be.
    void StartTag(Element& element, std::optional<WideStringView>& elementPrefix)
    {
        size_t mark = m_bindings.size();
        int attributeCount = element.AttributeCount();
        for (int i = 0; i < attributeCount; ++i) {
            const AttributeSlot& slot = element.SlotAt(i);
            if (slot.name->namespaceURI == XmlnsNamespaceURI) {
                WideStringView prefix = slot.name->prefix.empty() ? WideStringView() : WideStringView(slot.name->localName);
                m_bindings.push_back({ prefix, slot.value.ToWide() });
            }
        }
        m_declarations.clear();
        m_renamedAttributes.clear();
        // Answers the prefix to write the name with when it is not its own.
        auto require = [&](WideStringView prefix, WideStringView uri) -> std::optional<WideStringView> {
            if (prefix == u"xml" || prefix == u"xmlns")
                return std::nullopt;
            // The XML namespace has its prefix, which no declaration may bind elsewhere.
            if (uri == XMLNamespaceURI)
                return WideStringView(u"xml");
            auto bound = Lookup(prefix);
            if (bound && SameText(*bound, uri))
                return std::nullopt;
            if (!DeclaredSince(mark, prefix)) {
                Declare(prefix, uri);
                return std::nullopt;
            }
            if (uri.empty())
                return std::nullopt;
            return SubstitutePrefix(mark, uri);
        };
        const QualifiedName& name = *element.m_name;
        if (!name.namespaceURI.empty() || name.prefix.empty())
            elementPrefix = require(name.prefix, name.namespaceURI);
        for (int i = 0; i < attributeCount; ++i) {
            const QualifiedName& attributeName = *element.SlotAt(i).name;
            if (attributeName.namespaceURI.empty() || attributeName.namespaceURI == XmlnsNamespaceURI)
                continue;
            // An attribute without a prefix is in no namespace when read: one in a namespace
            // needs a prefix for it.
            if (attributeName.prefix.empty())
                m_renamedAttributes.push_back({ i, attributeName.namespaceURI == XMLNamespaceURI ? WideStringView(u"xml") : SubstitutePrefix(mark, attributeName.namespaceURI) });
            else if (auto prefix = require(attributeName.prefix, attributeName.namespaceURI))
                m_renamedAttributes.push_back({ i, *prefix });
        }
        m_out.Markup(u'<');
        WriteName(name, elementPrefix);
        for (size_t index : m_declarations) {
            const Binding& binding = m_bindings[index];
            m_out.Markup(binding.prefix.empty() ? WideStringView(u" xmlns") : WideStringView(u" xmlns:"));
            m_out.Markup(binding.prefix);
            m_out.Markup(u"=\"");
            m_out.Escaped(binding.uri, true);
            m_out.Markup(u'"');
        }
        size_t renamed = 0;
        for (int i = 0; i < attributeCount; ++i) {
            const AttributeSlot& slot = element.SlotAt(i);
            m_out.Markup(u' ');
            if (renamed < m_renamedAttributes.size() && m_renamedAttributes[renamed].index == i)
                WriteName(*slot.name, m_renamedAttributes[renamed++].prefix);
            else
                m_out.Markup(slot.name->qualified);
            m_out.Markup(u"=\"");
            m_out.Escaped(slot.value, true);
            m_out.Markup(u'"');
        }
    }

    void EndTag(Element& element, const std::optional<WideStringView>& writtenPrefix)
    {
        m_out.Markup(u"</");
        WriteName(*element.m_name, writtenPrefix);
        m_out.Markup(u'>');
    }

    // A literal of the document type, between the quote it does not hold.
    void Quoted(WideStringView text)
    {
        bool hasDouble = text.find(u'"') != WideStringView::npos;
        if (hasDouble && text.find(u'\'') != WideStringView::npos)
            throw DOMException(Format(Messages::LiteralWithBothQuotes, WideString(text)));
        char16_t quote = hasDouble ? u'\'' : u'"';
        m_out.Markup(quote);
        m_out.Markup(text);
        m_out.Markup(quote);
    }

    void ExternalId(WideStringView publicId, WideStringView systemId)
    {
        // After a public identifier the system literal is required, even when it was empty.
        if (!publicId.empty()) {
            m_out.Markup(u" PUBLIC ");
            Quoted(publicId);
            m_out.Markup(u' ');
            Quoted(systemId);
        } else if (!systemId.empty()) {
            m_out.Markup(u" SYSTEM ");
            Quoted(systemId);
        }
    }

    void WriteLeaf(Node& node)
    {
        switch (node.Kind()) {
        case TEXT_NODE:
            m_out.Escaped(static_cast<TextNode&>(node).m_data, false);
            break;
        case CDATA_SECTION_NODE: {
            // "]]>" cannot stand inside a section: it is split across two.
            WideString data = static_cast<CDATASection&>(node).m_data.ToWide();
            size_t at = 0;
            while ((at = data.find(u"]]>", at)) != WideString::npos) {
                data.replace(at, 3, u"]]]]><![CDATA[>");
                at += 15;
            }
            m_out.Markup(u"<![CDATA[");
            m_out.Markup(data);
            m_out.Markup(u"]]>");
            break;
        }
        case COMMENT_NODE:
            m_out.Markup(u"<!--");
            m_out.Markup(static_cast<Comment&>(node).m_data.ToWide());
            m_out.Markup(u"-->");
            break;
        case PROCESSING_INSTRUCTION_NODE: {
            auto& instruction = static_cast<ProcessingInstruction&>(node);
            m_out.Markup(u"<?");
            m_out.Markup(instruction.m_name->qualified);
            if (!instruction.m_data.IsEmpty()) {
                m_out.Markup(u' ');
                m_out.Markup(instruction.m_data.ToWide());
            }
            m_out.Markup(u"?>");
            break;
        }
        case ENTITY_REFERENCE_NODE:
            m_out.Markup(u'&');
            m_out.Markup(static_cast<EntityReference&>(node).m_name->qualified);
            m_out.Markup(u';');
            break;
        case ATTRIBUTE_NODE: {
            auto& attribute = static_cast<Attr&>(node);
            m_out.Markup(attribute.m_name->qualified);
            m_out.Markup(u"=\"");
            m_out.Escaped(attribute.ValueText(), true);
            m_out.Markup(u'"');
            break;
        }
        case DOCUMENT_TYPE_NODE: {
            auto& doctype = static_cast<DocumentType&>(node);
            m_out.Markup(u"<!DOCTYPE ");
            m_out.Markup(doctype.m_name->qualified);
            ExternalId(doctype.m_publicId, doctype.m_systemId);
            if (!doctype.m_internalSubset.empty()) {
                m_out.Markup(u" [");
                m_out.Markup(doctype.m_internalSubset);
                m_out.Markup(u']');
            }
            m_out.Markup(u'>');
            break;
        }
        case ENTITY_NODE: {
            auto& entity = static_cast<Entity&>(node);
            m_out.Markup(u"<!ENTITY ");
            m_out.Markup(entity.m_name->qualified);
            if (entity.m_publicId.empty() && entity.m_systemId.empty()) {
                m_out.Markup(u' ');
                m_out.Markup(u'"');
                m_out.Escaped(entity.m_value, true);
                m_out.Markup(u'"');
            } else {
                ExternalId(entity.m_publicId, entity.m_systemId);
                if (!entity.m_notationName.empty()) {
                    m_out.Markup(u" NDATA ");
                    m_out.Markup(entity.m_notationName);
                }
            }
            m_out.Markup(u'>');
            break;
        }
        case NOTATION_NODE: {
            auto& notation = static_cast<Notation&>(node);
            m_out.Markup(u"<!NOTATION ");
            m_out.Markup(notation.m_name->qualified);
            if (!notation.m_publicId.empty() && notation.m_systemId.empty()) {
                m_out.Markup(u" PUBLIC ");
                Quoted(notation.m_publicId);
            } else if (notation.m_publicId.empty() && notation.m_systemId.empty()) {
                // A notation needs an identifier to read back: its system literal was empty.
                m_out.Markup(u" SYSTEM \"\"");
            } else {
                ExternalId(notation.m_publicId, notation.m_systemId);
            }
            m_out.Markup(u'>');
            break;
        }
        case DOCUMENT_FRAGMENT_NODE:
        case DOCUMENT_NODE:
        case ELEMENT_NODE:
            break;
        }
    }

    struct RenamedAttribute {
        int index;
        WideStringView prefix;
    };

    Output& m_out;
    std::vector<Binding> m_bindings;
    std::vector<size_t> m_declarations;
    std::vector<RenamedAttribute> m_renamedAttributes;
    // The prefixes made up for names whose own prefix was taken, for the whole write.
    std::deque<WideString> m_generatedPrefixes;
};

} // namespace

WideString SerializeToText(Node& node)
{
    WideString text;
    Output out(text);
    XmlWriter(out).WriteTopLevel(node);
    return text;
}

namespace {

// Whether a document written in the encoding loads again: the converter may know encodings
// the parser cannot read (UTF-7, UCS-4 with a byte-order mark), and a file in one of those
// would be lost. A small document in the encoding is tried once per encoding and process.
bool EncodingReadsBack(OutputEncoder& encoder, WideStringView encoding)
{
    if (encoder.IsBuiltIn())
        return true;
    static std::mutex lock;
    static std::map<WideString, bool, std::less<>> known;
    std::lock_guard guard(lock);
    auto found = known.find(encoding);
    if (found != known.end())
        return found->second;
    MemoryStream probe;
    bool readsBack = false;
    try {
        WideString text = u"<?xml version=\"1.0\" encoding=\"" + WideString(encoding) + u"\"?><r a=\"1\"/>";
        encoder.Begin(probe);
        encoder.Encode(text.data(), text.size(), probe);
        readsBack = LoadsAsDocument(probe.Bytes().data(), probe.Bytes().size());
    } catch (const Exception&) {
        readsBack = false;
    }
    known.emplace(WideString(encoding), readsBack);
    return readsBack;
}

} // namespace

void SerializeToStream(Node& node, Stream& stream, WideStringView encoding)
{
    auto encoder = OutputEncoder::ForName(encoding);
    if (!EncodingReadsBack(*encoder, encoding))
        throw DOMException(Format(Messages::UnsupportedEncoding, encoding));
    WideString buffer;
    buffer.reserve(FlushThreshold + 1024);
    Output out(buffer, *encoder, stream, WideString(encoding.empty() ? u"UTF-8" : encoding));
    encoder->Begin(stream);
    XmlWriter(out).WriteTopLevel(node);
    out.Finish();
}

WideString PseudoAttribute(WideStringView declaration, WideStringView name)
{
    size_t at = declaration.find(name);
    if (at == WideStringView::npos)
        return {};
    at = declaration.find_first_of(u"\"'", at + name.size());
    if (at == WideStringView::npos)
        return {};
    char16_t quote = declaration[at];
    size_t end = declaration.find(quote, at + 1);
    if (end == WideStringView::npos)
        return {};
    return WideString(declaration.substr(at + 1, end - at - 1));
}

WideString DeclaredEncoding(Document& document)
{
    Node* first = document.FirstChildNode();
    if (!first || first->Kind() != PROCESSING_INSTRUCTION_NODE)
        return {};
    auto* declaration = static_cast<ProcessingInstruction*>(first);
    if (declaration->m_name->qualified != u"xml")
        return {};
    return PseudoAttribute(declaration->m_data.ToWide(), u"encoding");
}

} // namespace xsdmill::dom
