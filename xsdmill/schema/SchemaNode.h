#pragma once

#include "xsdmill/schema/SchemaNodeClasses.h"
#include "xsdmill/schema/XMLSchemaInterfaces.h"
#include "xsdmill/xml/XMLNode.h"

namespace xsdmill {

class TXMLSchemaDef;

// Whether the node is an object of the class or of one derived from it.
inline bool IsOfClass(TXMLNode* node, const NodeClass& nodeClass)
{
    return node && node->ClassOfNode()->InheritsFrom(&nodeClass);
}

// The nearest schema definition object among `start` and its ancestors, or null.
TXMLSchemaDef* SchemaDefObjectAbove(TXMLNode* start);

// A cache of a node that a schema node resolved: a referenced item, a named type, a group's
// compositor. A node of the holder's own document is linked weakly, since the tree keeps it
// alive and it may be the holder's own ancestor (a recursive type), which a counted reference
// would turn into a cycle; a node of another document is held, keeping that document's tree.
// A weak link whose node object was dropped with a rebuilt list reads as empty, and the
// holder resolves again.
template<typename I>
class ResolvedLink {
public:
    void Reset(I* target, TXMLNode* holder)
    {
        m_strong = nullptr;
        m_weak.Reset();
        m_weakTarget = nullptr;
        auto* object = CachedDynamicCast<TXMLNode>(target);
        if (!object)
            return;
        auto* weakTarget = CachedDynamicCast<WeakTarget>(target);
        if (weakTarget && object->DocumentObject() && object->DocumentObject() == holder->DocumentObject()) {
            m_weak.Reset(weakTarget);
            m_weakTarget = target;
        } else {
            m_strong = target;
        }
    }
    void Clear()
    {
        m_strong = nullptr;
        m_weak.Reset();
        m_weakTarget = nullptr;
    }
    Ref<I> get() const
    {
        if (m_strong)
            return m_strong;
        return m_weak.get() ? Ref<I>(m_weakTarget) : Ref<I>();
    }

private:
    Ref<I> m_strong;
    WeakLink<WeakTarget> m_weak;
    I* m_weakTarget { nullptr };
};

// The base of every node of the schema vocabulary below the schema element. Schema nodes can
// be linked weakly, since resolved links point into their own tree.
class TXMLSchemaNode : public TXMLNode, public WeakTarget, public virtual IXMLSchemaNode {
public:
    explicit TXMLSchemaNode(const NodeCreation& creation);

    Ref<IXMLSchemaDef> OwningSchemaDef() override;

    TXMLSchemaDef* OwningSchemaDefObject() { return SchemaDefObjectAbove(this); }
    // The owning schema is a 1999 schema.
    bool InSchema1999();
    // An attribute read as text, Null giving empty text.
    WideString AttributeText(const WideString& name) { return AttributeValue(name).AsText(); }

protected:
    // The DOM element, asked for once: names are read for every item of a collection on every
    // lookup, and an interface query each time would cost more than the read.
    IDOMElement* DOMElement();

private:
    IDOMElement* m_element { nullptr };
    bool m_elementKnown { false };
};

// The base of every named, annotatable schema component: its "name" and "ref", whether it is
// global, and the item its "ref" stands for.
class TXMLSchemaItem : public TXMLSchemaNode, public virtual IXMLSchemaRefItem {
public:
    explicit TXMLSchemaItem(const NodeCreation& creation);

    // Registers "annotation", unless the class gave a table of child classes (which then
    // ends with it); subclasses register their own children first.
    void AfterCreate() override;

    Ref<IXMLAppInfoCollection> AppInfoItems() override;
    Ref<IXMLDocumentationCollection> DocumentationItems() override;
    bool IsAnnotated() override;
    void DropAnnotation(bool onlyIfEmpty) override;

    WideString ItemName() override;
    void SetItemName(const WideString& name) override;
    // The name a lookup compares, when the item answers it from its own "name" (read once);
    // null when ItemName must be asked. Asked by the collection of the item, and so only of
    // items whose parent is no element or attribute (whose types take their name).
    virtual const WideString* NameForLookup();
    bool IsTopLevel() override;
    WideString UnqualifiedName() override;

    WideString RefTargetName() override;
    void SetRefTargetName(const WideString& name) override;
    Ref<IXMLSchemaItems> ReferenceScope() override;

    // The item "ref" resolves to, looked up once and kept until the "ref" is rewritten.
    Ref<IXMLSchemaRefItem> ReferencedItem();
    // Makes this item a reference to `item`, or drops its reference when it is null.
    virtual void SetReferencedItem(IXMLSchemaRefItem* item);
    // The annotation child, made as the first child when there is none.
    Ref<IXMLAnnotation> AnnotationNode();

    // Attribute writes through this node drop the name read from the DOM.
    void NotifyNodeChange(TNodeChange change, bool before) override;
    void RefreshFromDom() override;
    // Dropping the child list drops the annotation child kept with it: a child held from
    // here after its list is gone holds this node, and the two would keep each other.
    void ReplaceChildList(Ref<TXMLNodeList> list) override;

protected:
    // The item's "name" / "ref" rule, without the overrides of type definitions.
    WideString ItemNameOfItem();

    // The item's own "name" attribute while it has no "ref": names are read for every item of
    // a collection on every lookup, so the DOM is asked once. Like the node's attribute list,
    // it is a cache of the DOM: dropped when an attribute is written through this node, and by
    // RefreshFromDom.
    struct OwnName {
        WideString text;
        bool present { false };
    };
    const OwnName* OwnNameUnlessReference() { return m_ownNameKnown ? &m_ownName : ReadOwnName(); }

private:
    const OwnName* ReadOwnName();

    // The flags first, where they fit in the end of the base's members: there is an item
    // object for every component of a schema.
    bool m_ownNameKnown { false };
    bool m_resolving { false };
    OwnName m_ownName;
    ResolvedLink<IXMLSchemaRefItem> m_referencedItem;
    Ref<IXMLAnnotation> m_annotation;
};

} // namespace xsdmill
