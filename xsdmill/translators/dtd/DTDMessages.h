/*
 * Supplies the translator's description and the templates that its exceptions fill through Format.
 * Arguments go in by position: GroupsNestTooDeep takes the element name, the source name and the
 * depth limit, in that order.
 */
#pragma once

// The messages of the DTD translator.

namespace xsdmill::DTDMessages {

inline constexpr const char16_t* TranslatorDescription = u"DTD to XML Schema Translator (.dtd <-> .xsd)";
inline constexpr const char16_t* TextTooLarge = u"The DTD %s, with its parameter entities expanded, exceeds %d bytes";
inline constexpr const char16_t* ExpansionDoesNotEnd = u"The parameter entities of %s are still expanding after %d passes";
inline constexpr const char16_t* ExpansionTooCostly = u"The parameter entities of %s rewrite more than %d bytes of text before they are expanded";
inline constexpr const char16_t* GroupsNestTooDeep = u"The content model of element \"%s\" in %s nests more than %d groups";

} // namespace xsdmill::DTDMessages
