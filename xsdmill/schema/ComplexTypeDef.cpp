// Complex types, their content holders and derivation wrappers, and the flattening of their
// content into plain lists of element and attribute definitions.

#include "xsdmill/schema/ComplexTypeDef.h"

#include "xsdmill/schema/FlatLists.h"
#include "xsdmill/schema/SchemaCollections.h"
#include "xsdmill/schema/SchemaMessages.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/schema/XMLSchemaDef.h"
#include "xsdmill/xml/XMLNodeList.h"

#include <algorithm>
#include <vector>

namespace xsdmill {

namespace {

// Reads and edits complex types through a content holder, which is either the extension or
// restriction element of a derived type or a view hosted on the type element itself. The type
// finds its holder and derivation kind at the first request and forwards most content questions to
// it; the holder in turn works out its content model once, from a compositor child, a group
// reference or neither. Both keep what they found until their child list is dropped or a setter
// replaces it. The flat lists come from a recursive walk over the holder's children that follows
// group references.
constexpr const char16_t* CompositorTags[] = { u"all", u"choice", u"sequence" };

// Serves in two roles: as the node of an extension or restriction element, or as a view with the
// complexType node as its host. In the second role the children belong to the host, which is why
// ownership tests have to look at HostNode first.
class TXMLComplexContent final : public TXMLSchemaNode, public virtual IXMLComplexContent {
public:
    using TXMLSchemaNode::TXMLSchemaNode;

    void AfterCreate() override
    {
        static constexpr ClassChildClass Children[] = {
            { u"group", &TXMLElementGroupClass },
            { u"all", &TXMLElementCompositorClass },
            { u"choice", &TXMLElementCompositorClass },
            { u"sequence", &TXMLElementCompositorClass },
            { u"attribute", &TXMLAttributeDefClass },
            { u"attributeGroup", &TXMLAttributeGroupClass },
        };
        UseChildClasses(Children);
        m_attributeDefItems = Query<IXMLAttributeDefs>(CreateHostedCollection(&TXMLAttributeDefsClass, InterfaceIdOf<IXMLAttributeDecl>(), u"attribute", {}));
        m_attributeGroupItems = Query<IXMLAttributeGroups>(CreateHostedCollection(&TXMLAttributeGroupsClass, InterfaceIdOf<IXMLAttrGroup>(), u"attributeGroup", {}));
        TXMLSchemaNode::AfterCreate();
    }

    Ref<IXMLAttributeDefs> AttributeDefItems() override { return m_attributeDefItems; }
    Ref<IXMLAttributeGroups> AttributeGroupItems() override { return m_attributeGroupItems; }

    Ref<IXMLElementCompositor> ModelCompositor() override
    {
        // Every content accessor goes through this step, so the order in which callers ask does
        // not matter. The result can be null, for instance when the referenced group has no
        // compositor, and the collection accessors below then answer null too.
        DetermineContentModel();
        return m_ownCompositor ? m_ownCompositor : m_groupCompositor.get();
    }
    Ref<IXMLElementCompositors> CompositorItems() override
    {
        auto compositor = ModelCompositor();
        return compositor ? compositor->CompositorItems() : nullptr;
    }
    TContentModelKind ContentModel() override
    {
        DetermineContentModel();
        return m_contentModel;
    }
    Ref<IXMLElementDefs> ElementDefItems() override
    {
        auto compositor = ModelCompositor();
        return compositor ? compositor->ElementDefItems() : nullptr;
    }
    Ref<IXMLElementGroups> ElementGroupItems() override
    {
        auto compositor = ModelCompositor();
        return compositor ? compositor->ElementGroupItems() : nullptr;
    }
    Ref<IXMLElementGroup> GroupRef() override { return m_groupRef; }

