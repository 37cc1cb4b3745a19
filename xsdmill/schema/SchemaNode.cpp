/*
 * Gives schema nodes their way up to the owning schema, and schema items their names, annotations
 * and references. A name request tries the cached own name first, then the item "ref" resolves to,
 * then the raw attributes. Resolving searches the collection that ReferenceScope returns and keeps
 * the result in a link. The name cache mirrors the DOM, so attribute writes and a refresh drop it,
 * while losing the child list drops the kept annotation.
 */
#include "xsdmill/schema/SchemaNode.h"

#include "xsdmill/schema/SchemaMessages.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/schema/XMLSchemaDef.h"
#include "xsdmill/xml/NodeNames.h"
#include "xsdmill/xml/XMLNodeList.h"

namespace xsdmill {

const NodeClass TXMLSchemaNodeClass { "TXMLSchemaNode", &TXMLNodeClass, &NodeClass::Construct<TXMLSchemaNode> };
const NodeClass TXMLSchemaItemClass { "TXMLSchemaItem", &TXMLSchemaNodeClass, &NodeClass::Construct<TXMLSchemaItem> };

TXMLSchemaDef* SchemaDefObjectAbove(TXMLNode* start)
{
    for (auto* node = start; node; node = node->ParentObject()) {
        if (auto* schema = CachedDynamicCast<TXMLSchemaDef>(node))
            return schema;
    }
    return nullptr;
}

TXMLSchemaNode::TXMLSchemaNode(const NodeCreation& creation)
    : TXMLNode(creation)
{
}

Ref<IXMLSchemaDef> TXMLSchemaNode::OwningSchemaDef()
{
    return Ref<IXMLSchemaDef>(OwningSchemaDefObject());
}

IDOMElement* TXMLSchemaNode::DOMElement()
{
    // The separate flag lets a null result be remembered too, so a node that is no element is not
    // queried again.
    if (!m_elementKnown) {
        m_element = CachedDynamicCast<IDOMElement>(DOMNode());
        m_elementKnown = true;
    }
    return m_element;
}

bool TXMLSchemaNode::InSchema1999()
{
    auto* schema = OwningSchemaDefObject();
    // A node with no schema above it counts as not being in the 1999 format.
    return schema && schema->Is1999Schema();
}

TXMLSchemaItem::TXMLSchemaItem(const NodeCreation& creation)
    : TXMLSchemaNode(creation)
{
}

void TXMLSchemaItem::AfterCreate()
{
    static constexpr ClassChildClass ItemChildren[] = { { u"annotation", &TXMLAnnotationClass } };
    if (!UsesClassChildClasses())
        UseChildClasses(ItemChildren);
    TXMLSchemaNode::AfterCreate();
}

Ref<IXMLAppInfoCollection> TXMLSchemaItem::AppInfoItems()
{
    // Asking for these items adds an annotation element to the document when there is none;
    // IsAnnotated only looks.
    return AnnotationNode()->AppInfoItems();
}

Ref<IXMLDocumentationCollection> TXMLSchemaItem::DocumentationItems()
{
    return AnnotationNode()->DocumentationItems();
}

bool TXMLSchemaItem::IsAnnotated()
{
    return ChildElementExists(u"annotation");
}

void TXMLSchemaItem::DropAnnotation(bool onlyIfEmpty)
{
    if (!m_annotation || (onlyIfEmpty && m_annotation->HasChildren()))
        return;
    ChildList()->Detach(m_annotation);
    m_annotation = nullptr;
}

Ref<IXMLAnnotation> TXMLSchemaItem::AnnotationNode()
{
    if (!m_annotation)
        m_annotation = Query<IXMLAnnotation>(ChildList()->FindByName(u"annotation", NamespaceName()));
    // Index 0 puts the new element before its siblings, since XML Schema allows an annotation only
    // as the first child of a component.
    if (!m_annotation)
        m_annotation = Query<IXMLAnnotation>(AppendElement(u"annotation", 0));
    return m_annotation;
}

WideString TXMLSchemaItem::ItemName()
{
    return ItemNameOfItem();
}

const TXMLSchemaItem::OwnName* TXMLSchemaItem::ReadOwnName()
{
    auto* element = DOMElement();
    // What AttributeExists and AttributeValue read on an element, read directly.
    if (!element || m_referencedItem.get() || element->HasAttribute(u"ref"))
        return nullptr;
    // Presence is kept apart from the text, so a missing "name" and an empty one stay
    // distinguishable.
    m_ownName.present = element->HasAttribute(u"name");
    m_ownName.text = m_ownName.present ? element->GetAttribute(u"name") : WideString();
    m_ownNameKnown = true;
    return &m_ownName;
}

void TXMLSchemaItem::NotifyNodeChange(TNodeChange change, bool before)
{
    // The text is dropped whichever attribute changed; the next request reads the DOM again.
    if (change == ncAttributeWritten || change == ncAttributeDeleted) {
        m_ownNameKnown = false;
        m_ownName.text.clear();
    }
    TXMLSchemaNode::NotifyNodeChange(change, before);
}

void TXMLSchemaItem::ReplaceChildList(Ref<TXMLNodeList> list)
{
    // Only the removal of the list clears the annotation; a replacement list leaves it as it is.
    if (!list)
        m_annotation = nullptr;
    TXMLSchemaNode::ReplaceChildList(std::move(list));
}

void TXMLSchemaItem::RefreshFromDom()
{
    m_ownNameKnown = false;
    m_ownName.text.clear();
    TXMLSchemaNode::RefreshFromDom();
}

const WideString* TXMLSchemaItem::NameForLookup()
{
    static const WideString none;
    auto* own = OwnNameUnlessReference();
    // Null sends the caller to ItemName, while a pointer to empty text is a final answer: the item
    // has no name.
    return own ? (own->present ? &own->text : &none) : nullptr;
}

WideString TXMLSchemaItem::ItemNameOfItem()
{
    if (auto* own = OwnNameUnlessReference())
        return own->present ? own->text : WideString();
    // With ref="po:Item" resolved to an item named "Item" the result is "Item"; if nothing is
    // found and there is no "name", it is "po:Item" as written.
    if (auto referenced = ReferencedItem())
        return referenced->ItemName();
    if (AttributeExists(u"name"))
        return AttributeText(u"name");
    if (AttributeExists(u"ref"))
        return AttributeText(u"ref");
    return {};
}

void TXMLSchemaItem::SetItemName(const WideString& name)
{
    if (ReferencedItem())
        FailValidation(SchemaMessages::NameOnRefItem);
    SetAttributeText(u"name", name);
}

bool TXMLSchemaItem::IsTopLevel()
{
    auto* parent = ParentObject();
    return parent && parent->LocalPart() == u"schema";
}

WideString TXMLSchemaItem::UnqualifiedName()
{
    return LocalPartOf(ItemName());
}

WideString TXMLSchemaItem::RefTargetName()
{
    return AttributeText(u"ref");
}

void TXMLSchemaItem::SetRefTargetName(const WideString& name)
{
    if (name.empty()) {
        SetAttributeValue(u"ref", Variant());
    } else {
        auto* schema = OwningSchemaDefObject();
        const WideString* prefix = schema ? &schema->TargetPrefixText() : nullptr;
        // With the target prefix "po", "Address" is written as "po:Address", while "xs:string"
        // already has a prefix and stays unchanged. Without a schema or a target prefix the name
        // is written as given.
        if (!prefix || prefix->empty() || HasPrefix(name))
            SetAttributeText(u"ref", name);
        else
            SetAttributeText(u"ref", JoinQualifiedName(*prefix, name));
    }
    // The kept link belongs to the old "ref", so it is cleared and the next ReferencedItem call
    // looks up the new text.
    m_referencedItem.Clear();
}

Ref<IXMLSchemaItems> TXMLSchemaItem::ReferenceScope()
{
    // Without a scope a "ref" stays unresolved; subclasses that can be references return the
    // collection to search.
    return nullptr;
}

Ref<IXMLSchemaRefItem> TXMLSchemaItem::ReferencedItem()
{
    if (auto cached = m_referencedItem.get())
        return cached;
    if (!AttributeExists(u"ref"))
        return nullptr;
    // A lookup that comes back here would go round for ever.
    if (m_resolving)
        FailParse(SchemaMessages::ReferenceLoops, AttributeText(u"ref"));
    if (auto scope = ReferenceScope()) {
        m_resolving = true;
        try {
            // A failed search leaves the link empty, so a later call searches again and can find
            // an item added since.
            m_referencedItem.Reset(Query<IXMLSchemaRefItem>(scope->FindSchemaItem(AttributeText(u"ref"))).get(), this);
        } catch (...) {
            // The flag has to be lowered on failure as well, or the next lookup would be reported
            // as a loop.
            m_resolving = false;
            throw;
        }
        m_resolving = false;
    }
    return m_referencedItem.get();
}

void TXMLSchemaItem::SetReferencedItem(IXMLSchemaRefItem* item)
{
    if (IsTopLevel())
        FailValidation(SchemaMessages::GlobalItemWithRef);
    if (item) {
        // The target's name is read before this item's attributes change, and "name" goes before
        // "ref" is written, as an item carries one or the other.
        WideString targetName = item->ItemName();
        SetAttributeValue(u"name", Variant());
        SetRefTargetName(targetName);
    } else {
        SetRefTargetName({});
    }
}

} // namespace xsdmill
