#include "xsdmill/xml/msxml/MSXMLVendor.h"

namespace xsdmill {

void StartMSXMLVendor() { }
void StopMSXMLVendor() { }

} // namespace xsdmill