    void SetContentModel(TContentModelKind contentModel) override
    {
        // Asking for the current model also runs DetermineContentModel, so the members tested
        // below are filled. Setting the model already in force changes nothing, and existing
        // elements stay.
        if (ContentModel() == contentModel)
            return;
        // There is no compositor element to write for a group reference; GroupRef is set by
        // adding the group.
        if (contentModel == cmGroupRef)
            FailValidation(SchemaMessages::SetGroupRefProperty);
        // Only a real child is detached. A hosted compositor or the parentless placeholder is in
        // no child list and is merely let go.
        if (m_ownCompositor && IsOwnChild(m_ownCompositor))
            ChildList()->Detach(m_ownCompositor);
        // A group reference goes with the content model it made; the group it names belongs
        // to the schema and stays as it is.
        if (m_groupRef && IsOwnChild(m_groupRef))
            ChildList()->Detach(m_groupRef);
        m_groupRef = nullptr;
        m_ownCompositor = nullptr;
        m_groupCompositor.Clear();
        // The enum value is the index into CompositorTags: 2 writes a sequence element. The first
        // three values of TContentModelKind must therefore keep the order all, choice, sequence;
        // group reference and no content never get here.
        if (contentModel != cmNoContent)
            m_ownCompositor = Query<IXMLElementCompositor>(AppendElementNS(CompositorTags[contentModel], NamespaceName(), false, -1));
        m_contentModel = contentModel;
    }

    // The compositor and group reference found are children of the list being dropped (the
    // host's, for a holder that views the type element); held on, they would hold the type
    // and so this holder.
    void ReplaceChildList(Ref<TXMLNodeList> list) override
    {
        // Tested before the list is moved from. A replacement that is not null leaves the found
        // content model in place.
        if (!list)
            ForgetContentModel();
        TXMLSchemaNode::ReplaceChildList(std::move(list));
    }

private:
    // Clearing m_determined together with the links makes the next request search the children
    // again.
    void ForgetContentModel()
    {
        m_ownCompositor = nullptr;
        m_groupCompositor.Clear();
        m_groupRef = nullptr;
        m_contentModel = cmNoContent;
        m_determined = false;
    }

    // The node objects tell, as a DOM need not answer the same object for the same node.
    bool IsOwnChild(IXMLNode* node)
    {
        // True for a node object that stands in the child list this holder works on. For a view
        // that list is the host's, so the parent to compare with is the host. A compositor with a
        // host of its own is a view, not a child, and is turned down.
        auto* object = CachedDynamicCast<TXMLNode>(node);
        TXMLNode* owner = HostNode() ? HostNode() : this;
        return object && !object->HostNode() && object->ParentObject() == owner;
    }

    void DetermineContentModel()
    {
        if (m_determined)
            return;
        // Set ahead of the search and left set whatever it finds, so a type without content is not
        // searched again at each request.
        m_determined = true;
        if (InSchema1999()) {
            // The 1999 format writes the elements directly inside the type.
            NodeCreation creation;
            // The compositor is a view of this holder, so elements written directly in the type
            // are reached through the same interface as those inside a sequence element. The model
            // is reported as a sequence even if the type is empty.
            creation.host = this;
            m_ownCompositor = Query<IXMLElementCompositor>(CreateNodeObject(&TXMLElementCompositorClass, creation));
            m_contentModel = cmSequenceGroup;
            return;
        }
        auto children = ChildList();
        // A compositor wins over a group reference: with both among the children, the group is not
        // recorded and GroupRef stays null.
        if (auto compositor = FindByInterface<IXMLElementCompositor>(children)) {
            m_ownCompositor = compositor;
            // The cast needs TCompositorKind and TContentModelKind to give all, choice and
            // sequence the same values. CompositorTags depends on the same order when the model is
            // written.
            m_contentModel = static_cast<TContentModelKind>(compositor->CompositorKind());
            return;
        }
        if (auto group = FindByInterface<IXMLElementGroup>(children)) {
            m_groupRef = group;
            // The compositor belongs to the referenced group, so it is kept apart from
            // m_ownCompositor, and SetContentModel clears this link without detaching anything.
            m_groupCompositor.Reset(group->ModelCompositor().get(), this);
            m_contentModel = cmGroupRef;
            return;
        }
        // Without content model the collections read the children but refuse new items: the
        // placeholder has no parent.
        NodeCreation creation;
        creation.domNode = DOMNode();
        creation.document = DocumentObject();
        m_ownCompositor = Query<IXMLElementCompositor>(CreateNodeObject(&TXMLElementCompositorClass, creation));
        m_contentModel = cmNoContent;
    }

