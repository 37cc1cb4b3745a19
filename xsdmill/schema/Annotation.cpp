// Annotations with their appinfo and documentation entries. The content of an appinfo element
// may get a node class of its own, chosen by the namespace of its first attribute.

#include "xsdmill/schema/SchemaCollections.h"
#include "xsdmill/schema/SchemaNode.h"
#include "xsdmill/schema/XMLSchemaDef.h"
#include "xsdmill/xml/XMLDocument.h"

namespace xsdmill {

namespace {

// Gives annotation elements and their entries node objects. An annotation maps its documentation
// and appinfo children to one shared item class and hands out a collection for each, made at the
// first request and kept. When a child node is to be created, the annotation first asks the owning
// schema whether a class is registered for the namespace of the child's first attribute, and falls
// back to the usual creation if not.
class TXMLAnnotation final : public TXMLSchemaNode, public virtual IXMLAnnotation {
public:
    using TXMLSchemaNode::TXMLSchemaNode;

    void AfterCreate() override
    {
        static constexpr ClassChildClass Children[] = {
            { u"documentation", &TXMLAnnotationItemClass },
            { u"appinfo", &TXMLAnnotationItemClass },
        };
        UseChildClasses(Children);
        TXMLSchemaNode::AfterCreate();
    }

    Ref<IXMLAppInfoCollection> AppInfoItems() override
    {
        if (!m_appInfoItems)
            m_appInfoItems = Query<IXMLAppInfoCollection>(CreateHostedCollection(&TXMLAppInfoCollectionClass, InterfaceIdOf<IXMLAppInfoItem>(), u"appinfo", {}));
        return m_appInfoItems;
    }

    Ref<IXMLDocumentationCollection> DocumentationItems() override
    {
        if (!m_documentationItems)
            m_documentationItems = Query<IXMLDocumentationCollection>(CreateHostedCollection(&TXMLDocumentationCollectionClass, InterfaceIdOf<IXMLDocumentationItem>(), u"documentation", {}));
        return m_documentationItems;
    }

    bool ContainsAppInfo() override { return ChildElementExists(u"appinfo"); }
    bool ContainsDocumentation() override { return ChildElementExists(u"documentation"); }

    Ref<IXMLNode> NewChildNode(IDOMNode* node) override
    {
        // A registered class bypasses the base method, so parent and document have to be filled in
        // here by hand.
        if (auto* nodeClass = AppInfoClassOf(node)) {
            NodeCreation creation;
            creation.domNode = node;
            creation.parent = this;
            creation.document = DocumentObject();
            return CreateNodeObject(nodeClass, creation);
        }
        return TXMLSchemaNode::NewChildNode(node);
    }

private:
    // Null means no special class, and NewChildNode then takes the ordinary path. The element's
    // own name is not tested, and the schema is asked whether it has such classes before the
    // attributes are read.
    const NodeClass* AppInfoClassOf(IDOMNode* node)
    {
        if (!node || node->NodeType() != static_cast<int>(TNodeKind::Element))
            return nullptr;
        auto* schema = OwningSchemaDefObject();
        if (!schema || !schema->HasAppInfoClasses())
            return nullptr;
        auto attributes = node->Attributes();
        if (!attributes || attributes->Length() == 0)
            return nullptr;
        // Only the first attribute counts, so attribute order matters. An unprefixed source="a" in
        // first place has no namespace and gives null, whatever follows it.
        WideString namespaceURI = attributes->Item(0)->NamespaceURI();
        return namespaceURI.empty() ? nullptr : schema->AppInfoClassFor(namespaceURI);
    }

    Ref<IXMLAppInfoCollection> m_appInfoItems;
    Ref<IXMLDocumentationCollection> m_documentationItems;
};

// Both interfaces sit on one class, so a query for either succeeds on a documentation and on an
// appinfo entry alike; the interface does not tell them apart.
class TXMLAnnotationItem final : public TXMLSchemaNode, public virtual IXMLDocumentationItem, public virtual IXMLAppInfoItem {
public:
    using TXMLSchemaNode::TXMLSchemaNode;

    Variant SourceUri() override { return AttributeValue(u"source"); }
    void SetSourceUri(const Variant& uri) override { SetAttributeValue(u"source", uri); }
};

} // namespace

const NodeClass TXMLAnnotationClass { "TXMLAnnotation", &TXMLSchemaNodeClass, &NodeClass::Construct<TXMLAnnotation> };
const NodeClass TXMLAnnotationItemClass { "TXMLAnnotationItem", &TXMLSchemaNodeClass, &NodeClass::Construct<TXMLAnnotationItem> };

} // namespace xsdmill
