#pragma once

// Infers a schema from one XML instance document: the root element is declared globally, every
// element name that carries attributes or child elements gets one named global complex type,
// and what is built is widened each time the same name is met again.

#include "xsdmill/schema/SchemaTranslator.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace xsdmill {

class TXMLDataImporter final : public TXMLSchemaTranslator {
public:
    TXMLDataImporter() = default;

    void TranslateFile(const WideString& fileName, IXMLSchemaDef* schemaDefinition) override;

    // The instance document of the last TranslateFile, kept until the importer goes.
    IXMLDocument* SourceDocument() const { return m_sourceDocument.get(); }

    // The node has an attribute (namespace declarations count) or a child element.
    static bool HasStructure(IXMLNode* node);
    // "string", "integer" or "decimal" from the node's text, with the user's decimal separator.
    static WideString GuessSimpleType(IXMLNode* node);
    static WideString GuessSimpleType(WideStringView text, char16_t decimalSeparator);
    // The local name with the suffix "Type", unless it ends with it already.
    static WideString MakeTypeName(const WideString& localName);

private:
    struct TypeRecord;

    // Names looked up by a view of the text, so that a name read from a node is hashed where
    // it lies.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(WideStringView name) const { return std::hash<WideStringView>()(name); }
    };
    using NameIndex = std::unordered_map<WideString, size_t, NameHash, std::equal_to<>>;
    using NameSet = std::unordered_set<WideString, NameHash, std::equal_to<>>;

    // A child declaration of a complex type, as far as the widening needs it.
    struct ChildRecord {
        Ref<IXMLElementDef> definition;
        WideString name;
        // The complex type the declaration refers to; null for a simple type.
        TypeRecord* complexType { nullptr };
        // The first declaration of this name in the type (itself, unless the schema had two).
        size_t firstOfName { 0 };
        // The merge that last found a child of this name in its element (see MarkMissingChildrenOptional).
        uint64_t presentIn { 0 };
        // False for a declaration the schema had before; its type is looked up on demand.
        bool typeKnown { true };
        bool unbounded { false };
    };

    // A complex type with an index of its child declarations and attributes by name, so that
    // each lookup costs the same however many the type holds.
    struct TypeRecord {
        Ref<IXMLComplexTypeDef> type;
        // In declaration order; a deque, because merging a type may append to it while an
        // outer merge of the same type holds a record.
        std::deque<ChildRecord> children;
        NameIndex childByName;
        // The declarations not yet optional, in declaration order. A merge looks at these
        // only, and each declaration leaves the list once, so widening stays linear however
        // many elements of the type lack however many of its children.
        std::vector<size_t> required;
        NameSet attributeNames;
    };

    // A declaration of a child whose complex type is still being built, made once it is.
    struct PendingDeclaration {
        TypeRecord* type;
        WideString name;
        WideString typeName;
        bool complex;
        // A later sibling has the same name.
        bool laterOfName;
    };

    // The names of one child of an element being merged, each asked of the node once.
    struct ChildName {
        WideString qualifiedName;
        // Asked of the node when it may differ from the qualified name; empty otherwise.
        WideString ownLocalName;
        bool hasOwnLocalName { false };
        bool isElement { false };
        // A later child of the element has the same qualified name.
        bool laterOfName { false };

        WideStringView LocalName() const { return hasOwnLocalName ? ownLocalName : qualifiedName; }
    };

    // An element whose children are being walked, into a type just made or merged into one
    // that existed.
    struct Frame {
        bool merging { false };
        TypeRecord* type { nullptr };
        Ref<IXMLNode> element;
        // Null for a merged element that holds only text, whose children are not walked.
        Ref<IXMLNodeList> children;
        int next { 0 };
        int count { 0 };
        // When merging: where the names of the element's children begin in m_childNames.
        size_t names { 0 };
        std::optional<PendingDeclaration> then;
    };

    WideString ImportComplexElement(IXMLNode* element, std::optional<PendingDeclaration> then);
    void FillElements(TypeRecord& type, IXMLNode* element, std::optional<PendingDeclaration> then);
    void FillAttributes(TypeRecord& type, IXMLNode* element);
    void MergeComplexType(TypeRecord& type, IXMLNode* element, std::optional<PendingDeclaration> then);

    void Walk();
    void VisitFilledChild(Frame& frame, IXMLNode* child);
    void VisitMergedChild(Frame& frame, int index, IXMLNode* child);
    void FinishFrame(Frame& frame);
    size_t ReadChildNames(IXMLNodeList* children, int count);
    void MarkMissingChildrenOptional(TypeRecord& type, IXMLNode* element, Frame& frame);
    void DeclareChild(TypeRecord& type, IXMLNode* child, WideString name, bool laterOfName);
    void Declare(const PendingDeclaration& declaration);
    ChildRecord* FindChild(TypeRecord& type, WideStringView name);
    TypeRecord* ComplexTypeOf(ChildRecord& child);
    void MakeUnbounded(ChildRecord& child);
    void DeclareAttributes(TypeRecord& type, IXMLNode* element);
    // Whether the element may have an attribute its type has not declared.
    bool BringsNewAttribute(TypeRecord& type, IXMLNode* element);

    TypeRecord* FindType(const WideString& typeName);
    TypeRecord& AddType(const WideString& typeName, Ref<IXMLComplexTypeDef> type);
    std::unique_ptr<TypeRecord> RecordOf(Ref<IXMLComplexTypeDef> type);
    void IndexExistingTypes();

    Ref<IXMLDocument> m_sourceDocument;
    Ref<IXMLComplexTypeDefs> m_complexTypes;
    std::unordered_map<WideString, std::unique_ptr<TypeRecord>> m_types;
    // Types reached through declarations the schema had before that are not among its own.
    std::vector<std::unique_ptr<TypeRecord>> m_foreignTypes;
    std::vector<Frame> m_frames;
    // The names of the children of every element being merged, a stack in step with the
    // frames: a frame's names go when the frame does.
    std::vector<ChildName> m_childNames;
    uint64_t m_merges { 0 };
};

} // namespace xsdmill