    Ref<IXMLAttributeDefs> m_attributeDefItems;
    Ref<IXMLAttributeGroups> m_attributeGroupItems;
    // Holds a compositor child, a hosted view or the placeholder; IsOwnChild tells the child from
    // the other two.
    Ref<IXMLElementCompositor> m_ownCompositor;
    ResolvedLink<IXMLElementCompositor> m_groupCompositor;
    Ref<IXMLElementGroup> m_groupRef;
    TContentModelKind m_contentModel { cmNoContent };
    // Needed beside m_contentModel because cmNoContent is both the starting value and a valid
    // result of the search.
    bool m_determined { false };
};

// Stands for both complexContent and simpleContent. Its restriction and extension children get the
// content holder class, which is what lets the type use them directly as its holder.
class TXMLBaseTypeIndicator final : public TXMLSchemaNode, public virtual IXMLDerivationNode {
public:
    using TXMLSchemaNode::TXMLSchemaNode;

    void AfterCreate() override
    {
        static constexpr ClassChildClass Children[] = {
            { u"restriction", &TXMLComplexContentClass },
            { u"extension", &TXMLComplexContentClass },
        };
        UseChildClasses(Children);
        TXMLSchemaNode::AfterCreate();
    }

    // Only complexContent carries the flag. On simpleContent reading gives a null value and
    // writing is ignored without an error.
    Variant MixedFlag() override { return IsComplexContent() ? AttributeValue(u"mixed") : Variant(); }
    void SetMixedFlag(const Variant& mixed) override
    {
        if (IsComplexContent())
            SetAttributeValue(u"mixed", mixed);
    }

private:
    bool IsComplexContent() { return LocalPart() == u"complexContent"; }
};

struct DerivationShape {
    const char16_t* wrapper;
    const char16_t* method;
};

// Gives the two nested elements to write for a derivation: dkSimpleRestriction becomes
// simpleContent with a restriction inside. For dkNone both names are null, so SetDerivation
// handles that case before it calls this.
DerivationShape ShapeOf(TDerivationKind derivation)
{
    switch (derivation) {
    case dkComplexExtension:
        return { u"complexContent", u"extension" };
    case dkComplexRestriction:
        return { u"complexContent", u"restriction" };
    case dkSimpleExtension:
        return { u"simpleContent", u"extension" };
    case dkSimpleRestriction:
        return { u"simpleContent", u"restriction" };
    case dkNone:
        break;
    }
    return { nullptr, nullptr };
}

// The groups being walked, by their element, so that a group met again inside itself stops
// the walk instead of sending it round for ever.
class GroupPath {
public:
    // Compares element addresses, not node objects or names. Only groups still open on the current
    // branch are in the path, so one group used twice side by side is allowed.
    bool Contains(IXMLNode* group) const { return std::find(m_elements.begin(), m_elements.end(), group->UnderlyingNode().get()) != m_elements.end(); }
    void Push(IXMLNode* group) { m_elements.push_back(group->UnderlyingNode().get()); }
    void Pop() { m_elements.pop_back(); }

private:
    std::vector<IDOMNode*> m_elements;
};

// Adds elements in document order, going into compositors and through group references. A sequence
// of a, a reference to a group with b and c, and a choice with d gives a, b, c, d. The base type's
// elements are not added, as the walk stays below the given children.
void CollectElements(IXMLNodeList* children, IXMLElementDefList& list, GroupPath& path, IXMLSchemaItem& type)
{
    int count = children->Count();
    for (int i = 0; i < count; ++i) {
        auto child = children->At(i);
        if (auto element = Query<IXMLElementDef>(child)) {
            list.Add(element);
        } else if (auto group = Query<IXMLElementGroup>(child)) {
            auto target = group->RefTarget();
            // An element group that does not resolve stops the walk with the name of the type,
            // unlike an attribute group, which is passed over.
            if (!target)
                FailParse(SchemaMessages::InvalidGroupDeclaration, type.ItemName());
            if (path.Contains(target))
                FailParse(SchemaMessages::GroupRefersToItself, target->ItemName());
            // Push and Pop must enclose the recursion exactly; a group left in the path would make
            // a later, legitimate use of it look circular.
            path.Push(target);
            CollectElements(target->ChildList(), list, path, type);
            path.Pop();
        } else {
            // Whatever is neither element nor group is simply entered, which is how nested
            // compositors of any depth are flattened.
            CollectElements(child->ChildList(), list, path, type);
        }
    }
}

// Other children, such as compositors, are not entered: attributes count only directly below the
// holder or below a referenced attribute group.
void CollectAttributes(IXMLNodeList* children, IXMLAttributeDefList& list, GroupPath& path)
{
    int count = children->Count();
    for (int i = 0; i < count; ++i) {
        auto child = children->At(i);
        if (auto attribute = Query<IXMLAttributeDecl>(child)) {
            list.Add(attribute);
        } else if (auto group = Query<IXMLAttrGroup>(child)) {
            // A reference that does not resolve contributes nothing.
            auto target = group->RefTarget();
            if (!target)
                continue;
            if (path.Contains(target))
                FailParse(SchemaMessages::AttributeGroupRefersToItself, target->ItemName());
            path.Push(target);
            CollectAttributes(target->ChildList(), list, path);
            path.Pop();
        }
    }
}

} // namespace

// TXMLComplexContent and TXMLBaseTypeIndicator are local to this file, so code elsewhere can
// create them only through these class records.
const NodeClass TXMLComplexTypeDefClass { "TXMLComplexTypeDef", &TXMLTypeDefClass, &NodeClass::Construct<TXMLComplexTypeDef> };
const NodeClass TXMLComplexContentClass { "TXMLComplexContent", &TXMLSchemaNodeClass, &NodeClass::Construct<TXMLComplexContent> };
const NodeClass TXMLBaseTypeIndicatorClass { "TXMLBaseTypeIndicator", &TXMLSchemaNodeClass, &NodeClass::Construct<TXMLBaseTypeIndicator> };

void TXMLComplexTypeDef::AfterCreate()
{
    // What a type definition and a schema item register follows the type's own children.
    static constexpr ClassChildClass Children[] = {
        { u"group", &TXMLElementGroupClass },
        { u"all", &TXMLElementCompositorClass },
        { u"choice", &TXMLElementCompositorClass },
        { u"sequence", &TXMLElementCompositorClass },
        { u"attribute", &TXMLAttributeDefClass },
        { u"attributeGroup", &TXMLAttributeGroupClass },
        { u"complexContent", &TXMLBaseTypeIndicatorClass },
        { u"simpleContent", &TXMLBaseTypeIndicatorClass },
        { u"annotation", &TXMLAnnotationClass },
    };
    // The 1999 format writes the elements directly inside the type.
    static constexpr ClassChildClass Children1999[] = {
        { u"group", &TXMLElementGroupClass },
        { u"all", &TXMLElementCompositorClass },
        { u"choice", &TXMLElementCompositorClass },
        { u"sequence", &TXMLElementCompositorClass },
        { u"attribute", &TXMLAttributeDefClass },
        { u"attributeGroup", &TXMLAttributeGroupClass },
        { u"element", &TXMLElementDefClass },
        { u"annotation", &TXMLAnnotationClass },
    };
    // The tables differ in more than the element entry: the 1999 one has no complexContent or
    // simpleContent, as derivation is given by attributes there.
    if (InSchema1999())
        UseChildClasses(Children1999);
    else
        UseChildClasses(Children);
    TXMLTypeDef::AfterCreate();
}

Ref<IXMLComplexContent> TXMLComplexTypeDef::NewHostedContentHolder()
{
    // Sets only the host, which makes the holder a view. Its underlying node is then the type's
    // own element, and SetDerivation relies on that to recognise it.
    NodeCreation creation;
    creation.host = this;
    return Query<IXMLComplexContent>(CreateNodeObject(&TXMLComplexContentClass, creation));
}

void TXMLComplexTypeDef::ResolveContentHolder()
{
    // The holder doubles as the mark that the search is done. It is set only on success, so a type
    // with an invalid derivation fails again at the next request.
    if (m_contentHolder)
        return;
    if (InSchema1999()) {
        m_contentHolder = NewHostedContentHolder();
        // In the 1999 format the kind follows from attributes: no base gives dkNone, a base with
        // derivedBy="extension" gives an extension, and a base with any other derivedBy, or none,
        // a restriction.
        if (!AttributeExists(u"base"))
            m_derivation = dkNone;
        else if (AttributeValue(u"derivedBy") == Variant(u"extension"))
            m_derivation = dkComplexExtension;
        else
            m_derivation = dkComplexRestriction;
        return;
    }
    struct Wrapper {
        const char16_t* name;
        TDerivationKind extension;
        TDerivationKind restriction;
    };
    static constexpr Wrapper Wrappers[] = {
        { u"complexContent", dkComplexExtension, dkComplexRestriction },
        { u"simpleContent", dkSimpleExtension, dkSimpleRestriction },
    };
    WideString namespaceURI = NamespaceName();
    // The first wrapper present decides, complexContent before simpleContent, and inside it
    // extension before restriction. Names are matched within the type's own namespace, so a
    // foreign element of the same name is not taken.
    for (auto& wrapper : Wrappers) {
        if (!ChildElementExistsNS(wrapper.name, namespaceURI))
            continue;
        auto wrapperNode = Query<IXMLNodeInternals>(ChildList()->FindByName(wrapper.name, namespaceURI));
        Ref<IXMLNode> method;
        TDerivationKind derivation = dkNone;
        if (wrapperNode && wrapperNode->ChildElementExistsNS(u"extension", namespaceURI)) {
            method = wrapperNode->ChildList()->FindByName(u"extension", namespaceURI);
            derivation = wrapper.extension;
        } else if (wrapperNode && wrapperNode->ChildElementExistsNS(u"restriction", namespaceURI)) {
            method = wrapperNode->ChildList()->FindByName(u"restriction", namespaceURI);
            derivation = wrapper.restriction;
        }
        auto holder = Query<IXMLComplexContent>(method);
        // A wrapper without extension or restriction inside ends here as a parse failure and is
        // not treated as an underived type.
        if (!holder)
            FailParse(SchemaMessages::InvalidDerivation, ItemName());
        m_contentHolder = holder;
        m_derivation = derivation;
        return;
    }
    m_contentHolder = NewHostedContentHolder();
    m_derivation = dkNone;
}

void TXMLComplexTypeDef::ReplaceChildList(Ref<TXMLNodeList> list)
{
    if (!list) {
        m_contentHolder = nullptr;
        m_derivation = dkNone;
        m_flatAttributeDefs = nullptr;
        m_flatElementDefs = nullptr;
    }
    TXMLTypeDef::ReplaceChildList(std::move(list));
}

Ref<IXMLComplexContent> TXMLComplexTypeDef::ContentHolder()
{
    ResolveContentHolder();
    return m_contentHolder;
}

TDerivationKind TXMLComplexTypeDef::Derivation()
{
    ResolveContentHolder();
    return m_derivation;
}

bool TXMLComplexTypeDef::IsAbstractType()
{
    if (!AttributeExists(u"abstract"))
        return false;
    // Only the exact texts "true" and "1" count; a missing attribute or other text means not
    // abstract.
    WideString text = AttributeText(u"abstract");
    return text == u"true" || text == u"1";
}

void TXMLComplexTypeDef::SetAbstractType(bool isAbstract)
{
    SetAttributeValue(u"abstract", isAbstract);
}

// These accessors go through ContentHolder(), so the first one called resolves the holder and may
// fail on an invalid derivation. DerivationNode is the exception: it only searches the children
// and gives null when there is no wrapper.
Ref<IXMLAttributeDefs> TXMLComplexTypeDef::AttributeDefItems() { return ContentHolder()->AttributeDefItems(); }
Ref<IXMLAttributeGroups> TXMLComplexTypeDef::AttributeGroupItems() { return ContentHolder()->AttributeGroupItems(); }
Ref<IXMLDerivationNode> TXMLComplexTypeDef::DerivationNode() { return FindByInterface<IXMLDerivationNode>(ChildList()); }
Ref<IXMLElementCompositor> TXMLComplexTypeDef::ModelCompositor() { return ContentHolder()->ModelCompositor(); }
Ref<IXMLElementCompositors> TXMLComplexTypeDef::CompositorItems() { return ContentHolder()->CompositorItems(); }
TContentModelKind TXMLComplexTypeDef::ContentModel() { return ContentHolder()->ContentModel(); }
Ref<IXMLElementDefs> TXMLComplexTypeDef::ElementDefItems() { return ContentHolder()->ElementDefItems(); }
Ref<IXMLElementGroups> TXMLComplexTypeDef::ElementGroupItems() { return ContentHolder()->ElementGroupItems(); }
Ref<IXMLElementGroup> TXMLComplexTypeDef::GroupRef() { return ContentHolder()->GroupRef(); }

void TXMLComplexTypeDef::SetContentModel(TContentModelKind contentModel)
{
    // Refused here even if the type already has a group reference; the holder's own check comes
    // after its test for an unchanged model and would let that case pass.
    if (contentModel == cmGroupRef)
        FailValidation(SchemaMessages::SetGroupRefProperty);
    ContentHolder()->SetContentModel(contentModel);
}

void TXMLComplexTypeDef::SetDerivation(TDerivationKind derivation)
{
    // Besides skipping a change to the same kind, this call makes sure m_contentHolder is set
    // before it is used below.
    if (Derivation() == derivation)
        return;
    // A holder on another element than this one means a wrapper exists. Detaching it takes along
    // everything inside, including the base name and attributes; the new holder starts without
    // them.
    if (m_contentHolder->UnderlyingNode().get() != DOMNode()) {
        if (auto wrapper = DerivationNode())
            ChildList()->Detach(wrapper);
    }
    if (derivation == dkNone) {
        m_contentHolder = NewHostedContentHolder();
    } else {
        auto shape = ShapeOf(derivation);
        auto wrapper = AppendElement(shape.wrapper, -1);
        m_contentHolder = Query<IXMLComplexContent>(wrapper->AppendElement(shape.method, -1));
        XSDMILL_ASSERT(m_contentHolder);
    }
    m_derivation = derivation;
}

Ref<IXMLTypeDef> TXMLComplexTypeDef::BaseTypeDef()
{
    auto* schema = OwningSchemaDefObject();
    if (!schema)
        return nullptr;
    if (schema->Is1999Schema()) {
        if (!AttributeExists(u"base"))
            return nullptr;
        return schema->ComplexTypeDefs()->FindComplexType(AttributeText(u"base"));
    }
    // Must come before m_contentHolder is read, since it is what resolves the holder. A missing
    // derivation or an empty base gives null, not an error.
    TDerivationKind derivation = Derivation();
    if (derivation == dkNone)
        return nullptr;
    WideString base = m_contentHolder->AttributeValue(u"base").AsText();
    if (base.empty())
        return nullptr;
    if (derivation == dkSimpleExtension || derivation == dkSimpleRestriction)
        return schema->SimpleTypeDefs()->FindSimpleType(base);
    return schema->ComplexTypeDefs()->FindComplexType(base);
}

void TXMLComplexTypeDef::SetBaseTypeRef(const WideString& typeName)
{
    auto* schema = OwningSchemaDefObject();
    // Outside a schema there is nothing to qualify the name against, so it is written as given.
    WideString qualified = schema ? schema->QualifyTypeName(typeName) : typeName;
    // A holder that views this element writes through this node, so that this node's own
    // attribute list is the one dropped.
    if (Derivation() == dkNone)
        SetAttributeValue(u"base", qualified);
    else
        m_contentHolder->SetAttributeValue(u"base", qualified);
}

Ref<IXMLNode> TXMLComplexTypeDef::FacetHolder(bool required)
{
    // Facets live in the restriction element, so only the two restriction kinds have a holder. For
    // others the caller chooses: required makes it a failure, otherwise the answer is null.
    TDerivationKind derivation = Derivation();
    if (derivation == dkComplexRestriction || derivation == dkSimpleRestriction)
        return Ref<IXMLNode>(m_contentHolder.get());
    if (required)
        FailFacetsNotAllowed();
    return nullptr;
}

Ref<IXMLElementDefList> TXMLComplexTypeDef::FlatElementDefs()
{
    // Callers share one list object, kept until DropFlatElementList is called or the child list
    // goes. A type without content model gets an empty list, which is kept as well.
    if (m_flatElementDefs)
        return m_flatElementDefs;
    auto list = MakeRef<TXMLElementDefList>();
    m_flatElementDefs = list;
    if (ContentModel() != cmNoContent) {
        GroupPath path;
        CollectElements(ContentHolder()->ChildList(), *list, path, *this);
    }
    return m_flatElementDefs;
}

Ref<IXMLAttributeDefList> TXMLComplexTypeDef::FlatAttributeDefs()
{
    if (m_flatAttributeDefs)
        return m_flatAttributeDefs;
    auto list = MakeRef<TXMLAttributeDefList>();
    m_flatAttributeDefs = list;
    // Unlike the element list this does not look at the content model, because a type can have
    // attributes without any compositor.
    GroupPath path;
    CollectAttributes(ContentHolder()->ChildList(), *list, path);
    return m_flatAttributeDefs;
}

} // namespace xsdmill
