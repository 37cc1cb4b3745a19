/*
 * Keeps the file name and schema that a translation works on.
 */
#include "xsdmill/schema/SchemaTranslator.h"

namespace xsdmill {

void TXMLSchemaTranslator::TranslateFile(const WideString& fileName, IXMLSchemaDef* schemaDefinition)
{
    m_filePath = fileName;
    m_schemaDefinition = schemaDefinition;
}

} // namespace xsdmill
