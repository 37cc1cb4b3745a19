/*
 * UTF-16 constants, either complete texts or patterns with %d and %s still to be filled;
 * Stream.cpp uses the two stream errors as prefixes and appends the file name.
 */
#pragma once

// The messages of the base layer.

namespace xsdmill::Messages {

inline constexpr const char16_t* ListIndexOutOfBounds = u"List index out of bounds (%d)";
inline constexpr const char16_t* InterfaceNotSupported = u"Interface not supported";
inline constexpr const char16_t* CannotOpenFile = u"Cannot open file %s";
inline constexpr const char16_t* AssertionFailed = u"Assertion failed: %s (%s, line %d)";
inline constexpr const char16_t* StreamReadError = u"Stream read error";
inline constexpr const char16_t* StreamWriteError = u"Stream write error";

} // namespace xsdmill::Messages
