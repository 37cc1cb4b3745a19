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
//
// Node objects are caches of the document layer: once an element's subtree is merged into the
// schema, the element lets go of its lists and so of the node objects below it. What the walk
// keeps alive at any time is the child lists of the elements on the stack, not the document.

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
        element->RefreshFromDom();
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
    frame.names = m_childNames.size();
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
    frame.names = m_childNames.size();
    frame.then = std::move(then);
    if (element->HoldsOnlyText())
        return;
    frame.children = element->ChildList();
    frame.count = frame.children->Count();
    ReadChildNames(frame.children.get(), frame.count);
}

void TXMLDataImporter::Walk()
{
    while (!m_frames.empty()) {
        Frame& frame = m_frames.back();
        if (frame.next == frame.count) {
            FinishFrame(frame);
            continue;
        }
        int index = frame.next++;
        Ref<IXMLNode> child = frame.children->At(index);
        if (frame.merging)
            VisitMergedChild(frame, index, child.get());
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
    DeclareChild(type, child, std::move(name), false);
}

// A child of an element whose type existed before.
void TXMLDataImporter::VisitMergedChild(Frame& frame, int index, IXMLNode* child)
{
    const ChildName& names = m_childNames[frame.names + static_cast<size_t>(index)];
    if (!names.isElement)
        return;
    TypeRecord& type = *frame.type;
    bool laterOfName = names.laterOfName;
    ChildRecord* found = FindChild(type, names.LocalName());
    if (!found) {
        DeclareChild(type, child, WideString(names.LocalName()), laterOfName);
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
    Ref<IXMLNode> element = std::move(frame.element);
    DeclareAttributes(type, element.get());
    if (frame.merging)
        MarkMissingChildrenOptional(type, element.get(), frame);
    std::optional<PendingDeclaration> then = std::move(frame.then);
    m_childNames.resize(frame.names);
    m_frames.pop_back();
    element->RefreshFromDom();
    if (then)
        Declare(*then);
}

// Appends the names of the children to m_childNames and answers where they begin. Each name is
// asked of its node once; a node the parser made without prefix has its qualified name as
// local name, so only a prefixed name or a node that is no element is asked for both.
size_t TXMLDataImporter::ReadChildNames(IXMLNodeList* children, int count)
{
    size_t first = m_childNames.size();
    m_childNames.resize(first + static_cast<size_t>(count));
    ChildName* names = m_childNames.data() + first;
    for (int i = 0; i < count; ++i) {
        Ref<IXMLNode> child = children->At(i);
        ChildName& name = names[i];
        name.qualifiedName = child->QualifiedName();
        name.isElement = IsElement(child.get());
        if (!name.isElement || HasPrefix(name.qualifiedName)) {
            name.ownLocalName = child->LocalPart();
            name.hasOwnLocalName = true;
        }
    }
    // "A later child of the same qualified name": most elements have a few children, compared
    // with each other; many are counted in a table, so the test stays linear.
    constexpr int FewChildren = 16;
    if (count <= FewChildren) {
        for (int i = 0; i < count; ++i) {
            for (int j = i + 1; j < count; ++j) {
                if (names[j].qualifiedName == names[i].qualifiedName) {
                    names[i].laterOfName = true;
                    break;
                }
            }
        }
    } else {
        std::unordered_set<WideStringView> later;
        later.reserve(static_cast<size_t>(count));
        for (int i = count - 1; i >= 0; --i)
            names[i].laterOfName = !later.insert(names[i].qualifiedName).second;
    }
    return first;
}

// A declaration is optional once an element of the type lacks it. The children are matched as
// the child list finds them by name: in the element's namespace, by qualified or local name.
// Each declaration a child matches is marked with the number of this merge, so that the test
// of every declaration still required is one comparison.
void TXMLDataImporter::MarkMissingChildrenOptional(TypeRecord& type, IXMLNode* element, Frame& frame)
{
    if (type.required.empty())
        return;
    if (!frame.children) {
        // An element that holds only text: its children were not read for the walk.
        frame.children = element->ChildList();
        frame.count = frame.children->Count();
        ReadChildNames(frame.children.get(), frame.count);
    }
    uint64_t merge = ++m_merges;
    WideString namespaceURI = element->NamespaceName();
    for (int i = 0; i < frame.count; ++i) {
        Ref<IXMLNode> child = frame.children->At(i);
        if (!SameNamespaceText(child->NamespaceName(), namespaceURI))
            continue;
        const ChildName& names = m_childNames[frame.names + static_cast<size_t>(i)];
        if (ChildRecord* declared = FindChild(type, names.qualifiedName))
            declared->presentIn = merge;
        if (names.hasOwnLocalName) {
            if (ChildRecord* declared = FindChild(type, names.ownLocalName))
                declared->presentIn = merge;
        }
    }
    std::erase_if(type.required, [&](size_t index) {
        ChildRecord& declared = type.children[index];
        if (type.children[declared.firstOfName].presentIn == merge)
            return false;
        declared.definition->SetMinOccurrence(Variant(Optional));
        return true;
    });
}

// Declares a child met for the first time among the children of an element of the type: with
// the guessed simple type at once, or with its complex type once that type is built.
void TXMLDataImporter::DeclareChild(TypeRecord& type, IXMLNode* child, WideString name, bool laterOfName)
{
    PendingDeclaration declaration { &type, std::move(name), {}, false, laterOfName };
    if (!HasStructure(child)) {
        declaration.typeName = GuessSimpleType(child);
        Declare(declaration);
        child->RefreshFromDom();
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
        size_t index = type.children.size();
        ChildRecord record;
        record.definition = type.type->ElementDefItems()->AppendElementDef(declaration.name, declaration.typeName);
        record.name = declaration.name;
        record.complexType = declaration.complex ? FindType(declaration.typeName) : nullptr;
        record.firstOfName = index;
        type.childByName.emplace(declaration.name, index);
        type.required.push_back(index);
        type.children.push_back(std::move(record));
        declared = &type.children.back();
    }
    if (declaration.laterOfName)
        MakeUnbounded(*declared);
}

TXMLDataImporter::ChildRecord* TXMLDataImporter::FindChild(TypeRecord& type, WideStringView name)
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

// Attributes that describe the document rather than its data are left out: those whose prefix
// begins with "xml" (the "xml" prefix and prefixed namespace declarations) and the default
// namespace declaration, which has no prefix but may not be declared as an attribute all the
// same. As with elements, an attribute the parser made without prefix has its qualified name
// as local name and no prefix, so only a prefixed one is asked for them.
void TXMLDataImporter::DeclareAttributes(TypeRecord& type, IXMLNode* element)
{
    if (!BringsNewAttribute(type, element))
        return;
    Ref<IXMLNodeList> attributes = element->AttributeList();
    for (int i = 0, count = attributes->Count(); i < count; ++i) {
        Ref<IXMLNode> attribute = attributes->At(i);
        WideString name = attribute->QualifiedName();
        if (HasPrefix(name)) {
            if (attribute->NamePrefix().starts_with(u"xml"))
                continue;
            name = attribute->LocalPart();
        } else if (name == u"xmlns") {
            continue;
        }
        if (type.attributeNames.contains(name) || attribute->NamespaceName() == XmlnsNamespaceURI)
            continue;
        type.type->AttributeDefItems()->AppendAttributeDef(name, GuessSimpleType(attribute.get()));
        type.attributeNames.insert(std::move(name));
    }
}

// Most elements carry only attributes their type has declared already, under the very names
// it declared them by. That is asked of the DOM by name, without the node layer's attribute
// list, which makes a node object for every attribute (and the DOM an attribute node). When
// it cannot be told so cheaply, the answer is yes and the list decides.
bool TXMLDataImporter::BringsNewAttribute(TypeRecord& type, IXMLNode* element)
{
    auto domElement = Query<IDOMElement>(element->UnderlyingNode());
    Ref<IDOMNamedNodeMap> attributes = domElement ? domElement->Attributes() : nullptr;
    if (!attributes)
        return true;
    size_t count = static_cast<size_t>(attributes->Length());
    if (count == 0)
        return false;
    // Each declared name the element has is a distinct attribute that declares nothing new.
    size_t declared = type.attributeNames.size();
    if (count > declared || declared > 4 * count + 16)
        return true;
    size_t found = 0;
    for (const WideString& name : type.attributeNames) {
        if (domElement->HasAttribute(name) && ++found == count)
            return false;
    }
    return true;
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
        child.firstOfName = record->childByName.try_emplace(child.name, record->children.size()).first->second;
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
