#pragma once

namespace xsdmill {

// Registers and removes the vendor "xsdmill": the native DOM engine.
void StartNativeDOMVendor();
void StopNativeDOMVendor();

} // namespace xsdmill
