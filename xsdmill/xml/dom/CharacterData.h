/*
 * Gives the text-bearing nodes one string each, which node value, Text and Data all read and which
 * their setters replace through SetData. CharacterData adds the editing by offset and count for
 * text, CDATA sections and comments. Processing instructions repeat the plain reading and writing
 * on their own, since they derive from the named nodes instead.
 */
#pragma once

// The nodes that hold text: text, CDATA sections and comments, and processing instructions.

#include "xsdmill/xml/dom/Node.h"

namespace xsdmill::dom {

// The constructor is protected: only the derived classes make nodes, and each passes the node kind
// it stands for.
class CharacterData : public Node, public virtual IDOMCharacterData {
public:
    WideString NodeValue() override { return m_data.ToWide(); }
    bool NodeValueEquals(WideStringView text, bool ignoringAsciiCase) override { return m_data.Equals(text, ignoringAsciiCase); }
    void SetNodeValue(const WideString& value) override { SetData(value); }
    WideString Text() override { return m_data.ToWide(); }
    void SetText(const WideString& text) override { SetData(text); }

    WideString Data() final { return m_data.ToWide(); }
    void SetData(const WideString& data) final;
    // Counts the units of the stored text, the same measure that offsets and counts are checked
    // against.
    int Length() final { return static_cast<int>(m_data.Length()); }
    WideString SubstringData(int offset, int count) final;
    void AppendData(const WideString& data) final;
    void InsertData(int offset, const WideString& data) final;
    void DeleteData(int offset, int count) final;
    void ReplaceData(int offset, int count, const WideString& data) final;

    // Memory for this may come from the owner document's arena, so changes and the final release
    // have to name that arena.
    CompactText m_data;

protected:
    CharacterData(Document* document, DOMNodeType kind, CompactText data)
        : Node(document, kind)
        , m_data(std::move(data))
    {
    }
    ~CharacterData() override;

    // Throws a DOMException when `offset` lies outside the text or a number is negative; a
    // range running past the end is clipped by the caller.
    static void CheckRange(int offset, int count, size_t length);
};

// The kind is a parameter so that CDATASection can reuse this class and still report its own kind.
class TextNode : public CharacterData, public virtual IDOMText {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    TextNode(Document* document, CompactText data, DOMNodeType kind = TEXT_NODE)
        : CharacterData(document, kind, std::move(data))
    {
    }
    static TextNode* Make(Document& document, CompactText data);
    WideString NodeName() override { return u"#text"; }
    Ref<IDOMText> SplitText(int offset) final;
    Node* CloneShallowInto(Document& target) override;
};

// Being a TextNode, a CDATA section also answers to IDOMText and inherits SplitText. It overrides
// the clone, as the inherited one is written for its base class.
class CDATASection final : public TextNode, public virtual IDOMCDATASection {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    CDATASection(Document* document, CompactText data)
        : TextNode(document, std::move(data), CDATA_SECTION_NODE)
    {
    }
    static CDATASection* Make(Document& document, CompactText data);
    WideString NodeName() override { return u"#cdata-section"; }
    Node* CloneShallowInto(Document& target) override;
};

class Comment final : public CharacterData, public virtual IDOMComment {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    Comment(Document* document, CompactText data)
        : CharacterData(document, COMMENT_NODE, std::move(data))
    {
    }
    static Comment* Make(Document& document, CompactText data);
    WideString NodeName() override { return u"#comment"; }
    Node* CloneShallowInto(Document& target) override;
};

// The target is kept as the node's qualified name, so it has no field of its own.
class ProcessingInstruction final : public Named<Node>, public virtual IDOMProcessingInstruction {
public:
    XSDMILL_NODE_ALLOCATION_SIZE
    ProcessingInstruction(Document* document, const QualifiedName* target, CompactText data)
        : Named<Node>(document, PROCESSING_INSTRUCTION_NODE, target)
        , m_data(std::move(data))
    {
    }
    static ProcessingInstruction* Make(Document& document, const QualifiedName* target, CompactText data);
    ~ProcessingInstruction() override;
    WideString NodeValue() override { return m_data.ToWide(); }
    bool NodeValueEquals(WideStringView text, bool ignoringAsciiCase) override { return m_data.Equals(text, ignoringAsciiCase); }
    void SetNodeValue(const WideString& value) override { SetData(value); }
    // The whole target serves as the local name; it is not split at a colon.
    WideString LocalName() override { return m_name->qualified; }
    WideStringView LocalNameView() override { return m_name->qualified; }
    WideString Text() override { return m_data.ToWide(); }
    void SetText(const WideString& text) override { SetData(text); }
    WideString Target() final { return m_name->qualified; }
    WideString Data() final { return m_data.ToWide(); }
    void SetData(const WideString& data) final;
    Node* CloneShallowInto(Document& target) override;

    // Held apart from CharacterData's field of the same name, so this class needs its own SetData
    // and destructor.
    CompactText m_data;
};

} // namespace xsdmill::dom
