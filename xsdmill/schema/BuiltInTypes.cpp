// The built-in simple types, created by name the first time each is asked for.

#include "xsdmill/schema/SchemaCollections.h"
#include "xsdmill/schema/SchemaMessages.h"
#include "xsdmill/schema/SchemaNameTables.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/schema/XMLSchemaDef.h"
#include "xsdmill/xml/NodeNames.h"

namespace xsdmill {

// Fills the collection of built-in simple types on demand: a lookup that misses checks the name
// and, if it is a valid built-in name, appends a simpleType element for it. An invalid name gives
// null from a lookup but a validation failure from a direct append.
const NodeClass TXMLBuiltInTypesClass { "TXMLBuiltInTypes", &TXMLSimpleTypeDefsClass, &NodeClass::Construct<TXMLBuiltInTypes> };

void TXMLBuiltInTypes::AfterCreate()
{
    RegisterChildNodeClass(u"simpleType", &TXMLSimpleTypeDefClass);
    TXMLSimpleTypeDefs::AfterCreate();
}

int TXMLBuiltInTypes::IndexOfSchemaItemResolving(const WideString& name, std::optional<WideString>&)
{
    return IndexOfItemNamed(name);
}

bool TXMLBuiltInTypes::IsValidBuiltInTypeName(const WideString& name)
{
    auto* schema = SchemaDefinition();
    if (!schema)
        return false;
    // A prefixed name must resolve to the schema's own namespace; a name without prefix skips this
    // test.
    if (HasPrefix(name) && schema->ResolveNamespace(name) != schema->NamespaceName())
        return false;
    WideString localName = LocalPartOf(name);
    // Names of the 1999 format pass only while the schema is not strict about type names.
    return IsBuiltInDatatypeName(localName) || localName == u"ur-type"
        || (!schema->StrictTypeNames() && Is1999DatatypeName(localName));
}

Ref<IXMLSimpleType> TXMLBuiltInTypes::AppendSimpleType(const WideString& name, const WideString&)
{
    if (!IsValidBuiltInTypeName(name))
        FailValidation(SchemaMessages::InvalidBuiltInTypeName, name);
    auto type = Query<IXMLSimpleType>(AppendElement(u"simpleType", -1));
    XSDMILL_ASSERT(type);
    type->SetItemName(name);
    return type;
}

Ref<IXMLSimpleType> TXMLBuiltInTypes::FindSimpleType(const WideString& name)
{
    // Searching first keeps a second request for the same name from appending a second element.
    int index = IndexOfSchemaItem(name);
    if (index != -1)
        return SimpleTypeAt(index);
    if (IsValidBuiltInTypeName(name))
        return AppendSimpleType(name, {});
    return nullptr;
}

} // namespace xsdmill
