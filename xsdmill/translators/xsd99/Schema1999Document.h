#pragma once

#include "xsdmill/schema/XMLSchemaInterfaces.h"

namespace xsdmill {

// Opens a 1999 schema file as a schema document of its own kind (TXMLSchemaDoc99): the file is
// always parsed, never handed to the translator registry (which would give it back to the 1999
// translator), any root element is let through, and every "complexType" of the 1999 namespace
// is a TXMLComplexTypeDef99. Fails as the document's load fails.
Ref<IXMLSchemaDocument> Open1999SchemaDocument(const WideString& fileName);

// The complex type of a 1999 schema: element children are element definitions, and there are
// no derivation wrappers.
extern const NodeClass TXMLComplexTypeDef99Class;

} // namespace xsdmill
