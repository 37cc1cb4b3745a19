#pragma once

namespace xsdmill {

// Registers and removes the vendor "MSXML": the adapter over MSXML's COM classes.
void StartMSXMLVendor();
void StopMSXMLVendor();

} // namespace xsdmill
