/*
 * Turns a "schema" element into the root object of the schema model. Creation ties the child
 * element names to node classes and sets up the collections over them. Type names are then
 * qualified against the built-in and own simple types first and the target prefix second. Imports
 * and includes share one loader, which consults a table common to the linked schemas before it
 * opens a document. The built-in types and that table are made on first use, so code must reach
 * them through BuiltInTypeDefs and Family rather than through the fields.
 */
#include "xsdmill/schema/XMLSchemaDef.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Path.h"
#include "xsdmill/schema/SchemaCollections.h"
#include "xsdmill/schema/SchemaNames.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/xml/NodeNames.h"
#include "xsdmill/xml/XMLDocument.h"

namespace xsdmill {

const NodeClass TXMLSchemaDefClass { "TXMLSchemaDef", &TXMLNodeClass, &NodeClass::Construct<TXMLSchemaDef> };

// The schemas that reach each other through imports and includes, by the location each was
// loaded from, so that each is loaded once. The links are weak: the import and include entries
// hold what they loaded.
class LinkedSchemaFamily final : public RefCounted {
public:
    // Locations are compared character by character, so callers must pass the resolved form that
    // Add received. The answer is a plain pointer; a caller that keeps it has to take a reference.
    TXMLSchemaDef* Find(const WideString& location)
    {
        for (auto& member : m_members) {
            if (member.location == location)
                return member.schema.get();
        }
        return nullptr;
    }
    void Add(const WideString& location, TXMLSchemaDef* schema)
    {
        for (auto& member : m_members) {
            if (member.location == location) {
                // Relinking the existing entry keeps one member per location, so a schema loaded
                // again takes the place of the earlier one.
                member.schema.Reset(schema);
                return;
            }
        }
        m_members.push_back({ location, WeakLink<TXMLSchemaDef>(schema) });
    }

private:
    struct Member {
        WideString location;
        WeakLink<TXMLSchemaDef> schema;
    };
    std::vector<Member> m_members;
};

namespace {

template<typename I>
Ref<I> HostCollection(TXMLNode* host, const NodeClass* collectionClass, const InterfaceId& itemInterface, const char16_t* itemTag)
{
    return Query<I>(host->CreateHostedCollection(collectionClass, itemInterface, itemTag, {}));
}

const char16_t* FormText(TFormKind form)
{
    return form == fkQualified ? u"qualified" : u"unqualified";
}


} // namespace

TXMLSchemaDef::TXMLSchemaDef(const NodeCreation& creation)
    : TXMLNode(creation)
{
}

TXMLSchemaDef::~TXMLSchemaDef() = default;

void TXMLSchemaDef::AfterCreate()
{
    // The two lists are matched by position: the first name goes with the first class, and so on.
    // A new child needs an entry at the same place in both.
    RegisterChildNodes(
        { u"import", u"include", u"annotation", u"simpleType", u"complexType", u"element", u"group", u"attribute", u"attributeGroup", u"notation" },
        { &TXMLSchemaImportClass, &TXMLSchemaIncludeClass, &TXMLAnnotationClass, &TXMLSimpleTypeDefClass, &TXMLComplexTypeDefClass,
            &TXMLElementDefClass, &TXMLElementGroupClass, &TXMLAttributeDefClass, &TXMLAttributeGroupClass, &TXMLNotationDefClass });
    m_complexTypeDefs = HostCollection<IXMLComplexTypeDefs>(this, &TXMLComplexTypeDefsClass, InterfaceIdOf<IXMLComplexTypeDef>(), u"complexType");
    m_simpleTypeDefs = HostCollection<IXMLSimpleTypeDefs>(this, &TXMLSimpleTypeDefsClass, InterfaceIdOf<IXMLSimpleType>(), u"simpleType");
    m_attributeDefs = HostCollection<IXMLAttributeDefs>(this, &TXMLAttributeDefsClass, InterfaceIdOf<IXMLAttributeDecl>(), u"attribute");
    m_attributeGroups = HostCollection<IXMLAttributeGroups>(this, &TXMLAttributeGroupsClass, InterfaceIdOf<IXMLAttrGroup>(), u"attributeGroup");
    m_elementDefs = HostCollection<IXMLElementDefs>(this, &TXMLElementDefsClass, InterfaceIdOf<IXMLElementDef>(), u"element");
    m_elementGroups = HostCollection<IXMLElementGroups>(this, &TXMLElementGroupsClass, InterfaceIdOf<IXMLElementGroup>(), u"group");
    m_annotationItems = HostCollection<IXMLAnnotationItems>(this, &TXMLAnnotationCollectionClass, InterfaceIdOf<IXMLAnnotation>(), u"annotation");
    m_imports = HostCollection<IXMLSchemaImports>(this, &TXMLSchemaImportsClass, InterfaceIdOf<IXMLImportReference>(), u"import");
    m_includes = HostCollection<IXMLSchemaIncludes>(this, &TXMLSchemaIncludesClass, InterfaceIdOf<IXMLIncludeReference>(), u"include");
    // The namespace is compared once and the answer kept. Is1999Schema decides, among other
    // things, whether a simple type's base is read from the type or from its restriction.
    m_is1999Schema = SameNamespaceText(NamespaceName(), XMLSchema1999NamespaceURI);
    TXMLNode::AfterCreate();
}

// Only the exact text "qualified" counts. A missing attribute or any other value means
// unqualified.
TFormKind TXMLSchemaDef::AttributeFormDefault()
{
    return AttributeValue(u"attributeFormDefault") == Variant(u"qualified") ? fkQualified : fkUnqualified;
}

TFormKind TXMLSchemaDef::ElementFormDefault()
{
    return AttributeValue(u"elementFormDefault") == Variant(u"qualified") ? fkQualified : fkUnqualified;
}

void TXMLSchemaDef::SetAttributeFormDefault(TFormKind form)
{
    SetAttributeValue(u"attributeFormDefault", FormText(form));
}

void TXMLSchemaDef::SetElementFormDefault(TFormKind form)
{
    SetAttributeValue(u"elementFormDefault", FormText(form));
}

void TXMLSchemaDef::SetSchemaVersion(const WideString& version)
{
    SetAttributeValue(u"version", version);
}

// Builds the holder of the built-in types on first use. Its element is created by the DOM document
// but not attached to the schema element here; with the prefix "xs" its tag is "xs:schemaTypes".
Ref<IXMLSimpleTypeDefs> TXMLSchemaDef::BuiltInTypeDefs()
{
    if (m_builtInTypes)
        return m_builtInTypes;
    auto* document = DocumentObject();
    // A schema node without a document object falls back on the DOM document that owns its
    // element.
    auto domDocument = document ? document->UnderlyingDocument() : DOMNode()->OwnerDocument();
    WideString tag = JoinQualifiedName(NamePrefix(), u"schemaTypes");
    WideString namespaceURI = NamespaceName();
    Ref<IDOMNode> element = namespaceURI.empty() ? Ref<IDOMNode>(domDocument->CreateElement(tag)) : Ref<IDOMNode>(domDocument->CreateElementNS(namespaceURI, tag));
    NodeCreation creation;
    creation.domNode = element.get();
    creation.document = document;
    auto types = CreateNodeObject(&TXMLBuiltInTypesClass, creation);
    auto* collection = dynamic_cast<TXMLBuiltInTypes*>(types.get());
    XSDMILL_ASSERT(collection);
    collection->SetItemInterface(InterfaceIdOf<IXMLSimpleType>());
    collection->SetItemTag(u"simpleType");
    collection->SetItemNamespace(namespaceURI);
    // The holder is created without a parent node, so its schema has to be given to it explicitly.
    collection->SetSchemaDefinition(this);
    m_builtInTypes = Query<IXMLSimpleTypeDefs>(types);
    return m_builtInTypes;
}

// A schema node may belong to a document that is not a schema document; that case throws, so
// callers never get null.
Ref<IXMLSchemaDocument> TXMLSchemaDef::SchemaDocument()
{
    auto document = Query<IXMLSchemaDocument>(Document());
    if (!document)
        throw EInterfaceNotSupported();
    return document;
}

// With the schema prefix "xs" and the target prefix "tns", "string" becomes "xs:string" when the
// simple type lookup knows it, and "Address" becomes "tns:Address" when it does not. A name that
// has a prefix is returned untouched, which makes repeated calls harmless.
WideString TXMLSchemaDef::QualifyTypeName(const WideString& typeName)
{
    if (HasPrefix(typeName))
        return typeName;
    WideString schemaPrefix = NamePrefix();
    if (!schemaPrefix.empty()) {
        WideString prefixed = JoinQualifiedName(schemaPrefix, typeName);
        // A built-in type made before answers by its name as written, whatever the schema's own
        // types hold, and without resolving the prefix (the search of the schema's own types
        // resolves it first). Most names qualified are such types.
        if (BuiltInTypeDefs()->IndexOfSchemaItem(prefixed) != -1 || m_simpleTypeDefs->FindSimpleType(prefixed))
            return prefixed;
    }
    // The target prefix is set only by AssignTargetNamespace. While it is empty, a name that
    // matched no simple type stays without a prefix.
    if (!m_targetPrefix.empty())
        return JoinQualifiedName(m_targetPrefix, typeName);
    return typeName;
}

// Registering a namespace again replaces its node class but keeps the prefix of the first call.
// The namespace is declared only if no declaration for it is found, so an existing prefix stays in
// use.
void TXMLSchemaDef::RegisterAppInfoNamespace(const WideString& namespaceURI, const WideString& prefix, const NodeClass* nodeClass)
{
    for (auto& entry : m_appInfoClasses) {
        if (SameNamespaceText(entry.namespaceURI, namespaceURI)) {
            entry.nodeClass = nodeClass;
            return;
        }
    }
    m_appInfoClasses.push_back({ prefix, namespaceURI, nodeClass });
    if (!LookupNamespaceDeclaration(namespaceURI))
        AddNamespaceDeclaration(prefix, namespaceURI);
}

const NodeClass* TXMLSchemaDef::AppInfoClassFor(const WideString& namespaceURI) const
{
    for (auto& entry : m_appInfoClasses) {
        if (SameNamespaceText(entry.namespaceURI, namespaceURI))
            return entry.nodeClass;
    }
    return nullptr;
}

// An empty prefix makes the target namespace the default one, and QualifyTypeName then leaves the
// schema's own names bare.
void TXMLSchemaDef::AssignTargetNamespace(const WideString& namespaceURI, const WideString& prefix)
{
    SetAttributeValue(u"targetNamespace", namespaceURI);
    m_targetPrefix = prefix;
    AddNamespaceDeclaration(prefix, namespaceURI);
}

// Accepts a whole name or just its prefix: "tns:Address" and "tns" both look for the attribute
// "xmlns:tns". An empty prefix gives an empty answer, so the default namespace is not resolved
// here.
WideString TXMLSchemaDef::ResolveNamespace(const WideString& tagOrPrefix)
{
    WideString prefix = HasPrefix(tagOrPrefix) ? PrefixOf(tagOrPrefix) : tagOrPrefix;
    if (prefix.empty())
        return {};
    WideString declaration = JoinQualifiedName(u"xmlns", prefix);
    // The walk goes from this element outwards and ends at the first node that is not an element,
    // normally the document. The nearest declaration therefore wins, as XML scoping demands.
    for (Ref<IDOMNode> node = DOMNode(); node; node = node->ParentNode()) {
        auto element = Query<IDOMElement>(node);
        if (!element)
            break;
        WideString namespaceURI = element->GetAttribute(declaration);
        if (!namespaceURI.empty())
            return namespaceURI;
    }
    for (auto& [writtenPrefix, namespaceURI] : m_writtenDeclarations) {
        if (writtenPrefix == prefix)
            return namespaceURI;
    }
    if (prefix == NamePrefix())
        return NamespaceName();
    return TXMLNode::ResolveNamespace(tagOrPrefix);
}

void TXMLSchemaDef::AddNamespaceDeclaration(const WideString& prefix, const WideString& namespaceURI)
{
    if (prefix.empty()) {
        try {
            TXMLNode::AddNamespaceDeclaration(prefix, namespaceURI);
        } catch (const Exception&) {
            SetAttributeValue(u"xmlns", namespaceURI);
        }
        // A default declaration is not remembered, because ResolveNamespace returns before it
        // reads the list when the prefix is empty.
        return;
    }
    // The base call comes first, so a declaration it refuses with an exception is not remembered
    // either.
    TXMLNode::AddNamespaceDeclaration(prefix, namespaceURI);
    m_writtenDeclarations.emplace_back(prefix, namespaceURI);
}

// The schema enters itself under its own file name, so that an import leading back to it finds
// this object instead of loading the file again. A document without a file name has no location to
// enter.
LinkedSchemaFamily& TXMLSchemaDef::Family()
{
    if (!m_family) {
        m_family = MakeRef<LinkedSchemaFamily>();
        if (auto* document = DocumentObject(); document && !document->FileName().empty())
            m_family->Add(document->FileName(), this);
    }
    return *m_family;
}

// A location with any path delimiter is used as written. With "\" as the delimiter, "types.xsd"
// named in "C:\schemas\order.xsd" becomes "C:\schemas\types.xsd": the last delimiter is at index
// 10, so the first 11 characters are kept.
WideString TXMLSchemaDef::ResolveLocation(const WideString& location)
{
    if (location.find_first_of(PathDelimiters) != WideString::npos)
        return location;
    auto* document = DocumentObject();
    WideString fileName = document ? document->FileName() : WideString();
    size_t folderEnd = fileName.find_last_of(PathDelimiters);
    if (folderEnd == WideString::npos)
        return location;
    return fileName.substr(0, folderEnd + 1) + location;
}

// An empty location gives null, which is not a failure; a file that cannot be loaded or is no
// schema ends in an exception from the load.
Ref<IXMLSchemaDef> TXMLSchemaDef::LoadReferencedSchema(const WideString& location, bool* alreadyLoaded)
{
    if (alreadyLoaded)
        *alreadyLoaded = false;
    if (location.empty())
        return nullptr;
    WideString resolved = ResolveLocation(location);
    // Family must run before m_family is handed on below, since it creates the table when there is
    // none.
    auto& family = Family();
    if (auto* known = family.Find(resolved)) {
        if (alreadyLoaded)
            *alreadyLoaded = true;
        return Ref<IXMLSchemaDef>(known);
    }
    auto document = LoadSchemaDocument(resolved);
    auto loaded = document->SchemaDefinition();
    auto* loadedObject = dynamic_cast<TXMLSchemaDef*>(loaded.get());
    XSDMILL_ASSERT(loadedObject);
    family.Add(resolved, loadedObject);
    // Sharing the table lets the loaded schema's own later references find what this one has
    // loaded, and the other way round.
    loadedObject->m_family = m_family;
    // The app info classes registered so far are passed on, so that annotations in the loaded
    // schema are served by the same node classes. This may add namespace declarations to its root.
    for (auto& entry : m_appInfoClasses)
        loaded->RegisterAppInfoNamespace(entry.namespaceURI, entry.prefix, entry.nodeClass);
    return loaded;
}

} // namespace xsdmill
