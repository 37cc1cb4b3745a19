#include "xsdmill/translators/xmldata/XMLDataImporter.h"

#include "xsdmill/base/Locale.h"
#include "xsdmill/xml/NodeNames.h"
#include "xsdmill/xml/XMLDocument.h"
#include "xsdmill/xml/idom/Namespaces.h"

namespace xsdmill {

namespace {

constexpr WideStringView StringTypeName = u"string";
constexpr WideStringView IntegerTypeName = u"integer";
constexpr WideStringView DecimalTypeName = u"decimal";
constexpr WideStringView TypeSuffix = u"Type";
constexpr WideStringView Unbounded = u"unbounded";
constexpr WideStringView Optional = u"0";

bool IsElement(IXMLNode* node)
{
    return node->Kind() == TNodeKind::Element;
}

// Attributes that describe the document rather than its data: those whose prefix begins with
// "xml" (the "xml" prefix and prefixed namespace declarations) and the default namespace
// declaration, which has no prefix but may not be declared as an attribute all the same.
bool IsDeclaredAttribute(IXMLNode* attribute)
{
    if (attribute->NamePrefix().starts_with(u"xml"))
        return false;
    return attribute->QualifiedName() != u"xmlns" && attribute->NamespaceName() != XmlnsNamespaceURI;
}

} // namespace

void TXMLDataImporter::TranslateFile(const WideString& fileName, IXMLSchemaDef* schemaDefinition)
{
    TXMLSchemaTranslator::TranslateFile(fileName, schemaDefinition);
    m_sourceDocument = OpenXMLFile(fileName);
    Ref<IXMLNode> root = m_sourceDocument->RootElement();
    if (!root)
        return;
    WideString namespaceURI = root->NamespaceName();
    if (!namespaceURI.empty())
        schemaDefinition->AssignTargetNamespace(namespaceURI, root->NamePrefix());
    if (!HasStructure(root.get()))
        return;
    WideString name = root->LocalPart();
    schemaDefinition->ElementDefs()->AppendElementDef(name, MakeTypeName(name));
    m_complexTypes = schemaDefinition->ComplexTypeDefs();
    IndexExistingTypes();
    ImportComplexElement(root.get(), std::nullopt);
    Walk();
}

bool TXMLDataImporter::HasStructure(IXMLNode* node)
{
    if (node->AttributeList()->Count() > 0)
        return true;
    Ref<IXMLNodeList> children = node->ChildList();
    for (int i = 0, count = children->Count(); i < count; ++i) {
        if (IsElement(children->At(i).get()))
            return true;
    }
    return false;
}

WideString TXMLDataImporter::GuessSimpleType(IXMLNode* node)
{
    return GuessSimpleType(node->Value().AsText(), DecimalSeparator());
}

WideString TXMLDataImporter::GuessSimpleType(WideStringView text, char16_t decimalSeparator)
{
    if (text.empty())
        return WideString(StringTypeName);
    bool sawSeparator = false;
    for (char16_t c : text) {
        if (c == decimalSeparator)
            sawSeparator = true;
        else if (c < u'0' || c > u'9')
            return WideString(StringTypeName);
    }
    return WideString(sawSeparator ? DecimalTypeName : IntegerTypeName);
}

WideString TXMLDataImporter::MakeTypeName(const WideString& localName)
{
    if (localName.ends_with(TypeSuffix))
        return localName;
    return localName + WideString(TypeSuffix);
}

// The work below is what the importer's operations do by recursion, kept on an explicit stack
// of frames, one per element whose children are being walked, so that the depth of a document
// is bounded by memory rather than by the thread's stack.

WideString TXMLDataImporter::ImportComplexElement(IXMLNode* element, std::optional<PendingDeclaration> then)
{
    WideString typeName = MakeTypeName(element->LocalPart());
    if (TypeRecord* existing = FindType(typeName)) {
        MergeComplexType(*existing, element, std::move(then));
        return typeName;
    }
    if (element->HoldsOnlyText()) {
        TypeRecord& type = AddType(typeName, m_complexTypes->AppendDerivedComplexType(typeName, WideString(StringTypeName), dkSimpleExtension, cmNoContent));
        FillAttributes(type, element);
        if (then)
            Declare(*then);
    } else {
        TypeRecord& type = AddType(typeName, m_complexTypes->AppendComplexType(typeName, cmSequenceGroup));
        FillElements(type, element, std::move(then));
    }
    return typeName;
}

void TXMLDataImporter::FillElements(TypeRecord& type, IXMLNode* element, std::optional<PendingDeclaration> then)
{
    Frame& frame = m_frames.emplace_back();
    frame.merging = false;
    frame.type = &type;
    frame.element = element;
    frame.children = element->ChildList();
    frame.count = frame.children->Count();
    frame.then = std::move(then);
}

void TXMLDataImporter::FillAttributes(TypeRecord& type, IXMLNode* element)
{
    DeclareAttributes(type, element);
}

void TXMLDataImporter::MergeComplexType(TypeRecord& type, IXMLNode* element, std::optional<PendingDeclaration> then)
{
    Frame& frame = m_frames.emplace_back();
    frame.merging = true;
    frame.type = &type;
    frame.element = element;
    frame.children = element->ChildList();
    frame.then = std::move(then);
    if (element->HoldsOnlyText())
        return;
    frame.count = frame.children->Count();
    // How many children of each name are still ahead, so that "a later child of the same name"
    // is one lookup.
    for (int i = 0; i < frame.count; ++i)
        ++frame.ahead[frame.children->At(i)->QualifiedName()];
}

void TXMLDataImporter::Walk()
{
    while (!m_frames.empty()) {
        Frame& frame = m_frames.back();
        if (frame.next == frame.count) {
            FinishFrame(frame);
            continue;
        }
        Ref<IXMLNode> child = frame.children->At(frame.next++);
        if (frame.merging)
            VisitMergedChild(frame, child.get());
        else
            VisitFilledChild(frame, child.get());
    }
}

// A child of an element whose type was just made.
void TXMLDataImporter::VisitFilledChild(Frame& frame, IXMLNode* child)
{
    if (!IsElement(child))
        return;
    TypeRecord& type = *frame.type;
    WideString name = child->LocalPart();
    if (ChildRecord* found = FindChild(type, name)) {
        MakeUnbounded(*found);
        if (TypeRecord* complexType = ComplexTypeOf(*found))
            MergeComplexType(*complexType, child, std::nullopt);
        return;
    }
    DeclareChild(type, child, false);
}

// A child of an element whose type existed before.
void TXMLDataImporter::VisitMergedChild(Frame& frame, IXMLNode* child)
{
    bool laterOfName = --frame.ahead[child->QualifiedName()] > 0;
    if (!IsElement(child))
        return;
    TypeRecord& type = *frame.type;
    WideString name = child->LocalPart();
    ChildRecord* found = FindChild(type, name);
    if (!found) {
        DeclareChild(type, child, laterOfName);
        return;
    }
    if (laterOfName)
        MakeUnbounded(*found);
    if (TypeRecord* complexType = ComplexTypeOf(*found))
        MergeComplexType(*complexType, child, std::nullopt);
}

// Called with the frame on top of the stack, which it removes.
void TXMLDataImporter::FinishFrame(Frame& frame)
{
    TypeRecord& type = *frame.type;
    IXMLNode* element = frame.element.get();
    DeclareAttributes(type, element);
    if (frame.merging)
        MarkMissingChildrenOptional(type, element, frame.children.get());
    std::optional<PendingDeclaration> then = std::move(frame.then);
    m_frames.pop_back();
    if (then)
        Declare(*then);
}

// A declaration is optional once an element of the type lacks it. The children are matched as
// the child list finds them by name: in the element's namespace, by qualified or local name.
void TXMLDataImporter::MarkMissingChildrenOptional(TypeRecord& type, IXMLNode* element, IXMLNodeList* children)
{
    if (type.required.empty())
        return;
    std::unordered_set<WideString> present;
    WideString namespaceURI = element->NamespaceName();
    for (int i = 0, count = children->Count(); i < count; ++i) {
        Ref<IXMLNode> child = children->At(i);
        if (!SameNamespaceText(child->NamespaceName(), namespaceURI))
            continue;
        present.insert(child->QualifiedName());
        present.insert(child->LocalPart());
    }
    std::erase_if(type.required, [&](size_t index) {
        ChildRecord& declared = type.children[index];
        if (present.contains(declared.name))
            return false;
        declared.definition->SetMinOccurrence(Variant(Optional));
        return true;
    });
}

// Declares a child met for the first time among the children of an element of the type: with
// the guessed simple type at once, or with its complex type once that type is built.
void TXMLDataImporter::DeclareChild(TypeRecord& type, IXMLNode* child, bool laterOfName)
{
    PendingDeclaration declaration { &type, child->LocalPart(), {}, false, laterOfName };
    if (!HasStructure(child)) {
        declaration.typeName = GuessSimpleType(child);
        Declare(declaration);
        return;
    }
    declaration.typeName = MakeTypeName(declaration.name);
    declaration.complex = true;
    ImportComplexElement(child, std::move(declaration));
}

void TXMLDataImporter::Declare(const PendingDeclaration& declaration)
{
    TypeRecord& type = *declaration.type;
    // A child of the name of an element being built is merged into that element's type while
    // its own type is made, which may declare the name in this very type; it is then declared
    // already, and a second declaration of the name would make the content model ambiguous.
    ChildRecord* declared = FindChild(type, declaration.name);
    if (!declared) {
        ChildRecord record;
        record.definition = type.type->ElementDefItems()->AppendElementDef(declaration.name, declaration.typeName);
        record.name = declaration.name;
        record.complexType = declaration.complex ? FindType(declaration.typeName) : nullptr;
        type.childByName.emplace(declaration.name, type.children.size());
        type.required.push_back(type.children.size());
        type.children.push_back(std::move(record));
        declared = &type.children.back();
    }
    if (declaration.laterOfName)
        MakeUnbounded(*declared);
}

TXMLDataImporter::ChildRecord* TXMLDataImporter::FindChild(TypeRecord& type, const WideString& name)
{
    auto found = type.childByName.find(name);
    return found == type.childByName.end() ? nullptr : &type.children[found->second];
}

TXMLDataImporter::TypeRecord* TXMLDataImporter::ComplexTypeOf(ChildRecord& child)
{
    if (child.typeKnown)
        return child.complexType;
    child.typeKnown = true;
    Ref<IXMLComplexTypeDef> type = Query<IXMLComplexTypeDef>(child.definition->DataType());
    if (!type || !type->IsComplexDef())
        return nullptr;
    TypeRecord* record = FindType(type->ItemName());
    if (!record || record->type.get() != type.get()) {
        m_foreignTypes.push_back(RecordOf(type));
        record = m_foreignTypes.back().get();
    }
    child.complexType = record;
    return record;
}

void TXMLDataImporter::MakeUnbounded(ChildRecord& child)
{
    if (child.unbounded)
        return;
    child.definition->SetMaxOccurrence(Variant(Unbounded));
    child.unbounded = true;
}

void TXMLDataImporter::DeclareAttributes(TypeRecord& type, IXMLNode* element)
{
    Ref<IXMLNodeList> attributes = element->AttributeList();
    for (int i = 0, count = attributes->Count(); i < count; ++i) {
        Ref<IXMLNode> attribute = attributes->At(i);
        if (!IsDeclaredAttribute(attribute.get()))
            continue;
        WideString name = attribute->LocalPart();
        if (type.attributeNames.contains(name))
            continue;
        type.type->AttributeDefItems()->AppendAttributeDef(name, GuessSimpleType(attribute.get()));
        type.attributeNames.insert(std::move(name));
    }
}

TXMLDataImporter::TypeRecord* TXMLDataImporter::FindType(const WideString& typeName)
{
    auto found = m_types.find(typeName);
    return found == m_types.end() ? nullptr : found->second.get();
}

TXMLDataImporter::TypeRecord& TXMLDataImporter::AddType(const WideString& typeName, Ref<IXMLComplexTypeDef> type)
{
    auto& slot = m_types[typeName];
    slot = RecordOf(std::move(type));
    return *slot;
}

// A record of a type as the schema holds it: empty for a type just made, filled from the
// schema for one it had before.
std::unique_ptr<TXMLDataImporter::TypeRecord> TXMLDataImporter::RecordOf(Ref<IXMLComplexTypeDef> type)
{
    auto record = std::make_unique<TypeRecord>();
    record->type = std::move(type);
    Ref<IXMLElementDefs> elements = record->type->ElementDefItems();
    for (int i = 0, count = elements ? elements->ItemCount() : 0; i < count; ++i) {
        ChildRecord child;
        child.definition = elements->ElementDefAt(i);
        child.name = child.definition->ItemName();
        child.typeKnown = false;
        child.unbounded = child.definition->MaxOccurrence().AsText() == Unbounded;
        if (child.definition->MinOccurrence().AsText() != Optional)
            record->required.push_back(record->children.size());
        record->childByName.try_emplace(child.name, record->children.size());
        record->children.push_back(std::move(child));
    }
    Ref<IXMLAttributeDefs> attributes = record->type->AttributeDefItems();
    for (int i = 0, count = attributes->ItemCount(); i < count; ++i)
        record->attributeNames.insert(attributes->AttributeDefAt(i)->ItemName());
    return record;
}

// The schema is usually empty; a type it holds already is found and widened by name, as one
// made here would be.
void TXMLDataImporter::IndexExistingTypes()
{
    for (int i = 0, count = m_complexTypes->ItemCount(); i < count; ++i) {
        Ref<IXMLComplexTypeDef> type = m_complexTypes->ComplexTypeAt(i);
        WideString name = type->ItemName();
        if (!m_types.contains(name))
            m_types.emplace(std::move(name), RecordOf(std::move(type)));
    }
}

} // namespace xsdmill
