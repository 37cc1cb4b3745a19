#include "xsdmill/translators/xsd99/XMLSchema1999Translator.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/schema/SchemaTranslator.h"
#include "xsdmill/translators/xsd99/Schema1999Document.h"
#include "xsdmill/xml/NodeNames.h"

namespace xsdmill {

namespace {

// The node seen through the interface I; "Interface not supported" when it has none.
template<typename I>
Ref<I> Require(const Ref<IXMLNode>& node)
{
    Ref<I> typed = Query<I>(node);
    if (!typed)
        throw EInterfaceNotSupported();
    return typed;
}

// Copies the content of the 1999 schema element into the target schema: type definitions are
// rebuilt through the model, everything else is re-created under its local name in the
// target's namespace, and type names written with the 1999 schema's own prefix move to the
// target's prefix.
class TXMLSchema1999Translator final : public TXMLSchemaTranslator {
public:
    void TranslateFile(const WideString& fileName, IXMLSchemaDef* schemaDefinition) override
    {
        TXMLSchemaTranslator::TranslateFile(fileName, schemaDefinition);
        Ref<IXMLSchemaDocument> source = Open1999SchemaDocument(FilePath());
        // Holding the definition keeps its document alive as long as this translator.
        m_sourceSchema = source->SchemaDefinition();
        CopyChildren(m_sourceSchema.get(), SchemaDefinition());
    }

private:
    void CopyChildren(IXMLNode* source, IXMLNode* target);
    void CopyAttributes(IXMLNode* source, IXMLNode* target);
    void TranslateComplexType(IXMLComplexTypeDef* source, IXMLNode* targetParent);
    void TranslateSimpleType(IXMLSimpleType* source, IXMLNode* targetParent);

