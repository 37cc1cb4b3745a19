// Translates one DTD to a schema file as the library does (a new schema document, the DTD
// importer, the save), once, and prints the wall time of each step in milliseconds.
//
//   dtd_translate SOURCE.dtd TARGET.xsd

#include "xsdmill/entry/Library.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/translators/DTDSchema.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <chrono>
#include <cstdio>
#include <exception>

using namespace xsdmill;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dtd_translate SOURCE.dtd TARGET.xsd\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    auto milliseconds = [](Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
    try {
        auto start = Clock::now();
        LibraryGuard library;
        DOMDocumentClassID = MSXML40DocumentClassID;
        Ref<IXMLSchemaDocument> document = NewSchemaDocument(u"", u"", u"xs");
        Ref<ISchemaTranslator> importer = MakeDTDTranslatorFactory()->CreateImporter();
        auto created = Clock::now();
        importer->TranslateFile(WideFromNarrow(argv[1]), document->SchemaDefinition());
        auto translated = Clock::now();
        document->SaveFile(WideFromNarrow(argv[2]));
        auto saved = Clock::now();
        importer = nullptr;
        document = nullptr;
        auto released = Clock::now();
        std::printf("start %.1f  translate %.1f  save %.1f  release %.1f  total %.1f ms\n", milliseconds(start, created), milliseconds(created, translated),
            milliseconds(translated, saved), milliseconds(saved, released), milliseconds(start, released));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "dtd_translate: %s\n", failure.what());
        return 1;
    }
    return 0;
}
