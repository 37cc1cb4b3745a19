#pragma once

// The XML data importer as the library registers it: an importer of ".xml" files, no exporter.

#include "xsdmill/registry/TranslatorRegistry.h"

namespace xsdmill {

extern const TranslatorClass TXMLDataImporterClass;

// A new factory for TXMLDataImporter, the extension ".xml" and the description
// "XMLData to XML Schema Translator (.xml -> .xsd)".
Ref<ISchemaTranslatorFactory> MakeXMLDataTranslatorFactory();

} // namespace xsdmill
