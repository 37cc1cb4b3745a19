#pragma once

// The DTD translator as the library registers it: an importer of ".dtd" files, no exporter.

#include "xsdmill/registry/TranslatorRegistry.h"

namespace xsdmill {

extern const TranslatorClass DTDBaseTranslatorClass;
extern const TranslatorClass DTDImportTranslatorClass;

// A new factory for TDTDImportTranslator, the extension ".dtd" and the description
// "DTD to XML Schema Translator (.dtd <-> .xsd)".
Ref<ISchemaTranslatorFactory> MakeDTDTranslatorFactory();

} // namespace xsdmill
