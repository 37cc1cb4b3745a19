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
#include "xsdmill/xml/dom/PlainRuns.h"
#include "xsdmill/xml/dom/Utf8Output.h"

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace xsdmill::dom {

namespace {

constexpr size_t FlushThreshold = 1 << 16;

constexpr WideStringView XmlPrefix = u"xml";
constexpr WideStringView XmlnsPrefix = u"xmlns";
constexpr WideStringView XmlNamespace = XMLNamespaceURI;
constexpr WideStringView XmlnsNamespace = XmlnsNamespaceURI;

size_t LeadingPlain(const uint8_t* text, size_t length, bool inAttribute) { return LeadingPlainBytes(text, length, inAttribute); }
size_t LeadingPlain(const char16_t* text, size_t length, bool inAttribute) { return LeadingPlainUnits(text, length, inAttribute); }

// Text in UTF-16: the text of a node, or a save in an encoding other than UTF-8, collected in
// a buffer and handed to the encoder in large pieces. The encoder may not hold every
// character: then each one outside ASCII is asked about.
class WideOutput {
public:
    using NameForm = const QualifiedName*;

    explicit WideOutput(WideString& text)
        : m_buffer(text)
    {
    }
    WideOutput(WideString& buffer, OutputEncoder& encoder, Stream& stream, WideString encodingName)
        : m_buffer(buffer)
        , m_encoder(&encoder)
        , m_stream(&stream)
        , m_encodingName(std::move(encodingName))
        , m_checksCharacters(!encoder.EncodesEverything())
    {
    }

    template<typename Unit>
    void Ascii(const Unit* text, size_t length)
    {
        size_t at = m_buffer.size();
        m_buffer.resize(at + length);
        char16_t* out = m_buffer.data() + at;
        for (size_t i = 0; i < length; ++i)
            out[i] = static_cast<unsigned char>(text[i]);
    }
    void Ascii(const char16_t* text, size_t length) { m_buffer.append(text, length); }
    void Ascii(char c) { m_buffer.push_back(static_cast<char16_t>(c)); }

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
                    c = CombinedSurrogates(text[i], text[i + 1]);
                    ++i;
                }
                if (!m_encoder->CanEncode(c))
                    throw CannotWrite(c);
            }
        }
        m_buffer.append(text);
        EndOfRun();
    }
    void Markup(const CompactText& text)
    {
        if (!text.Is8Bit()) {
            Markup(WideStringView(text.Characters16(), text.Length()));
            return;
        }
        const uint8_t* characters = text.Characters8();
        if (m_checksCharacters) {
            for (size_t i = 0; i < text.Length(); ++i) {
                if (characters[i] >= 0x80 && !m_encoder->CanEncode(characters[i]))
                    throw CannotWrite(characters[i]);
            }
        }
        Ascii(characters, text.Length());
        EndOfRun();
    }

    // The leading characters of character data that stand for themselves; answers how many.
    template<typename Unit>
    [[gnu::always_inline]] size_t Plain(const Unit* characters, size_t length, bool inAttribute)
    {
        size_t plain = LeadingPlain(characters, length, inAttribute);
        Ascii(characters, plain);
        return plain;
    }

    // Characters from 0x80 on in character data, where those the encoding cannot hold
    // become character references.
    void Text(const uint8_t* characters, size_t length)
    {
        for (size_t i = 0; i < length; ++i) {
            if (m_checksCharacters && !m_encoder->CanEncode(characters[i]))
                Reference(characters[i]);
            else
                m_buffer.push_back(characters[i]);
        }
    }
    void Text(const char16_t* characters, size_t length)
    {
        for (size_t i = 0; i < length; ++i) {
            char16_t c = characters[i];
            if (IsLeadSurrogate(c) && i + 1 < length && IsTrailSurrogate(characters[i + 1])) {
                char32_t code = CombinedSurrogates(c, characters[i + 1]);
                if (m_checksCharacters && !m_encoder->CanEncode(code)) {
                    Reference(code);
                } else {
                    m_buffer.push_back(c);
                    m_buffer.push_back(characters[i + 1]);
                }
                ++i;
            } else if (m_checksCharacters && !m_encoder->CanEncode(c)) {
                // Half a surrogate pair is no character: no reference can name it.
                if (IsSurrogate(c))
                    throw CannotWrite(c);
                Reference(c);
            } else {
                m_buffer.push_back(c);
            }
        }
    }

    static NameForm FormOf(const QualifiedName& name) { return &name; }
    void Name(NameForm name) { Markup(name->qualified); }
    void StartTagName(NameForm name)
    {
        Ascii('<');
        Name(name);
    }
    void EndTagName(NameForm name)
    {
        Ascii("</", 2);
        Name(name);
        Ascii('>');
    }
    void AttributeName(NameForm name)
    {
        Ascii(' ');
        Name(name);
        Ascii("=\"", 2);
    }

    // Where a piece of text ends, the buffer may be handed on.
    void EndOfRun()
    {
        if (m_stream && m_buffer.size() >= FlushThreshold)
            Flush();
    }
    void Finish()
    {
        if (m_stream) {
            Flush();
            m_encoder->End(*m_stream);
        }
    }

