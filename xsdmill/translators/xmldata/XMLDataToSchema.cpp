/*
 * The factory is handed the address of a class record with static storage, through which an
 * importer can be constructed, and null in place of an exporter.
 */
#include "xsdmill/translators/xmldata/XMLDataToSchema.h"

#include "xsdmill/translators/xmldata/XMLDataImporter.h"
#include "xsdmill/translators/xmldata/XMLDataMessages.h"

namespace xsdmill {

const TranslatorClass TXMLDataImporterClass { "TXMLDataImporter", nullptr, &TranslatorClass::Construct<TXMLDataImporter> };

Ref<ISchemaTranslatorFactory> MakeXMLDataTranslatorFactory()
{
    return MakeRef<TXMLSchemaTranslatorFactory>(&TXMLDataImporterClass, nullptr, WideString(XMLDataMessages::FileExtension), WideString(XMLDataMessages::TranslatorDescription));
}

} // namespace xsdmill
