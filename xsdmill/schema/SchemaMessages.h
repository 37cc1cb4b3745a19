/*
 * Holds the UTF-16 texts that the schema classes hand to their failure calls, such as
 * FailValidation and FailParse. Some are fixed sentences; the others carry one %s for a name or
 * other detail, so a text and its callers have to agree on whether an argument goes with it.
 */
#pragma once

// The messages of the schema model, spelled as the model has always spelled them.

namespace xsdmill::SchemaMessages {

inline constexpr const char16_t* InvalidSchemaDocument = u"Invalid or unsupported XML Schema document";
// Raised by SetItemName before it writes anything, when the item's "ref" has resolved to another
// item.
inline constexpr const char16_t* NameOnRefItem = u"Name not allowed on a ref item";
// SetReferencedItem raises this for an item directly under the schema element, before it looks at
// which target it was given.
inline constexpr const char16_t* GlobalItemWithRef = u"Global scheam items may not contain a ref";
inline constexpr const char16_t* MissingTypeName = u"Missing Type name";
inline constexpr const char16_t* LocalTypeWithName = u"Local type declarations cannot have a name.  Element: %s";
inline constexpr const char16_t* FacetsNotAllowed = u"Facets and Enumeration not allowed on this kind of datatype \"%s\"";
inline constexpr const char16_t* InvalidBuiltInTypeName = u"Invalid built-in type name \"%s\"";
inline constexpr const char16_t* InvalidDerivation = u"Invalid complex type derivation: %s";
inline constexpr const char16_t* SetGroupRefProperty = u"Set the GroupRef property for the cmGroupRef content model";
inline constexpr const char16_t* InvalidGroupDeclaration = u"Invalid group declaration in \"%s\"";
inline constexpr const char16_t* ContentModelNotSet = u"ContentModel not set";
inline constexpr const char16_t* UnknownDatatype = u"Unknown datatype \"%s\"";
inline constexpr const char16_t* NotOnRefItem = u"%s cannot be set on a ref item";
// A bad schema must not send the model round in circles.
inline constexpr const char16_t* GroupRefersToItself = u"Group \"%s\" refers to itself";
inline constexpr const char16_t* AttributeGroupRefersToItself = u"Attribute group \"%s\" refers to itself";
// Raised by ReferencedItem, with the text of "ref", when resolving an item asks for that same item
// again.
inline constexpr const char16_t* ReferenceLoops = u"The reference \"%s\" leads back to itself";

} // namespace xsdmill::SchemaMessages
