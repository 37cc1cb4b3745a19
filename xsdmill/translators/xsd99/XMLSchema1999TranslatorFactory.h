#pragma once

#include "xsdmill/registry/TranslatorRegistry.h"

namespace xsdmill {

// Takes a ".xsd" file only when it is a schema of the 1999 draft: its root element declares a
// prefix for "http://www.w3.org/1999/XMLSchema". A file that cannot be read, or is empty, is
// refused, never reported.
class TXMLSchema1999TranslatorFactory final : public TXMLSchemaTranslatorFactory {
public:
    TXMLSchema1999TranslatorFactory(const TranslatorClass* importerClass, const TranslatorClass* exporterClass, WideString fileExtension, WideString description);

    bool AcceptsImport(const WideString& fileName) override;
};

// The factory the library registers first: it imports 1999 schemas with
// TXMLSchema1999Translator and exports nothing.
Ref<ISchemaTranslatorFactory> NewXMLSchema1999TranslatorFactory();

} // namespace xsdmill