private:
    DOMException CannotWrite(char32_t c) const { return DOMException(Format(Messages::CannotWriteCharacter, Hex(c), m_encodingName)); }
    static WideString Hex(char32_t c)
    {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
        return WideFromAscii(digits);
    }
    void Reference(char32_t code)
    {
        char digits[16];
        int length = std::snprintf(digits, sizeof digits, "&#%u;", static_cast<unsigned>(code));
        Ascii(digits, static_cast<size_t>(length));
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

// A save in UTF-8, which holds every character: written straight into the output's buffer,
// each name encoded once for the whole save.
class Utf8Sink {
public:
    struct NameForm {
        uint32_t offset;
        uint32_t length;
    };

    explicit Utf8Sink(Stream& stream)
        : m_out(stream)
    {
    }

    void Ascii(const uint8_t* text, size_t length) { m_out.Ascii(text, length); }
    void Ascii(const char16_t* text, size_t length) { m_out.Units(text, length); }
    void Ascii(const char* text, size_t length) { m_out.Ascii(text, length); }
    void Ascii(char c) { m_out.Ascii(c); }
    void Markup(WideStringView text) { m_out.Units(text.data(), text.size()); }
    void Markup(const CompactText& text)
    {
        if (text.Is8Bit())
            m_out.Latin1(text.Characters8(), text.Length());
        else
            m_out.Units(text.Characters16(), text.Length());
    }
    [[gnu::always_inline]] size_t Plain(const uint8_t* characters, size_t length, bool inAttribute) { return m_out.PlainLatin1(characters, length, inAttribute); }
    [[gnu::always_inline]] size_t Plain(const char16_t* characters, size_t length, bool inAttribute)
    {
        size_t plain = LeadingPlainUnits(characters, length, inAttribute);
        m_out.Units(characters, plain);
        return plain;
    }
    void Text(const uint8_t* characters, size_t length) { m_out.Latin1(characters, length); }
    void Text(const char16_t* characters, size_t length) { m_out.Units(characters, length); }

    // A name's forms lie one after another: "<name", "</name>" and " name=\"".
    NameForm FormOf(const QualifiedName& name)
    {
        std::string bytes = Utf8FromWide(name.qualified);
        auto offset = static_cast<uint32_t>(m_names.size() - NamePadding);
        m_names.resize(offset);
        m_names.append("<").append(bytes).append("</").append(bytes).append("> ").append(bytes).append("=\"");
        m_names.resize(m_names.size() + NamePadding);
        return { offset, static_cast<uint32_t>(bytes.size()) };
    }
    void Name(NameForm name) { Put(name.offset + 1, name.length); }
    void StartTagName(NameForm name) { Put(name.offset, name.length + 1); }
    void EndTagName(NameForm name) { Put(name.offset + name.length + 1, name.length + 3); }
    void AttributeName(NameForm name) { Put(name.offset + 2 * name.length + 4, name.length + 3); }

    void EndOfRun() { }
    void Finish() { m_out.Finish(); }

private:
    static constexpr size_t NamePadding = 16;

    void Put(size_t offset, size_t length) { m_out.AsciiBeforePadding(m_names.data() + offset, length); }

    Utf8Output m_out;
    // The encoded names, one after another, and room to read a block beyond the last.
    std::string m_names = std::string(NamePadding, '\0');
};

// Walks the tree and writes it through either output, WideOutput or Utf8Sink: both take ASCII,
// markup, the runs of character data that need no escape and the characters beyond ASCII, and
// names in a form each keeps for the whole write.
template<typename Sink>
class XmlWriter {
public:
    explicit XmlWriter(Sink& out)
        : m_out(out)
    {
    }

    void WriteTopLevel(Node& node)
    {
        if (node.Kind() == DOCUMENT_NODE) {
            for (Node* child = node.FirstChildNode(); child; child = child->Next()) {
                WriteSubtree(*child);
                m_out.Ascii("\r\n", 2);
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

    // What the write keeps of a name it has met: its form for the output, and the state of
    // the bindings in which its prefix was last found bound to its namespace.
    struct NameEntry {
        const QualifiedName* name;
        typename Sink::NameForm form;
        uint64_t boundAt;
    };

    // An element being written: where its namespace bindings begin, its name, and the prefix
    // its name is written with when that is not its own.
    struct OpenElement {
        size_t bindingMark;
        NameEntry* name;
        std::optional<WideStringView> writtenPrefix;
    };

    // A document is made of few names over and over: each is looked up by its address in a
    // small open table.
    NameEntry& EntryOf(const QualifiedName& name)
    {
        for (size_t slot = Hash(&name) & m_nameMask;; slot = (slot + 1) & m_nameMask) {
            NameEntry* entry = m_nameSlots[slot];
            if (!entry)
                break;
            if (entry->name == &name)
                return *entry;
        }
        NameEntry& entry = m_names.emplace_back(NameEntry { &name, m_out.FormOf(name), 0 });
        if (2 * m_names.size() > m_nameSlots.size()) {
            m_nameSlots.assign(2 * m_nameSlots.size(), nullptr);
            m_nameMask = m_nameSlots.size() - 1;
            for (NameEntry& existing : m_names)
                Place(existing);
        } else {
            Place(entry);
        }
        return entry;
    }
    static size_t Hash(const QualifiedName* name) { return static_cast<size_t>((reinterpret_cast<uintptr_t>(name) >> 4) * 0x9E3779B97F4A7C15u >> 24); }
    void Place(NameEntry& entry)
    {
        size_t slot = Hash(entry.name) & m_nameMask;
        while (m_nameSlots[slot])
            slot = (slot + 1) & m_nameMask;
        m_nameSlots[slot] = &entry;
    }

    void PushBinding(WideStringView prefix, WideString uri)
    {
        m_bindings.push_back({ prefix, std::move(uri) });
        ++m_bindingsState;
    }
    void DropBindingsFrom(size_t mark)
    {
        if (mark < m_bindings.size()) {
            m_bindings.resize(mark);
            ++m_bindingsState;
        }
    }

    void WriteSubtree(Node& top)
    {
        Node* node = &top;
        for (;;) {
            if (node->Kind() == ELEMENT_NODE) {
                auto& element = static_cast<Element&>(*node);
                OpenElement open { m_bindings.size(), nullptr, std::nullopt };
                StartTag(element, open);
                if (Node* child = element.FirstChildNode()) {
                    m_out.Ascii('>');
                    m_openElements.push_back(open);
                    node = child;
                    continue;
                }
                m_out.Ascii("/>", 2);
                DropBindingsFrom(open.bindingMark);
            } else {
                WriteLeaf(*node);
            }
            // Up to the next node in document order, closing the elements left behind.
            while (node != &top && !node->Next()) {
                node = node->Parent();
                EndTag(m_openElements.back());
                DropBindingsFrom(m_openElements.back().bindingMark);
                m_openElements.pop_back();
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
        PushBinding(prefix, WideString(uri));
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

    // The prefix to write the name with when it is not its own; declares the name's prefix
    // when that is free on this element. A name found bound to its namespace is not looked up
    // again while the bindings stay as they were.
    std::optional<WideStringView> Require(NameEntry& entry, size_t mark)
    {
        if (entry.boundAt == m_bindingsState) [[likely]]
            return std::nullopt;
        return RequireAfterLookup(entry, mark);
    }
    [[gnu::noinline]] std::optional<WideStringView> RequireAfterLookup(NameEntry& entry, size_t mark)
    {
        WideStringView prefix = entry.name->prefix;
        WideStringView uri = entry.name->namespaceURI;
        if (SameText(prefix, XmlPrefix) || SameText(prefix, XmlnsPrefix))
            return std::nullopt;
        // The XML namespace has its prefix, which no declaration may bind elsewhere.
        if (SameText(uri, XmlNamespace))
            return XmlPrefix;
        auto bound = Lookup(prefix);
        if (bound && SameText(*bound, uri)) {
            entry.boundAt = m_bindingsState;
            return std::nullopt;
        }
        if (!DeclaredSince(mark, prefix)) {
            Declare(prefix, uri);
            return std::nullopt;
        }
        if (uri.empty())
            return std::nullopt;
        return SubstitutePrefix(mark, uri);
    }

    void WriteName(const NameEntry& entry, const std::optional<WideStringView>& writtenPrefix)
    {
        if (!writtenPrefix) {
            m_out.Name(entry.form);
            return;
        }
        m_out.Markup(*writtenPrefix);
        m_out.Ascii(':');
        m_out.Markup(entry.name->localName);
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
    void StartTag(Element& element, OpenElement& open)
    {
        size_t mark = open.bindingMark;
        int attributeCount = element.AttributeCount();
        bool namespacedAttributes = false;
        for (int i = 0; i < attributeCount; ++i) {
            const AttributeSlot& slot = element.SlotAt(i);
            if (slot.name->namespaceURI.empty())
                continue;
            if (SameText(slot.name->namespaceURI, XmlnsNamespace)) {
                WideStringView prefix = slot.name->prefix.empty() ? WideStringView() : WideStringView(slot.name->localName);
                PushBinding(prefix, slot.value.ToWide());
            } else {
                namespacedAttributes = true;
            }
        }
        m_declarations.clear();
        m_renamedAttributes.clear();
        const QualifiedName& name = *element.m_name;
        open.name = &EntryOf(name);
        if (!name.namespaceURI.empty() || name.prefix.empty())
            open.writtenPrefix = Require(*open.name, mark);
        for (int i = 0; namespacedAttributes && i < attributeCount; ++i) {
            const QualifiedName& attributeName = *element.SlotAt(i).name;
            if (attributeName.namespaceURI.empty() || SameText(attributeName.namespaceURI, XmlnsNamespace))
                continue;
            // An attribute without a prefix is in no namespace when read: one in a namespace
            // needs a prefix for it.
            if (attributeName.prefix.empty())
                m_renamedAttributes.push_back({ i, SameText(attributeName.namespaceURI, XmlNamespace) ? XmlPrefix : SubstitutePrefix(mark, attributeName.namespaceURI) });
            else if (auto prefix = Require(EntryOf(attributeName), mark))
                m_renamedAttributes.push_back({ i, *prefix });
        }
        if (open.writtenPrefix) {
            m_out.Ascii('<');
            WriteName(*open.name, open.writtenPrefix);
        } else {
            m_out.StartTagName(open.name->form);
        }
        for (size_t index : m_declarations) {
            const Binding& binding = m_bindings[index];
            if (binding.prefix.empty()) {
                m_out.Ascii(" xmlns", 6);
            } else {
                m_out.Ascii(" xmlns:", 7);
                m_out.Markup(binding.prefix);
            }
            m_out.Ascii("=\"", 2);
            Escaped<true>(WideStringView(binding.uri));
            m_out.Ascii('"');
        }
        const RenamedAttribute* renamed = m_renamedAttributes.data();
        const RenamedAttribute* renamedEnd = renamed + m_renamedAttributes.size();
        for (int i = 0; i < attributeCount; ++i) {
            const AttributeSlot& slot = element.SlotAt(i);
            if (renamed != renamedEnd && renamed->index == i) {
                m_out.Ascii(' ');
                WriteName(EntryOf(*slot.name), renamed->prefix);
                m_out.Ascii("=\"", 2);
                ++renamed;
            } else {
                m_out.AttributeName(EntryOf(*slot.name).form);
            }
            Escaped<true>(slot.value);
            m_out.Ascii('"');
        }
    }

    void EndTag(const OpenElement& open)
    {
        if (!open.writtenPrefix) {
            m_out.EndTagName(open.name->form);
            return;
        }
        m_out.Ascii("</", 2);
        WriteName(*open.name, open.writtenPrefix);
        m_out.Ascii('>');
    }

    // Character data: markup characters are escaped, the rest goes as it is, in runs, to the
    // output, which decides about the characters outside ASCII.
    // Most texts need no escape at all: those are copied where the text is written, and only
    // the rest goes on to the run that escapes.
    template<bool inAttribute>
    [[gnu::always_inline]] void Escaped(const CompactText& text)
    {
        size_t length = text.Length();
        if (text.Is8Bit()) [[likely]] {
            const uint8_t* characters = text.Characters8();
            size_t plain = m_out.Plain(characters, length, inAttribute);
            if (plain < length)
                EscapedRun<inAttribute>(characters + plain, length - plain);
        } else {
            EscapedRun<inAttribute>(text.Characters16(), length);
        }
        m_out.EndOfRun();
    }
    template<bool inAttribute>
    void Escaped(WideStringView text)
    {
        EscapedRun<inAttribute>(text.data(), text.size());
        m_out.EndOfRun();
    }

    template<bool inAttribute, typename Unit>
    [[gnu::noinline]] void EscapedRun(const Unit* characters, size_t length)
    {
        size_t i = 0;
        for (;;) {
            i += m_out.Plain(characters + i, length - i, inAttribute);
            if (i == length)
                return;
            if (characters[i] >= 0x80) {
                size_t end = i + 1;
                while (end < length && characters[end] >= 0x80)
                    ++end;
                m_out.Text(characters + i, end - i);
                i = end;
                continue;
            }
            switch (characters[i++]) {
            case '&': m_out.Ascii("&amp;", 5); break;
            case '<': m_out.Ascii("&lt;", 4); break;
            case '>': m_out.Ascii("&gt;", 4); break;
            case '"': m_out.Ascii("&quot;", 6); break;
            // A reader turns these into spaces in an attribute value unless they are references.
            case '\t': m_out.Ascii("&#9;", 4); break;
            case '\n': m_out.Ascii("&#10;", 5); break;
            case '\r': m_out.Ascii("&#13;", 5); break;
            default: break;
            }
        }
    }

    // A literal of the document type, between the quote it does not hold.
    void Quoted(WideStringView text)
    {
        bool hasDouble = text.find(u'"') != WideStringView::npos;
        if (hasDouble && text.find(u'\'') != WideStringView::npos)
            throw DOMException(Format(Messages::LiteralWithBothQuotes, WideString(text)));
        char quote = hasDouble ? '\'' : '"';
        m_out.Ascii(quote);
        m_out.Markup(text);
        m_out.Ascii(quote);
    }

    void ExternalId(WideStringView publicId, WideStringView systemId)
    {
        // After a public identifier the system literal is required, even when it was empty.
        if (!publicId.empty()) {
            m_out.Ascii(" PUBLIC ", 8);
            Quoted(publicId);
            m_out.Ascii(' ');
            Quoted(systemId);
        } else if (!systemId.empty()) {
            m_out.Ascii(" SYSTEM ", 8);
            Quoted(systemId);
        }
    }

    void WriteLeaf(Node& node)
    {
        switch (node.Kind()) {
        case TEXT_NODE:
            Escaped<false>(static_cast<TextNode&>(node).m_data);
            break;
        case CDATA_SECTION_NODE: {
            // "]]>" cannot stand inside a section: it is split across two.
            WideString data = static_cast<CDATASection&>(node).m_data.ToWide();
            size_t at = 0;
            while ((at = data.find(u"]]>", at)) != WideString::npos) {
                data.replace(at, 3, u"]]]]><![CDATA[>");
                at += 15;
            }
            m_out.Ascii("<![CDATA[", 9);
            m_out.Markup(data);
            m_out.Ascii("]]>", 3);
            break;
        }
        case COMMENT_NODE:
            m_out.Ascii("<!--", 4);
            m_out.Markup(static_cast<Comment&>(node).m_data);
            m_out.Ascii("-->", 3);
            break;
        case PROCESSING_INSTRUCTION_NODE: {
            auto& instruction = static_cast<ProcessingInstruction&>(node);
            m_out.Ascii("<?", 2);
            m_out.Name(EntryOf(*instruction.m_name).form);
            if (!instruction.m_data.IsEmpty()) {
                m_out.Ascii(' ');
                m_out.Markup(instruction.m_data);
            }
            m_out.Ascii("?>", 2);
            break;
        }
        case ENTITY_REFERENCE_NODE:
            m_out.Ascii('&');
            m_out.Name(EntryOf(*static_cast<EntityReference&>(node).m_name).form);
            m_out.Ascii(';');
            break;
        case ATTRIBUTE_NODE: {
            auto& attribute = static_cast<Attr&>(node);
            m_out.Name(EntryOf(*attribute.m_name).form);
            m_out.Ascii("=\"", 2);
            Escaped<true>(attribute.ValueText());
            m_out.Ascii('"');
            break;
        }
        case DOCUMENT_TYPE_NODE: {
            auto& doctype = static_cast<DocumentType&>(node);
            m_out.Ascii("<!DOCTYPE ", 10);
            m_out.Name(EntryOf(*doctype.m_name).form);
            ExternalId(doctype.m_publicId, doctype.m_systemId);
            if (!doctype.m_internalSubset.empty()) {
                m_out.Ascii(" [", 2);
                m_out.Markup(doctype.m_internalSubset);
                m_out.Ascii(']');
            }
            m_out.Ascii('>');
            break;
        }
        case ENTITY_NODE: {
            auto& entity = static_cast<Entity&>(node);
            m_out.Ascii("<!ENTITY ", 9);
            m_out.Name(EntryOf(*entity.m_name).form);
            if (entity.m_publicId.empty() && entity.m_systemId.empty()) {
                m_out.Ascii(" \"", 2);
                Escaped<true>(WideStringView(entity.m_value));
                m_out.Ascii('"');
            } else {
                ExternalId(entity.m_publicId, entity.m_systemId);
                if (!entity.m_notationName.empty()) {
                    m_out.Ascii(" NDATA ", 7);
                    m_out.Markup(entity.m_notationName);
                }
            }
            m_out.Ascii('>');
            break;
        }
        case NOTATION_NODE: {
            auto& notation = static_cast<Notation&>(node);
            m_out.Ascii("<!NOTATION ", 11);
            m_out.Name(EntryOf(*notation.m_name).form);
            if (!notation.m_publicId.empty() && notation.m_systemId.empty()) {
                m_out.Ascii(" PUBLIC ", 8);
                Quoted(notation.m_publicId);
            } else if (notation.m_publicId.empty() && notation.m_systemId.empty()) {
                // A notation needs an identifier to read back: its system literal was empty.
                m_out.Ascii(" SYSTEM \"\"", 10);
            } else {
                ExternalId(notation.m_publicId, notation.m_systemId);
            }
            m_out.Ascii('>');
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

    Sink& m_out;
    std::vector<OpenElement> m_openElements;
    std::vector<Binding> m_bindings;
    // Changes whenever a binding comes or goes, never to a value it had before.
    uint64_t m_bindingsState { 1 };
    std::vector<size_t> m_declarations;
    std::vector<RenamedAttribute> m_renamedAttributes;
    // The prefixes made up for names whose own prefix was taken, for the whole write.
    std::deque<WideString> m_generatedPrefixes;
    std::deque<NameEntry> m_names;
    std::vector<NameEntry*> m_nameSlots = std::vector<NameEntry*>(64, nullptr);
    size_t m_nameMask { 63 };
};

} // namespace

WideString SerializeToText(Node& node)
{
    WideString text;
    WideOutput out(text);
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
        encoder.End(probe);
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
    encoder->Begin(stream);
    if (encoder->IsUtf8()) {
        Utf8Sink out(stream);
        XmlWriter(out).WriteTopLevel(node);
        out.Finish();
        return;
    }
    WideString buffer;
    buffer.reserve(FlushThreshold + 1024);
    WideOutput out(buffer, *encoder, stream, WideString(encoding.empty() ? u"UTF-8" : encoding));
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
