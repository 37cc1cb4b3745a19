#pragma once

// The texts of the 1999 schema translator.

namespace xsdmill::Schema1999Strings {

inline constexpr const char16_t* TranslatorDescription = u"1999 XML Schema Translator (.xsd <-> .xsd)";
inline constexpr const char16_t* FileExtension = u".xsd";

} // namespace xsdmill::Schema1999Strings
