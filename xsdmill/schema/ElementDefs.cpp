// Elements and attributes (typed items), compositors, element groups and attribute groups.

#include "xsdmill/base/Exception.h"
#include "xsdmill/schema/FlatLists.h"
#include "xsdmill/schema/SchemaCollections.h"
#include "xsdmill/schema/SchemaMessages.h"
#include "xsdmill/schema/SchemaNode.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/schema/XMLSchemaDef.h"

namespace xsdmill {

namespace {

// Implements the declarations a schema is built from: elements and attributes, the compositors and
// groups that arrange elements, and attribute groups. Each class registers the classes of its
// child elements in AfterCreate before calling its base. References are resolved within the
// matching global collection of the owning schema, which ReferenceScope supplies, and a referring
// item answers questions about type or content from its target. Types and compositors that had to
// be looked up are kept in links, and the type link is cleared whenever the type name or the
// reference is set. A missing occurrence attribute reads as the text "1".
Variant OccurrenceOf(TXMLNode& node, const char16_t* name)
{
    Variant value = node.AttributeValue(name);
    return value.IsNull() ? Variant(u"1") : value;
}

// SetAttributeValue, with the name read where it is.
void WriteOccurrence(TXMLNode& node, WideStringView name, const Variant& occurrence)
{
    // A null goes through SetAttributeValue, as there is no text to write. Text already held is
    // passed on without a copy being made here, and other values are converted first, so a number
    // 5 is written as "5".
    if (occurrence.IsNull())
        node.SetAttributeValue(WideString(name), occurrence);
    else if (auto* text = occurrence.HeldText())
        node.SetAttributeText(name, *text);
    else
        node.SetAttributeText(name, occurrence.AsText());
}

// An element or an attribute: its type is named in "type", written inside it, or that of the
// item it refers to.
class TXMLTypedSchemaItem : public TXMLSchemaItem, public virtual IXMLTypedSchemaItem {
public:
    using TXMLSchemaItem::TXMLSchemaItem;

    Ref<IXMLTypeDef> DataType() override
    {
        // A reference answers with its target's type and never fills its own link, so a change of
        // the target's type shows at the next call.
        if (auto referenced = Query<IXMLTypedSchemaItem>(ReferencedItem()))
            return referenced->DataType();
        if (auto cached = m_dataType.get())
            return cached;
        auto* schema = OwningSchemaDefObject();
        WideString typeName = AttributeText(u"type");
        Ref<IXMLTypeDef> type;
        if (!typeName.empty()) {
            if (schema) {
                // Complex types are tried first, so if a complex and a simple type both match the
                // name, the complex one is used.
                type = schema->ComplexTypeDefs()->FindComplexType(typeName);
                if (!type)
                    type = schema->SimpleTypeDefs()->FindSimpleType(typeName);
            }
            // A type name that is written but found nowhere is an error; it does not fall back to
            // string. Without an owning schema any name ends here.
            if (!type)
                FailParse(SchemaMessages::UnknownDatatype, typeName);
        } else {
            // With no type name, a type written inside the item is used, and failing that the
            // built-in string type of the schema. The latter needs an owning schema, so an item
            // without schema must contain its type.
            type = FindByInterface<IXMLTypeDef>(ChildList());
            if (!type && schema)
                type = schema->SimpleTypeDefs()->FindSimpleType(schema->QualifyTypeName(u"string"));
            XSDMILL_ASSERT(type);
        }
        m_dataType.Reset(type.get(), this);
        return type;
    }

    // Resolves the type to get its name, so it fails where DataType fails, and on a reference
    // gives the name of the target's type.
    WideString TypeName() override { return DataType()->ItemName(); }

    void SetDataType(IXMLTypeDef* type) override
    {
        if (!type)
            return;
        WideString name = type->ItemName();
        // A type without a name cannot be referred to, so it is ignored, as is null; the item
        // keeps the type it had.
        if (!name.empty())
            SetTypeName(name);
    }

