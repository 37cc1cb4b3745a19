#pragma once

#include "xsdmill/schema/XMLSchemaInterfaces.h"

namespace xsdmill {

// Opens a 1999 schema file as a schema document of its own kind (TXMLSchemaDoc99): the file is
// always parsed, never handed to the translator registry (which would give it back to the 1999
// translator), any root element is let through, and every "complexType" of the 1999 namespace
// is a complex type whose "element" children are element definitions. Fails as the document's
// load fails.
Ref<IXMLSchemaDocument> Open1999SchemaDocument(const WideString& fileName);

} // namespace xsdmill
