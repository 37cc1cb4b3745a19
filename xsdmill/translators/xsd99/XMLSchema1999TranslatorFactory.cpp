/*
 * Tells 1999 schemas from other files of the same extension by content: after the base class
 * accepts the name, the file is loaded and its root element is asked for the 1999 namespace.
 */
#include "xsdmill/translators/xsd99/XMLSchema1999TranslatorFactory.h"

#include "xsdmill/schema/SchemaNames.h"
#include "xsdmill/translators/xsd99/Schema1999Strings.h"
#include "xsdmill/translators/xsd99/XMLSchema1999Translator.h"
#include "xsdmill/xml/XMLDocument.h"

#include <exception>

namespace xsdmill {

TXMLSchema1999TranslatorFactory::TXMLSchema1999TranslatorFactory(const TranslatorClass* importerClass, const TranslatorClass* exporterClass, WideString fileExtension, WideString description)
    : TXMLSchemaTranslatorFactory(importerClass, exporterClass, std::move(fileExtension), std::move(description))
{
}

bool TXMLSchema1999TranslatorFactory::AcceptsImport(const WideString& fileName)
{
    // The base check comes first, so a file it refuses is never opened or parsed.
    if (!TXMLSchemaTranslatorFactory::AcceptsImport(fileName))
        return false;
    // Only an answer leaves the probe: a file that does not load is simply not a 1999 schema.
    try {
        Ref<IXMLDocument> document = OpenXMLFile(fileName);
        if (document->IsEmpty())
            return false;
        Ref<IXMLNode> root = document->RootElement();
        // The prefix does not matter, only the namespace: a root that declares just the 2001 one
        // gives false, as does a null root.
        return root && root->LookupNamespaceDeclaration(XMLSchema1999NamespaceURI);
    } catch (const std::exception&) {
        return false;
    }
}

Ref<ISchemaTranslatorFactory> NewXMLSchema1999TranslatorFactory()
{
    return MakeRef<TXMLSchema1999TranslatorFactory>(&TXMLSchema1999TranslatorClass, nullptr, Schema1999Strings::FileExtension, Schema1999Strings::TranslatorDescription);
}

} // namespace xsdmill