    void SetTypeName(const WideString& typeName) override
    {
        if (ReferencedItem())
            FailValidation(SchemaMessages::NotOnRefItem, u"DataType");
        // Has to come before the new name is written: it removes a type attribute when there is no
        // local type, and would otherwise delete the name just set.
        DropTypeInfo();
        if (auto* schema = OwningSchemaDefObject())
            SetAttributeText(u"type", schema->QualifyTypeName(typeName));
        else
            SetAttributeText(u"type", typeName);
    }

    void SetReferencedItem(IXMLSchemaRefItem* item) override
    {
        // The type is dropped after the reference is set, since an item that refers to another
        // takes its type from there.
        TXMLSchemaItem::SetReferencedItem(item);
        DropTypeInfo();
    }

protected:
    // Null for a top-level item, which is itself a global declaration and has no scope to refer
    // into. The collection is picked by a plain function pointer, so the lambdas passed in must
    // not capture anything.
    Ref<IXMLSchemaItems> GlobalScope(Ref<IXMLSchemaItems> (*collectionOf)(TXMLSchemaDef&))
    {
        if (IsTopLevel())
            return nullptr;
        auto* schema = OwningSchemaDefObject();
        return schema ? collectionOf(*schema) : nullptr;
    }

private:
    void DropTypeInfo()
    {
        // A local type is a child: an element without children, as most are when their type
        // is named, has none to look for.
        if (auto localType = HasChildren() ? FindByInterface<IXMLTypeDef>(ChildList()) : nullptr)
            ChildList()->Detach(localType);
        else if (AttributeExists(u"type"))
            SetAttributeValue(u"type", Variant());
        // Without this DataType would go on answering the type that was just removed.
        m_dataType.Clear();
    }

    // Filled only for items that are not references. An empty link means not resolved yet, because
    // DataType fails sooner than store a null type.
    ResolvedLink<IXMLTypeDef> m_dataType;
};

class TXMLElementDef final : public TXMLTypedSchemaItem, public virtual IXMLElementDef {
public:
    using TXMLTypedSchemaItem::TXMLTypedSchemaItem;

    void AfterCreate() override
    {
        static constexpr ClassChildClass Children[] = {
            { u"simpleType", &TXMLSimpleTypeDefClass },
            { u"complexType", &TXMLComplexTypeDefClass },
            { u"annotation", &TXMLAnnotationClass },
        };
        UseChildClasses(Children);
        TXMLTypedSchemaItem::AfterCreate();
    }

    Ref<IXMLSchemaItems> ReferenceScope() override
    {
        return GlobalScope([](TXMLSchemaDef& schema) -> Ref<IXMLSchemaItems> { return schema.ElementDefs(); });
    }

    Ref<IXMLAttributeDefList> FlatAttributeDefs() override
    {
        // With a complex type the caller gets the list that the type itself keeps and shares. With
        // a simple type it gets a new empty list at each call, so the result is not null and
        // additions to it are lost.
        if (auto complexType = Query<IXMLComplexTypeDef>(DataType()))
            return complexType->FlatAttributeDefs();
        return MakeRef<TXMLAttributeDefList>();
    }

    Ref<IXMLElementDefList> FlatElementDefs() override
    {
        if (auto complexType = Query<IXMLComplexTypeDef>(DataType()))
            return complexType->FlatElementDefs();
        return MakeRef<TXMLElementDefList>();
    }

    Variant MaxOccurrence() override { return OccurrenceOf(*this, u"maxOccurs"); }
    Variant MinOccurrence() override { return OccurrenceOf(*this, u"minOccurs"); }
    Ref<IXMLElementDef> RefTarget() override { return Query<IXMLElementDef>(ReferencedItem()); }
    void SetMaxOccurrence(const Variant& occurrence) override { WriteOccurrence(*this, u"maxOccurs", occurrence); }
    void SetMinOccurrence(const Variant& occurrence) override { WriteOccurrence(*this, u"minOccurs", occurrence); }
    void SetRefTarget(IXMLElementDef* target) override { SetReferencedItem(target); }

