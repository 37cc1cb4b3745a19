#include "xsdmill/xml/dom/NativeVendor.h"

namespace xsdmill {

void StartNativeDOMVendor() { }
void StopNativeDOMVendor() { }

} // namespace xsdmill