    Ref<IXMLSchemaDef> m_sourceSchema;
};

// A node that is no element (text, comment, processing instruction) is copied as it is: a
// shallow copy appended to the target.
Ref<IXMLNode> AppendShallowCopy(IXMLNode* node, IXMLNode* target)
{
    Ref<IXMLNode> copy = node->Duplicate(false);
    target->ChildList()->Append(copy.get());
    return copy;
}

void TXMLSchema1999Translator::CopyChildren(IXMLNode* source, IXMLNode* target)
{
    // The list is held: the loop must not depend on the node keeping its cached list.
    Ref<IXMLNodeList> children = source->ChildList();
    for (int index = 0; index < children->Count(); ++index) {
        Ref<IXMLNode> child = children->At(index);
        if (auto complexType = Query<IXMLComplexTypeDef>(child)) {
            TranslateComplexType(complexType.get(), target);
            continue;
        }
        if (auto simpleType = Query<IXMLSimpleType>(child)) {
            TranslateSimpleType(simpleType.get(), target);
            continue;
        }
        Ref<IXMLNode> copy;
        if (child->Kind() == TNodeKind::Element) {
            copy = target->AppendElement(child->LocalPart(), -1);
            CopyAttributes(child.get(), copy.get());
        } else {
            copy = AppendShallowCopy(child.get(), target);
        }
        if (child->HasChildren())
            CopyChildren(child.get(), copy.get());
    }
}

void TXMLSchema1999Translator::CopyAttributes(IXMLNode* source, IXMLNode* target)
{
    Ref<IXMLNodeList> attributes = source->AttributeList();
    for (int index = 0; index < attributes->Count(); ++index) {
        Ref<IXMLNode> attribute = attributes->At(index);
        WideString name = attribute->QualifiedName();
        // The base of a simple type is rewritten by TranslateSimpleType; the target may have
        // been given some attributes already (a name, a type, a reference).
        if (name != u"base" && !target->AttributeExists(name))
            target->AttributeList()->Append(attribute->Duplicate(true).get());
        if (name == u"type") {
            // A type written with the prefix of the 1999 schema's own elements is one of its
            // built-in types: it moves to the prefix of the target's elements.
            WideString type = source->AttributeValue(u"type").AsText();
            if (PrefixOf(type) == source->NamePrefix())
                target->SetAttributeValue(u"type", Variant(JoinQualifiedName(target->NamePrefix(), LocalPartOf(type))));
        }
    }
}

// The content model of the new type, from what the model reports for the 1999 type.
TContentModelKind ContentModelOf(IXMLComplexTypeDef* type)
{
    Ref<IXMLElementCompositors> compositors = type->CompositorItems();
    int compositorCount = compositors ? compositors->ItemCount() : 0;
    if (compositorCount == 1) {
        switch (compositors->CompositorAt(0)->CompositorKind()) {
        case ckAll:
            return cmAllGroup;
        case ckChoice:
            return cmChoiceGroup;
        case ckSequence:
            return cmSequenceGroup;
        }
    }
    Ref<IXMLElementDefs> elements = type->ElementDefItems();
    Ref<IXMLElementGroups> groups = type->ElementGroupItems();
    if (compositorCount == 0 && (!elements || elements->ItemCount() == 0) && groups && groups->ItemCount() == 1)
        return cmGroupRef;
    return cmSequenceGroup;
}

void TXMLSchema1999Translator::TranslateComplexType(IXMLComplexTypeDef* source, IXMLNode* targetParent)
{
    Ref<IXMLComplexTypeDef> type = Require<IXMLComplexTypeDef>(targetParent->AppendElement(u"complexType", -1));
    // A content model of one group reference is refused here, as the model refuses it.
    type->SetContentModel(ContentModelOf(source));
    if (!source->IsLocalType())
        type->SetItemName(source->ItemName());

    Ref<IXMLNodeList> children = source->ChildList();
    for (int index = 0; index < children->Count(); ++index) {
        Ref<IXMLNode> child = children->At(index);
        Ref<IXMLNode> copy;
        if (auto element = Query<IXMLElementDef>(child)) {
            Ref<IXMLElementDefs> elements = type->ElementDefItems();
            if (WideString reference = element->RefTargetName(); !reference.empty())
                copy = elements->AppendElementRef(reference);
            else if (element->DataType()->IsLocalType())
                copy = elements->AppendElementDef(element->ItemName(), {});
            else
                // The target schema qualifies the bare name again, with its own prefixes.
                copy = elements->AppendElementDef(element->ItemName(), LocalPartOf(element->TypeName()));
        } else if (auto group = Query<IXMLElementGroup>(child)) {
            copy = type->ElementGroupItems()->AppendElementGroup(group->RefTargetName());
        } else if (Query<IXMLAnnotation>(child)) {
            // An annotation comes before everything else.
            copy = type->AppendElement(u"annotation", 0);
        } else if (child->Kind() == TNodeKind::Element) {
            // Attribute declarations and whatever else follow the content model.
            copy = type->AppendElement(child->LocalPart(), -1);
        } else {
            copy = AppendShallowCopy(child.get(), type.get());
        }
        CopyAttributes(child.get(), copy.get());
        if (child->HasChildren())
            CopyChildren(child.get(), copy.get());
    }
}

void TXMLSchema1999Translator::TranslateSimpleType(IXMLSimpleType* source, IXMLNode* targetParent)
{
    Ref<IXMLSimpleType> type = Require<IXMLSimpleType>(targetParent->AppendElement(u"simpleType", -1));
    // The restriction made here names the base in the target's terms: a 1999 built-in such as
    // a prefixed string type becomes the 2001 built-in with the target's schema prefix.
    type->SetBaseTypeRef(LocalPartOf(source->AttributeValue(u"base").AsText()));
    if (!source->IsLocalType())
        type->SetItemName(source->ItemName());
    // The 1999 facets sit directly in the simpleType element; they move into the restriction.
    Ref<IXMLRestrictionNode> restriction = type->RestrictionNode();
    XSDMILL_ASSERT(restriction);
    CopyChildren(source, restriction.get());
}

} // namespace

const TranslatorClass TXMLSchema1999TranslatorClass { "TXMLSchema1999Translator", nullptr, &TranslatorClass::Construct<TXMLSchema1999Translator> };

} // namespace xsdmill