    // Only the first character counts: "unbounded" and "5" do, "10" does not. An empty
    // "maxOccurs" says nothing, and counts as once.
    bool OccursMoreThanOnce() override
    {
        WideString text = MaxOccurrence().AsText();
        return !text.empty() && text[0] != u'0' && text[0] != u'1';
    }
};

class TXMLAttributeDef final : public TXMLTypedSchemaItem, public virtual IXMLAttributeDecl {
public:
    using TXMLTypedSchemaItem::TXMLTypedSchemaItem;

    void AfterCreate() override
    {
        // No complexType here, unlike for elements: an attribute's value is always of a simple
        // type.
        static constexpr ClassChildClass Children[] = {
            { u"simpleType", &TXMLSimpleTypeDefClass },
            { u"annotation", &TXMLAnnotationClass },
        };
        UseChildClasses(Children);
        TXMLTypedSchemaItem::AfterCreate();
    }

    Ref<IXMLSchemaItems> ReferenceScope() override
    {
        return GlobalScope([](TXMLSchemaDef& schema) -> Ref<IXMLSchemaItems> { return schema.AttributeDefs(); });
    }

    Ref<IXMLAttributeDecl> RefTarget() override { return Query<IXMLAttributeDecl>(ReferencedItem()); }
    Variant Usage() override { return AttributeValue(u"use"); }
    Variant DefaultValue() override { return AttributeValue(u"default"); }
    Variant FixedValue() override { return AttributeValue(u"fixed"); }
    void SetRefTarget(IXMLAttributeDecl* target) override { SetReferencedItem(target); }
    void SetUsage(const Variant& use) override { SetAttributeValue(u"use", use); }
    void SetDefaultValue(const Variant& value) override { WriteValueConstraint(u"default", value); }
    void SetFixedValue(const Variant& value) override { WriteValueConstraint(u"fixed", value); }

private:
    // A default or fixed value and a "use" do not go together.
    void WriteValueConstraint(const char16_t* name, const Variant& value)
    {
        // Runs before the value is written. An empty text is the exception and leaves "use" as it
        // is.
        if (value != Variant(u""))
            SetAttributeValue(u"use", Variant());
        SetAttributeValue(name, value);
    }
};

// Used for real all, choice and sequence elements, and also as a view hosted on a group or a
// content holder, where the 1999 format has no compositor element of its own.
class TXMLElementCompositor final : public TXMLSchemaItem, public virtual IXMLElementCompositor {
public:
    using TXMLSchemaItem::TXMLSchemaItem;

    void AfterCreate() override
    {
        static constexpr ClassChildClass Children[] = {
            { u"element", &TXMLElementDefClass },
            { u"group", &TXMLElementGroupClass },
            { u"all", &TXMLElementCompositorClass },
            { u"choice", &TXMLElementCompositorClass },
            { u"sequence", &TXMLElementCompositorClass },
            { u"annotation", &TXMLAnnotationClass },
        };
        UseChildClasses(Children);
        WideString name = LocalPart();
        // Any name other than all or choice counts as a sequence. That covers a compositor made on
        // a group or type element, whose name is none of the three.
        m_kind = name == u"all" ? ckAll : name == u"choice" ? ckChoice : ckSequence;
        // The three collections are made at once, so the accessors below can hand them out without
        // a null test. All of them view this one compositor and differ in the kind of child they
        // look for.
        m_compositorItems = Query<IXMLElementCompositors>(CreateHostedCollection(&TXMLElementCompositorsClass, InterfaceIdOf<IXMLElementCompositor>(), u"sequence", {}));
        m_elementDefItems = Query<IXMLElementDefs>(CreateHostedCollection(&TXMLElementDefsClass, InterfaceIdOf<IXMLElementDef>(), u"element", {}));
        m_elementGroupItems = Query<IXMLElementGroups>(CreateHostedCollection(&TXMLElementGroupsClass, InterfaceIdOf<IXMLElementGroup>(), u"group", {}));
        TXMLSchemaItem::AfterCreate();
    }

