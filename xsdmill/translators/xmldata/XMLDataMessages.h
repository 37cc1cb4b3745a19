#pragma once

// The texts of the XML data importer.

namespace xsdmill::XMLDataMessages {

inline constexpr const char16_t* TranslatorDescription = u"XMLData to XML Schema Translator (.xml -> .xsd)";
inline constexpr const char16_t* FileExtension = u".xml";

} // namespace xsdmill::XMLDataMessages
