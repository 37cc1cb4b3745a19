#pragma once

// The routines of the schema model: creating and loading schema documents, raising its two
// kinds of failure, the name lookup of its collections, and the module's start and stop.

#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Format.h"
#include "xsdmill/schema/XMLSchemaInterfaces.h"

#include <initializer_list>
#include <span>

namespace xsdmill {

// An active, empty schema document whose root is a "schema" element in the 2001 namespace,
// written with the schema prefix ("schema" alone when it is empty). With a target namespace
// the root also gets "targetNamespace" and a declaration of the target prefix for it.
Ref<IXMLSchemaDocument> NewSchemaDocument(const WideString& targetNamespace, const WideString& targetPrefix, const WideString& schemaPrefix);

// A new schema document without owner, loaded from the file; a file that a registered importer
// accepts is translated instead of parsed.
Ref<IXMLSchemaDocument> LoadSchemaDocument(const WideString& fileName);

// A change to the model is refused.
template<typename... Args>
[[noreturn]] void FailValidation(WideStringView pattern, const Args&... arguments)
{
    throw ESchemaValidation(Format(pattern, arguments...));
}

// Schema text cannot be understood.
template<typename... Args>
[[noreturn]] void FailParse(WideStringView pattern, const Args&... arguments)
{
    throw ESchemaParse(Format(pattern, arguments...));
}

// The text equals one of the names exactly.
bool IsListedName(WideStringView text, std::span<const WideStringView> names);
bool IsListedName(WideStringView text, std::initializer_list<WideStringView> names);

// The name lookup of a collection: in the collection, then, for the schema's own collections,
// in the linked and sibling schemas the name's prefix leads to.
inline Ref<IXMLSchemaItem> FindSchemaItem(IXMLSchemaItems* collection, const WideString& name)
{
    return collection->FindSchemaItem(name);
}

// The same, answered as I.
template<typename I>
Ref<I> FindSchemaItemAs(IXMLSchemaItems* collection, const WideString& name)
{
    return Query<I>(collection->FindSchemaItem(name));
}

// The schema module: StartSchemaModule sets up the name tables; StopSchemaModule drops them
// and releases the translator registry, after every translator has unregistered.
void StartSchemaModule();
void StopSchemaModule();

} // namespace xsdmill
