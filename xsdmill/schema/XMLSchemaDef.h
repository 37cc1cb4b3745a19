#pragma once

#include "xsdmill/schema/SchemaNodeClasses.h"
#include "xsdmill/schema/XMLSchemaInterfaces.h"
#include "xsdmill/xml/XMLNode.h"

#include <vector>

namespace xsdmill {

class LinkedSchemaFamily;

// The node of the "schema" element: the schema-level collections, the built-in types, the
// schema-level attributes, the qualification of type names and the loading of linked schemas.
class TXMLSchemaDef : public TXMLNode, public WeakTarget, public virtual IXMLSchemaDef {
public:
    explicit TXMLSchemaDef(const NodeCreation& creation);
    ~TXMLSchemaDef() override;

    // Registers the child classes and creates the nine collections.
    void AfterCreate() override;

    Ref<IXMLAnnotationItems> AnnotationItems() override { return m_annotationItems; }
    Ref<IXMLAttributeDefs> AttributeDefs() override { return m_attributeDefs; }
    TFormKind AttributeFormDefault() override;
    Ref<IXMLAttributeGroups> AttributeGroups() override { return m_attributeGroups; }
    Ref<IXMLSimpleTypeDefs> BuiltInTypeDefs() override;
    Ref<IXMLComplexTypeDefs> ComplexTypeDefs() override { return m_complexTypeDefs; }
    Ref<IXMLElementDefs> ElementDefs() override { return m_elementDefs; }
    TFormKind ElementFormDefault() override;
    Ref<IXMLElementGroups> ElementGroups() override { return m_elementGroups; }
    Ref<IXMLSchemaDocument> SchemaDocument() override;
    Ref<IXMLSchemaImports> SchemaImports() override { return m_imports; }
    Ref<IXMLSchemaIncludes> SchemaIncludes() override { return m_includes; }
    Ref<IXMLSimpleTypeDefs> SimpleTypeDefs() override { return m_simpleTypeDefs; }
    bool StrictTypeNames() override { return m_strictTypeNames; }
    Variant TargetNamespace() override { return AttributeValue(u"targetNamespace"); }
    WideString TargetPrefix() override { return m_targetPrefix; }
    const WideString& TargetPrefixText() const { return m_targetPrefix; }
    WideString SchemaVersion() override { return AttributeValue(u"version").AsText(); }
    void SetAttributeFormDefault(TFormKind form) override;
    void SetElementFormDefault(TFormKind form) override;
    void SetStrictTypeNames(bool strict) override { m_strictTypeNames = strict; }
    void SetSchemaVersion(const WideString& version) override;
    WideString QualifyTypeName(const WideString& typeName) override;
    void RegisterAppInfoNamespace(const WideString& namespaceURI, const WideString& prefix, const NodeClass* nodeClass) override;
    void AssignTargetNamespace(const WideString& namespaceURI, const WideString& prefix) override;

    // Every name lookup of the schema resolves a prefix here, so the declarations are read
    // from the DOM elements directly rather than through attribute lists. Some MSXML builds
    // (Wine's) hand out no declaration of an element made in memory, so the declarations
    // written through this node and the element's own prefix answer as well.
    WideString ResolveNamespace(const WideString& tagOrPrefix) override;
    // Remembers the declaration for ResolveNamespace. A default declaration that the DOM
    // refuses as a namespaced attribute (Wine's MSXML does) is written as a plain attribute.
    void AddNamespaceDeclaration(const WideString& prefix, const WideString& namespaceURI) override;

    bool Is1999Schema() const { return m_is1999Schema; }
    bool HasAppInfoClasses() const { return !m_appInfoClasses.empty(); }
    const NodeClass* AppInfoClassFor(const WideString& namespaceURI) const;

    // The schema a "schemaLocation" names, loaded through the schema document's load (so a
    // DTD, an XML instance or a 1999 schema is translated). A bare file name is looked for
    // beside this schema's file. Every schema is loaded once among the schemas that reach each
    // other: `alreadyLoaded` tells the caller that the answer was loaded before and is kept
    // alive elsewhere.
    Ref<IXMLSchemaDef> LoadReferencedSchema(const WideString& location, bool* alreadyLoaded = nullptr);

private:
    struct AppInfoEntry {
        WideString prefix;
        WideString namespaceURI;
        const NodeClass* nodeClass;
    };

    LinkedSchemaFamily& Family();
    WideString ResolveLocation(const WideString& location);

    Ref<IXMLAnnotationItems> m_annotationItems;
    Ref<IXMLAttributeDefs> m_attributeDefs;
    Ref<IXMLAttributeGroups> m_attributeGroups;
    Ref<IXMLSimpleTypeDefs> m_builtInTypes;
    Ref<IXMLComplexTypeDefs> m_complexTypeDefs;
    Ref<IXMLElementDefs> m_elementDefs;
    Ref<IXMLElementGroups> m_elementGroups;
    Ref<IXMLSimpleTypeDefs> m_simpleTypeDefs;
    std::vector<AppInfoEntry> m_appInfoClasses;
    Ref<IXMLSchemaImports> m_imports;
    Ref<IXMLSchemaIncludes> m_includes;
    std::vector<std::pair<WideString, WideString>> m_writtenDeclarations;
    WideString m_targetPrefix;
    bool m_strictTypeNames { false };
    bool m_is1999Schema { false };
    Ref<LinkedSchemaFamily> m_family;
};

} // namespace xsdmill
