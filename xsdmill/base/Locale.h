#pragma once

namespace xsdmill {

// The user's decimal separator, read once when the library starts (see StartLocale).
char16_t DecimalSeparator();
void StartLocale();

} // namespace xsdmill
