#include "xsdmill/registry/TranslatorRegistry.h"

#include "xsdmill/base/Path.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace xsdmill {

TXMLSchemaTranslatorFactory::TXMLSchemaTranslatorFactory(const TranslatorClass* importerClass, const TranslatorClass* exporterClass, WideString fileExtension, WideString description)
    : m_descriptionText(std::move(description))
    , m_fileExtension(std::move(fileExtension))
    , m_exporterClass(exporterClass)
    , m_importerClass(importerClass)
{
}

WideString FileExtensionOf(WideStringView fileName)
{
    size_t delimiter = fileName.find_last_of(PathDelimiters);
    size_t dot = fileName.find_last_of(u'.');
    if (dot == WideStringView::npos || (delimiter != WideStringView::npos && dot < delimiter))
        return {};
    return WideString(fileName.substr(dot));
}

bool TXMLSchemaTranslatorFactory::HasAcceptedExtension(const WideString& fileName) const
{
    return EqualsIgnoringCaseInLocale(FileExtensionOf(fileName), m_fileExtension);
}

bool TXMLSchemaTranslatorFactory::AcceptsImport(const WideString& fileName)
{
    return m_importerClass && HasAcceptedExtension(fileName);
}

bool TXMLSchemaTranslatorFactory::AcceptsExport(const WideString& fileName)
{
    return m_exporterClass && HasAcceptedExtension(fileName);
}

Ref<ISchemaTranslator> TXMLSchemaTranslatorFactory::CreateExporter()
{
    return m_exporterClass ? m_exporterClass->Create() : nullptr;
}

Ref<ISchemaTranslator> TXMLSchemaTranslatorFactory::CreateImporter()
{
    return m_importerClass ? m_importerClass->Create() : nullptr;
}

namespace {

std::mutex g_lock;
std::vector<Ref<ISchemaTranslatorFactory>>* g_factories;

// A snapshot, so that factories are asked without holding the lock: a factory's acceptance test
// may load a document, and that may consult the registry again.
std::vector<Ref<ISchemaTranslatorFactory>> Factories()
{
    std::lock_guard guard(g_lock);
    return g_factories ? *g_factories : std::vector<Ref<ISchemaTranslatorFactory>> {};
}

} // namespace

void RegisterTranslatorFactory(ISchemaTranslatorFactory* factory)
{
    std::lock_guard guard(g_lock);
    if (!g_factories)
        g_factories = new std::vector<Ref<ISchemaTranslatorFactory>>;
    if (std::find(g_factories->begin(), g_factories->end(), factory) == g_factories->end())
        g_factories->emplace_back(factory);
}

void UnregisterTranslatorFactory(ISchemaTranslatorFactory* factory)
{
    Ref<ISchemaTranslatorFactory> removed;
    std::lock_guard guard(g_lock);
    if (!g_factories)
        return;
    auto found = std::find(g_factories->begin(), g_factories->end(), factory);
    if (found != g_factories->end()) {
        removed = *found;
        g_factories->erase(found);
    }
}

Ref<ISchemaTranslator> FindImporter(const NarrowString& fileName)
{
    WideString name = WideFromNarrow(fileName);
    auto factories = Factories();
    Ref<ISchemaTranslator> importer;
    for (auto it = factories.rbegin(); it != factories.rend(); ++it) {
        if ((*it)->AcceptsImport(name))
            importer = (*it)->CreateImporter();
    }
    return importer;
}

Ref<ISchemaTranslator> FindExporter(const NarrowString& fileName)
{
    WideString name = WideFromNarrow(fileName);
    auto factories = Factories();
    for (auto it = factories.rbegin(); it != factories.rend(); ++it) {
        if ((*it)->AcceptsExport(name))
            return (*it)->CreateExporter();
    }
    return nullptr;
}

void ReleaseTranslatorRegistry()
{
    std::vector<Ref<ISchemaTranslatorFactory>>* factories;
    {
        std::lock_guard guard(g_lock);
        factories = std::exchange(g_factories, nullptr);
    }
    delete factories;
}

} // namespace xsdmill