    Ref<IXMLElementCompositors> CompositorItems() override { return m_compositorItems; }
    TCompositorKind CompositorKind() override { return m_kind; }
    Ref<IXMLElementDefs> ElementDefItems() override { return m_elementDefItems; }
    Ref<IXMLElementGroups> ElementGroupItems() override { return m_elementGroupItems; }
    Variant MaxOccurrence() override { return OccurrenceOf(*this, u"maxOccurs"); }
    Variant MinOccurrence() override { return OccurrenceOf(*this, u"minOccurs"); }
    void SetMaxOccurrence(const Variant& occurrence) override { WriteOccurrence(*this, u"maxOccurs", occurrence); }
    void SetMinOccurrence(const Variant& occurrence) override { WriteOccurrence(*this, u"minOccurs", occurrence); }

private:
    // Read from the element name once, at creation, and not changed afterwards.
    TCompositorKind m_kind { ckSequence };
    Ref<IXMLElementCompositors> m_compositorItems;
    Ref<IXMLElementDefs> m_elementDefItems;
    Ref<IXMLElementGroups> m_elementGroupItems;
};

class TXMLElementGroup final : public TXMLSchemaItem, public virtual IXMLElementGroup {
public:
    using TXMLSchemaItem::TXMLSchemaItem;

    void AfterCreate() override
    {
        static constexpr ClassChildClass Children[] = {
            { u"all", &TXMLElementCompositorClass },
            { u"choice", &TXMLElementCompositorClass },
            { u"sequence", &TXMLElementCompositorClass },
            { u"annotation", &TXMLAnnotationClass },
        };
        // The 1999 format writes the elements and groups directly inside the group.
        static constexpr ClassChildClass Children1999[] = {
            { u"all", &TXMLElementCompositorClass },
            { u"choice", &TXMLElementCompositorClass },
            { u"sequence", &TXMLElementCompositorClass },
            { u"element", &TXMLElementDefClass },
            { u"group", &TXMLElementGroupClass },
            { u"annotation", &TXMLAnnotationClass },
        };
        // Must match the format of the schema: with the newer table an element written directly in
        // a group would not be given the element class.
        if (InSchema1999())
            UseChildClasses(Children1999);
        else
            UseChildClasses(Children);
        TXMLSchemaItem::AfterCreate();
    }

    Ref<IXMLSchemaItems> ReferenceScope() override
    {
        // A top-level group is a definition and not a reference, so it gets no scope to search.
        if (IsTopLevel())
            return nullptr;
        auto* schema = OwningSchemaDefObject();
        return schema ? Ref<IXMLSchemaItems>(schema->ElementGroups()) : nullptr;
    }

    Ref<IXMLElementCompositor> ModelCompositor() override
    {
        // Two caches are tested because a compositor comes from one of two sources: a view made
        // here for the 1999 format, or an element found in this group or in the one it refers to.
        if (m_hostedCompositor)
            return m_hostedCompositor;
        if (auto cached = m_modelCompositor.get())
            return cached;
        if (InSchema1999()) {
            // The 1999 format writes the elements and groups directly inside the group.
            NodeCreation creation;
            creation.host = this;
            m_hostedCompositor = Query<IXMLElementCompositor>(CreateNodeObject(&TXMLElementCompositorClass, creation));
            return m_hostedCompositor;
        }
        // A reference has no compositor of its own, so the search moves to the children of the
        // group it names; a definition searches its own.
        Ref<IXMLNode> searched = Query<IXMLNode>(ReferencedItem());
        if (!searched)
            searched = this;
        auto compositor = FindByInterface<IXMLElementCompositor>(searched->ChildList());
        // If no compositor is found the link stays empty, and the next call searches again, so one
        // added later is noticed.
        m_modelCompositor.Reset(compositor.get(), this);
        return compositor;
    }

