#include "xsdmill/entry/Library.h"

#include "xsdmill/base/Locale.h"
#include "xsdmill/registry/TranslatorRegistry.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/translators/DTDSchema.h"
#include "xsdmill/translators/xmldata/XMLDataToSchema.h"
#include "xsdmill/translators/xsd99/XMLSchema1999TranslatorFactory.h"
#include "xsdmill/xml/XMLDocument.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <iterator>

#ifdef _WIN32
#include "xsdmill/xml/msxml/MSXMLVendor.h"
#else
#include "xsdmill/xml/dom/NativeVendor.h"
#endif

namespace xsdmill {

namespace {

#ifdef _WIN32
constexpr const char* DefaultVendor = "MSXML";
void StartVendor() { StartMSXMLVendor(); }
void StopVendor() { StopMSXMLVendor(); }
#else
constexpr const char* DefaultVendor = "xsdmill";
void StartVendor() { StartNativeDOMVendor(); }
void StopVendor() { StopNativeDOMVendor(); }
#endif

int g_startCount;

// The translator factories in their order of registration; each is held while registered.
using FactoryMaker = Ref<ISchemaTranslatorFactory> (*)();
constexpr FactoryMaker TranslatorFactoryMakers[] = {
    NewXMLSchema1999TranslatorFactory,
    MakeXMLDataTranslatorFactory,
    MakeDTDTranslatorFactory,
};
Ref<ISchemaTranslatorFactory> g_translatorFactories[std::size(TranslatorFactoryMakers)];

void RegisterTranslators()
{
    for (size_t i = 0; i < std::size(TranslatorFactoryMakers); ++i) {
        g_translatorFactories[i] = TranslatorFactoryMakers[i]();
        RegisterTranslatorFactory(g_translatorFactories[i].get());
    }
}

void UnregisterTranslators()
{
    for (size_t i = std::size(g_translatorFactories); i-- > 0;) {
        if (!g_translatorFactories[i])
            continue;
        UnregisterTranslatorFactory(g_translatorFactories[i].get());
        g_translatorFactories[i] = nullptr;
    }
}

} // namespace

void StartLibrary()
{
    if (g_startCount++ > 0)
        return;
    StartLocale();
    SetDefaultVendorName(DefaultVendor);
    // The class every call of the export sets; set here already, so that calls on several
    // threads at once find it set and only read it.
    DOMDocumentClassID = MSXML40DocumentClassID;
    StartVendor();
    StartXMLDocumentModule();
    StartSchemaModule();
    RegisterTranslators();
}

void StopLibrary()
{
    if (g_startCount == 0 || --g_startCount > 0)
        return;
    UnregisterTranslators();
    // The schema model releases the registry once every translator has unregistered.
    StopSchemaModule();
    StopXMLDocumentModule();
    StopVendor();
    ReleaseVendorRegistry();
}

} // namespace xsdmill
