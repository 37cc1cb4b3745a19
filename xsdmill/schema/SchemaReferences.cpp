// Import and include entries, which load the schema they name on first use, and notations.

#include "xsdmill/schema/SchemaNode.h"
#include "xsdmill/schema/XMLSchemaDef.h"

namespace xsdmill {

namespace {

// Resolves a schemaLocation to a schema object through the owning schema. The result is kept in
// one of two ways: a counted reference when this entry caused the load, or a weak link when the
// schema was loaded already.
class TXMLSchemaDocRef : public TXMLSchemaItem, public virtual IXMLSchemaReference {
public:
    using TXMLSchemaItem::TXMLSchemaItem;

    WideString LinkLocation() override { return AttributeText(u"schemaLocation"); }
    void SetLinkLocation(const WideString& location) override { SetAttributeValue(u"schemaLocation", location); }

    Ref<IXMLSchemaDef> LinkedSchema() override
    {
        if (m_linkedSchema)
            return m_linkedSchema;
        // The raw interface pointer may be used only while the weak link is alive; once that
        // schema is gone, control falls through and loads it again.
        if (m_sharedSchema.get())
            return Ref<IXMLSchemaDef>(m_sharedSchemaInterface);
        auto* schema = OwningSchemaDefObject();
        // An entry outside a schema has nothing to load through and gives null.
        if (!schema)
            return nullptr;
        bool alreadyLoaded = false;
        auto linked = schema->LoadReferencedSchema(LinkLocation(), &alreadyLoaded);
        // Nothing is kept after a failed load, so the next call tries again.
        if (!linked)
            return nullptr;
        // A schema loaded before is held by whoever loaded it; holding it here as well would
        // make schemas that link each other hold each other for ever.
        if (alreadyLoaded) {
            // The weak link needs the concrete class, while callers need the interface, so both
            // pointers are stored together.
            m_sharedSchema.Reset(dynamic_cast<TXMLSchemaDef*>(linked.get()));
            m_sharedSchemaInterface = linked.get();
        } else {
            m_linkedSchema = linked;
        }
        return linked;
    }

private:
    Ref<IXMLSchemaDef> m_linkedSchema;
    WeakLink<TXMLSchemaDef> m_sharedSchema;
    IXMLSchemaDef* m_sharedSchemaInterface { nullptr };
};

class TXMLSchemaImport final : public TXMLSchemaDocRef, public virtual IXMLImportReference {
public:
    using TXMLSchemaDocRef::TXMLSchemaDocRef;
};

class TXMLSchemaInclude final : public TXMLSchemaDocRef, public virtual IXMLIncludeReference {
public:
    using TXMLSchemaDocRef::TXMLSchemaDocRef;
};

// Name, annotation and "ref" handling come from the item base; only the two identifiers are added,
// passed through as Variants so that Null stays distinct from empty text.
class TXMLNotationDef final : public TXMLSchemaItem, public virtual IXMLNotation {
public:
    using TXMLSchemaItem::TXMLSchemaItem;

    void SetPublicIdentifier(const Variant& identifier) override { SetAttributeValue(u"public", identifier); }
    void SetSystemIdentifier(const Variant& identifier) override { SetAttributeValue(u"system", identifier); }
    Variant PublicIdentifier() override { return AttributeValue(u"public"); }
    Variant SystemIdentifier() override { return AttributeValue(u"system"); }
};

} // namespace

// The C++ classes above are local to this source file, so other code reaches them through these
// descriptors. The parent links repeat the C++ inheritance and have to change with it, because
// IsOfClass reads the descriptors.
const NodeClass TXMLSchemaDocRefClass { "TXMLSchemaDocRef", &TXMLSchemaItemClass, &NodeClass::Construct<TXMLSchemaDocRef> };
const NodeClass TXMLSchemaImportClass { "TXMLSchemaImport", &TXMLSchemaDocRefClass, &NodeClass::Construct<TXMLSchemaImport> };
const NodeClass TXMLSchemaIncludeClass { "TXMLSchemaInclude", &TXMLSchemaDocRefClass, &NodeClass::Construct<TXMLSchemaInclude> };
const NodeClass TXMLNotationDefClass { "TXMLNotationDef", &TXMLSchemaItemClass, &NodeClass::Construct<TXMLNotationDef> };

} // namespace xsdmill
