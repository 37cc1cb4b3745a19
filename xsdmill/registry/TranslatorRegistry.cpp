/*
 * Keeps the process-wide list of translator factories and picks from it the one that reads or
 * writes a given file. A search copies the list under the lock, then asks the copied factories
 * with the lock free, latest-registered first. An import search runs through them all, so the
 * earliest acceptor wins; an export search stops at its first acceptor. The factory class defined
 * here decides by file extension and creates translators from the class references it was given,
 * where a null one means that direction is not offered.
 */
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
    // A dot before the last delimiter belongs to a folder: in "dir.v2/schema" the dot is at 3 and
    // the delimiter at 6, so there is no extension.
    if (dot == WideStringView::npos || (delimiter != WideStringView::npos && dot < delimiter))
        return {};
    return WideString(fileName.substr(dot));
}

bool TXMLSchemaTranslatorFactory::HasAcceptedExtension(const WideString& fileName) const
{
    // The extracted extension includes its dot, so the factory's own must too, as in ".dtd".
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
// Guarded by g_lock; null until the first registration and again after the release.
std::vector<Ref<ISchemaTranslatorFactory>>* g_factories;

// A snapshot, so that factories are asked without holding the lock: a factory's acceptance test
// may load a document, and that may consult the registry again. Factories count their
// references without atomics, so the snapshot takes and gives back its references under the
// lock, and calls on several threads at once may share them.
class FactorySnapshot {
public:
    FactorySnapshot()
    {
        std::lock_guard guard(g_lock);
        if (g_factories)
            m_factories = *g_factories;
    }
    ~FactorySnapshot()
    {
        std::lock_guard guard(g_lock);
        // Cleared here because the member's own destructor runs after the guard has unlocked.
        m_factories.clear();
    }
    FactorySnapshot(const FactorySnapshot&) = delete;
    FactorySnapshot& operator=(const FactorySnapshot&) = delete;

    auto rbegin() const { return m_factories.rbegin(); }
    auto rend() const { return m_factories.rend(); }

private:
    std::vector<Ref<ISchemaTranslatorFactory>> m_factories;
};

} // namespace

void RegisterTranslatorFactory(ISchemaTranslatorFactory* factory)
{
    std::lock_guard guard(g_lock);
    if (!g_factories)
        g_factories = new std::vector<Ref<ISchemaTranslatorFactory>>;
    // Registering a factory again changes neither its place nor the count, so one unregistration
    // removes it.
    if (std::find(g_factories->begin(), g_factories->end(), factory) == g_factories->end())
        g_factories->emplace_back(factory);
}

void UnregisterTranslatorFactory(ISchemaTranslatorFactory* factory)
{
    std::lock_guard guard(g_lock);
    // Released under the lock, as every reference to a factory is.
    Ref<ISchemaTranslatorFactory> removed;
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
    FactorySnapshot factories;
    Ref<ISchemaTranslator> importer;
    for (auto it = factories.rbegin(); it != factories.rend(); ++it) {
        // A later match replaces the importer already made: if A registered before B and both
        // accept, B's is created first, then dropped for A's.
        if ((*it)->AcceptsImport(name))
            importer = (*it)->CreateImporter();
    }
    return importer;
}

Ref<ISchemaTranslator> FindExporter(const NarrowString& fileName)
{
    WideString name = WideFromNarrow(fileName);
    FactorySnapshot factories;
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
        // Once the list is detached, later searches find no factories. Without any registration
        // the pointer is null, and deleting it does nothing.
        factories = std::exchange(g_factories, nullptr);
    }
    delete factories;
}

} // namespace xsdmill
