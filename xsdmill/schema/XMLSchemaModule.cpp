/*
 * Answers whether a local name is a built-in schema datatype or a 1999-draft one. Between
 * StartSchemaModule and StopSchemaModule the answer comes from hash sets; outside that span the
 * same arrays are scanned in order, so results don't depend on the module's state. Nothing locks
 * the shared table pointer, so start and stop must not overlap lookups on other threads.
 */
#include "xsdmill/registry/TranslatorRegistry.h"
#include "xsdmill/schema/SchemaNameTables.h"
#include "xsdmill/schema/XMLSchema.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_set>

namespace xsdmill {

namespace {

// Keep the size equal to the entries (19 + 25 + 1 = 45): a larger one pads with empty views, and
// an empty name would then match.
constexpr std::array<WideStringView, 45> BuiltInDatatypeNames {
    // The primitive datatypes.
    u"string", u"boolean", u"decimal", u"float", u"double", u"duration", u"dateTime", u"time",
    u"date", u"gYearMonth", u"gYear", u"gMonthDay", u"gDay", u"gMonth", u"hexBinary",
    u"base64Binary", u"anyURI", u"QName", u"NOTATION",
    // The derived ones.
    u"normalizedString", u"token", u"language", u"NMTOKEN", u"NMTOKENS", u"Name", u"NCName",
    u"ID", u"IDREF", u"IDREFS", u"ENTITY", u"ENTITIES", u"integer", u"nonPositiveInteger",
    u"negativeInteger", u"long", u"int", u"short", u"byte", u"nonNegativeInteger",
    u"unsignedLong", u"unsignedInt", u"unsignedShort", u"unsignedByte", u"positiveInteger",
    // The base of every simple type.
    u"anySimpleType",
};

constexpr std::array<WideStringView, 11> Schema1999DatatypeNames {
    u"timeDuration", u"binary", u"uriReference", u"timeInstant", u"recurringDate",
    u"recurringDay", u"month", u"year", u"timePeriod", u"recurringDuration", u"century",
};

struct NameTables {
    // The views point into string literals, so the sets stay valid without copying text.
    std::unordered_set<WideStringView> builtIn { BuiltInDatatypeNames.begin(), BuiltInDatatypeNames.end() };
    std::unordered_set<WideStringView> schema1999 { Schema1999DatatypeNames.begin(), Schema1999DatatypeNames.end() };
};

std::unique_ptr<NameTables> g_tables;

} // namespace

void StartSchemaModule()
{
    g_tables = std::make_unique<NameTables>();
}

void StopSchemaModule()
{
    // Lookups still work after this, through the scan.
    g_tables.reset();
    ReleaseTranslatorRegistry();
}

bool IsBuiltInDatatypeName(WideStringView localName)
{
    // Matching is exact and case-sensitive: "int" is found, "Int" and "xs:int" are not, so strip
    // the prefix first.
    return g_tables ? g_tables->builtIn.contains(localName) : IsListedName(localName, BuiltInDatatypeNames);
}

bool Is1999DatatypeName(WideStringView localName)
{
    return g_tables ? g_tables->schema1999.contains(localName) : IsListedName(localName, Schema1999DatatypeNames);
}

bool IsListedName(WideStringView text, std::span<const WideStringView> names)
{
    return std::find(names.begin(), names.end(), text) != names.end();
}

bool IsListedName(WideStringView text, std::initializer_list<WideStringView> names)
{
    // The explicit span picks the other overload; passing the list itself would recurse endlessly.
    return IsListedName(text, std::span<const WideStringView>(names.begin(), names.size()));
}

} // namespace xsdmill