    // A group without compositor has nothing to answer.
    Ref<IXMLElementCompositors> CompositorItems() override
    {
        auto compositor = ModelCompositor();
        return compositor ? compositor->CompositorItems() : nullptr;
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
    Ref<IXMLElementGroup> RefTarget() override { return Query<IXMLElementGroup>(ReferencedItem()); }
    void SetRefTarget(IXMLElementGroup* target) override { SetReferencedItem(target); }

private:
    // A strong reference, because the view stands in no child list that would keep it alive.
    Ref<IXMLElementCompositor> m_hostedCompositor;
    // Refers to a compositor that belongs to a child list, possibly that of another group.
    ResolvedLink<IXMLElementCompositor> m_modelCompositor;
};

class TXMLAttributeGroup final : public TXMLSchemaItem, public virtual IXMLAttrGroup {
public:
    using TXMLSchemaItem::TXMLSchemaItem;

    // An attribute group may contain further groups, and CollectAttributes follows these
    // recursively when it builds a flat list.
    void AfterCreate() override
    {
        static constexpr ClassChildClass Children[] = {
            { u"attribute", &TXMLAttributeDefClass },
            { u"attributeGroup", &TXMLAttributeGroupClass },
            { u"annotation", &TXMLAnnotationClass },
        };
        UseChildClasses(Children);
        TXMLSchemaItem::AfterCreate();
    }

    Ref<IXMLSchemaItems> ReferenceScope() override
    {
        if (IsTopLevel())
            return nullptr;
        auto* schema = OwningSchemaDefObject();
        return schema ? Ref<IXMLSchemaItems>(schema->AttributeGroups()) : nullptr;
    }

    Ref<IXMLAttributeDefs> AttributeDefItems() override
    {
        // The target is asked first, so a reference shows the target's collection and additions
        // made through it go to the definition. The group's own collection is made only when it is
        // not a reference.
        if (auto target = RefTarget())
            return target->AttributeDefItems();
        if (!m_attributeDefItems)
            m_attributeDefItems = Query<IXMLAttributeDefs>(CreateHostedCollection(&TXMLAttributeDefsClass, InterfaceIdOf<IXMLAttributeDecl>(), u"attribute", {}));
        return m_attributeDefItems;
    }

    Ref<IXMLAttributeGroups> AttributeGroupItems() override
    {
        // Follows the same rule as AttributeDefItems, so both collections come from the same
        // group.
        if (auto target = RefTarget())
            return target->AttributeGroupItems();
        if (!m_attributeGroupItems)
            m_attributeGroupItems = Query<IXMLAttributeGroups>(CreateHostedCollection(&TXMLAttributeGroupsClass, InterfaceIdOf<IXMLAttrGroup>(), u"attributeGroup", {}));
        return m_attributeGroupItems;
    }

    Ref<IXMLAttrGroup> RefTarget() override { return Query<IXMLAttrGroup>(ReferencedItem()); }
    void SetRefTarget(IXMLAttrGroup* target) override { SetReferencedItem(target); }

private:
    Ref<IXMLAttributeDefs> m_attributeDefItems;
    Ref<IXMLAttributeGroups> m_attributeGroupItems;
};

} // namespace

// The second entry names the parent class record and has to follow the C++ inheritance: elements
// and attributes go through the typed item, the others derive from the schema item directly.
const NodeClass TXMLTypedSchemaItemClass { "TXMLTypedSchemaItem", &TXMLSchemaItemClass, &NodeClass::Construct<TXMLTypedSchemaItem> };
const NodeClass TXMLElementDefClass { "TXMLElementDef", &TXMLTypedSchemaItemClass, &NodeClass::Construct<TXMLElementDef> };
const NodeClass TXMLAttributeDefClass { "TXMLAttributeDef", &TXMLTypedSchemaItemClass, &NodeClass::Construct<TXMLAttributeDef> };
const NodeClass TXMLElementCompositorClass { "TXMLElementCompositor", &TXMLSchemaItemClass, &NodeClass::Construct<TXMLElementCompositor> };
const NodeClass TXMLElementGroupClass { "TXMLElementGroup", &TXMLSchemaItemClass, &NodeClass::Construct<TXMLElementGroup> };
const NodeClass TXMLAttributeGroupClass { "TXMLAttributeGroup", &TXMLSchemaItemClass, &NodeClass::Construct<TXMLAttributeGroup> };

} // namespace xsdmill
