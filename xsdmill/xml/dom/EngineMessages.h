/*
 * Holds the text patterns for the engine's errors; where a pattern has placeholders, Format fills
 * them in for the DOMException. They are filled by position, so the arguments at each throw must
 * match the pattern in order and type, and a reworded text must keep its placeholders in the same
 * order.
 */
#pragma once

// The messages of the native DOM engine.

namespace xsdmill::dom::Messages {

inline constexpr const char16_t* ForeignNode = u"The node was not made by DOM Vendor \"%s\"";
inline constexpr const char16_t* HierarchyRequest = u"A %s node cannot be inserted into a %s node";
inline constexpr const char16_t* InsertAncestor = u"A node cannot be inserted into itself or into one of its descendants";
inline constexpr const char16_t* SecondDocumentElement = u"The document already has a document element";
inline constexpr const char16_t* SecondDocumentType = u"The document already has a document type";
inline constexpr const char16_t* TextAtDocumentLevel = u"Only white space text can be a child of a document";
inline constexpr const char16_t* NotAChild = u"The node is not a child of this node";
inline constexpr const char16_t* AttributeInUse = u"The attribute \"%s\" already belongs to another element";
// Also raised for an attribute that belongs to another element or to none.
inline constexpr const char16_t* AttributeNotFound = u"The attribute \"%s\" is not an attribute of this element";
// AttributeArgument fills this with the node's name, and raises it on removal as well as on
// storing.
inline constexpr const char16_t* NotAnAttribute = u"A %s node cannot be stored in an attribute map";
inline constexpr const char16_t* ReadOnlyMap = u"The map of a document type cannot be changed";
// Covers misplaced colons too: CheckQualifiedName raises it for "a:", ":a" and "a:b:c", although
// each character in them is allowed.
inline constexpr const char16_t* InvalidName = u"The name \"%s\" contains an invalid character";
// The qualified name goes first, then the namespace; for "a:b" without a namespace the second pair
// of quotes stays empty.
inline constexpr const char16_t* NamespaceMismatch = u"The name \"%s\" cannot be used with the namespace \"%s\"";
inline constexpr const char16_t* IndexSize = u"The offset %d or count %d lies outside the text of length %d";
inline constexpr const char16_t* NotText = u"The text of a %s node cannot be set";
inline constexpr const char16_t* CannotImportDocument = u"A document node cannot be imported";
inline constexpr const char16_t* UnsupportedSource = u"Only a file name can be loaded";
inline constexpr const char16_t* UnsupportedDestination = u"Only a file name can be a save destination";
inline constexpr const char16_t* UnsupportedEncoding = u"The encoding \"%s\" cannot be written";
inline constexpr const char16_t* DefaultNotQualifiedName = u"The default attribute \"%s\" of the document type is not a qualified name";
inline constexpr const char16_t* LiteralWithBothQuotes = u"The identifier \"%s\" holds both kinds of quote and cannot be written";
inline constexpr const char16_t* EntityExpansionLimit = u"Entity references expand the document to more than %d bytes of text, far more than its size";
// The code point is a %s, so the caller passes its digits already as text.
inline constexpr const char16_t* CannotWriteCharacter = u"The character U+%s cannot be written in the encoding \"%s\" here";

} // namespace xsdmill::dom::Messages
