/*
 * Holds message texts as UTF-16 constants, some of which the node code throws in EXMLDocError;
 * those with placeholders need arguments matching in number, order and type.
 */
#pragma once

// The messages of the node lists, nodes, collections and documents.

namespace xsdmill::XMLMessages {

inline constexpr const char16_t* DOMNodeRequired = u"IDOMNode required";
inline constexpr const char16_t* InvalidNodeType = u"Invalid node type";
inline constexpr const char16_t* AttributesNotSupported = u"Attributes are not supported on this node type";
// Thrown when an element's first child is not text or has a sibling; a childless element gets an
// empty text node instead.
inline constexpr const char16_t* NotSingleTextNode = u"Element does not contain a single text node";
inline constexpr const char16_t* NodeNotFound = u"Node \"%s\" not found";
inline constexpr const char16_t* MismatchedRegisterChildNodes = u"Mismatched paramaters to RegisterChildNodes";
// Thrown in the before phase of a change, ahead of the DOM write.
inline constexpr const char16_t* NodeIsReadOnly = u"Node is readonly";
inline constexpr const char16_t* ItemTagNotInitialized = u"ItemTag property is not initialized";
inline constexpr const char16_t* NoActiveDocument = u"No active document";
inline constexpr const char16_t* FileNameBlank = u"FileName cannot be blank";
inline constexpr const char16_t* RefreshNotSupported = u"Refresh is only supported if the FileName or XML properties are set";
inline constexpr const char16_t* NoParseOptions = u"DOM Implementation does not support IDOMParseOptions";
// Takes three strings, an integer, then two more strings.
inline constexpr const char16_t* ParseErrorFormat = u"%s%s%s: %d%s%s";
inline constexpr const char16_t* ParseErrorLine = u"Line";

} // namespace xsdmill::XMLMessages
