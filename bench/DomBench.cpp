// Loads and saves a generated document of about 40 MB through the IDOM interfaces of the
// native engine, and sets beside it a bare libxml2 SAX2 parse and a libxml2 tree of the same
// file. Every measurement runs in a process of its own, so that each peak is its own.
//
//   dom_bench [FILE]          generate FILE when missing (default dom-bench.xml), run all
//   dom_bench generate FILE   write the document
//   dom_bench load|save|sax|tree FILE   one measurement, printed as "seconds heapBytes"

#include "xsdmill/xml/dom/NativeVendor.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include "FreshProcess.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace xsdmill;

namespace {

// Processor time of this process (user and system): on a shared machine it varies far less
// than the wall clock, and the page faults of a growing tree are in it.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
};

double Seconds(double start)
{
    return Clock::now() - start;
}

// Resident memory now: what a loaded tree really costs, whichever allocator it came from.
size_t HeapInUse()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void Generate(const char* fileName, size_t targetBytes)
{
    std::FILE* file = std::fopen(fileName, "wb");
    if (!file) {
        std::perror(fileName);
        std::exit(1);
    }
    static const char* const kinds[] = { "order", "invoice", "refund", "quote" };
    static const char* const cities[] = { "Z\xC3\xBCrich", "Lyon", "Porto", "Tallinn", "Gen\xC3\xA8ve" };
    std::fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dataset source=\"generated\">\n");
    size_t written = 0;
    for (unsigned i = 1; written < targetBytes; ++i) {
        int n = std::fprintf(file,
            "  <record id=\"%08u\" kind=\"%s\" created=\"2024-%02u-%02u\">\n"
            "    <customer number=\"C%06u\">Customer %u &amp; Co</customer>\n"
            "    <city>%s</city>\n"
            "    <amount currency=\"EUR\">%u.%02u</amount>\n"
            "    <note>Delivered on time, packed in %u boxes.</note>\n"
            "  </record>\n",
            i, kinds[i % 4], i % 12 + 1, i % 28 + 1, i % 100000, i, cities[i % 5], i * 7 % 10000, i % 100, i % 9 + 1);
        written += static_cast<size_t>(n);
    }
    std::fprintf(file, "</dataset>\n");
    std::fclose(file);
}

Ref<IDOMDocument> LoadThroughIDOM(const char* fileName)
{
    auto document = ImplementationByVendorName("xsdmill")->CreateDocument(u"", u"", nullptr);
    if (!Query<IDOMPersist>(document)->Load(WideFromUtf8(fileName))) {
        std::fprintf(stderr, "load failed: %s\n", Utf8FromWide(Query<IDOMParseError>(document)->Reason()).c_str());
        std::exit(1);
    }
    return document;
}

void OnStartElement(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) { }
void OnEndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*) { }
void OnCharacters(void*, const xmlChar*, int) { }

int Measure(const char* mode, const char* fileName)
{
    StartNativeDOMVendor();
    size_t heapBefore = HeapInUse();
    double seconds = 0;
    size_t heap = 0;
    if (std::strcmp(mode, "load") == 0) {
        auto start = Clock::now();
        auto document = LoadThroughIDOM(fileName);
        seconds = Seconds(start);
        heap = HeapInUse() - heapBefore;
        // Freeing the tree is not measured: the process ends here.
        std::printf("%.6f %zu\n", seconds, heap);
        std::fflush(stdout);
        _exit(0);
    } else if (std::strcmp(mode, "save") == 0) {
        auto document = LoadThroughIDOM(fileName);
        std::string out = std::string(fileName) + ".saved.xml";
        auto start = Clock::now();
        Query<IDOMPersist>(document)->Save(WideFromUtf8(out));
        seconds = Seconds(start);
        heap = HeapInUse() - heapBefore;
        std::remove(out.c_str());
    } else if (std::strcmp(mode, "sax") == 0) {
        xmlSAXHandler handler;
        std::memset(&handler, 0, sizeof handler);
        xmlSAXVersion(&handler, 2);
        handler.startElementNs = OnStartElement;
        handler.endElementNs = OnEndElement;
        handler.characters = OnCharacters;
        handler.ignorableWhitespace = OnCharacters;
        auto start = Clock::now();
        if (xmlSAXUserParseFile(&handler, nullptr, fileName) != 0) {
            std::fprintf(stderr, "SAX parse failed\n");
            return 1;
        }
        seconds = Seconds(start);
    } else if (std::strcmp(mode, "tree") == 0) {
        auto start = Clock::now();
        xmlDocPtr document = xmlReadFile(fileName, nullptr, 0);
        seconds = Seconds(start);
        if (!document) {
            std::fprintf(stderr, "xmlReadFile failed\n");
            return 1;
        }
        heap = HeapInUse() - heapBefore;
        xmlFreeDoc(document);
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode);
        return 2;
    }
    std::printf("%.6f %zu\n", seconds, heap);
    StopNativeDOMVendor();
    return 0;
}

struct Result {
    double seconds { 0 };
    double heapMB { 0 };
    double peakMB { 0 };
};

// Runs one measurement in a child process; its peak resident size comes from wait4.
Result RunChild(const char* self, const char* mode, const char* fileName)
{
    auto run = xsdmill::bench::RunFreshProcess(self, { mode, fileName }, mode);
    Result result;
    size_t heap = 0;
    std::sscanf(run.output.c_str(), "%lf %zu", &result.seconds, &heap);
    result.heapMB = static_cast<double>(heap) / (1024 * 1024);
    result.peakMB = static_cast<double>(run.usage.ru_maxrss) / 1024;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "generate") == 0) {
        Generate(argv[2], 40u * 1024 * 1024);
        return 0;
    }
    if (argc == 3)
        return Measure(argv[1], argv[2]);

    const char* fileName = argc == 2 ? argv[1] : "dom-bench.xml";
    struct stat info {};
    if (stat(fileName, &info) != 0) {
        Generate(fileName, 40u * 1024 * 1024);
        stat(fileName, &info);
    }
    std::printf("document: %s, %.1f MB\n\n", fileName, static_cast<double>(info.st_size) / (1024 * 1024));

    const char* self = "/proc/self/exe";
    // The best of five runs of each, against noise from the rest of the machine.
    auto best = [&](const char* mode) {
        Result best = RunChild(self, mode, fileName);
        for (int i = 0; i < 4; ++i) {
            Result next = RunChild(self, mode, fileName);
            if (next.seconds < best.seconds)
                best.seconds = next.seconds;
            best.peakMB = std::min(best.peakMB, next.peakMB);
            best.heapMB = std::min(best.heapMB, next.heapMB);
        }
        return best;
    };
    Result load = best("load");
    Result save = best("save");
    Result sax = best("sax");
    Result tree = best("tree");

    std::printf("%-34s %10s %12s %12s\n", "measurement", "CPU s", "tree RSS MB", "peak RSS MB");
    std::printf("%-34s %10.3f %12.1f %12.1f\n", "IDOM load (xsdmill engine)", load.seconds, load.heapMB, load.peakMB);
    std::printf("%-34s %10.3f %12s %12.1f\n", "IDOM save (xsdmill engine)", save.seconds, "", save.peakMB);
    std::printf("%-34s %10.3f %12s %12.1f\n", "libxml2 SAX2 parse, no handlers", sax.seconds, "", sax.peakMB);
    std::printf("%-34s %10.3f %12.1f %12.1f\n", "libxml2 xmlReadFile tree", tree.seconds, tree.heapMB, tree.peakMB);
    std::printf("\n");
    std::printf("load time / SAX2 parse time:      %.2f  (target at most 3)\n", load.seconds / sax.seconds);
    std::printf("load time / xmlReadFile time:     %.2f\n", load.seconds / tree.seconds);
    std::printf("engine tree / libxml2 tree:       %.2f  (target below 1)\n", load.heapMB / tree.heapMB);
    std::printf("load peak RSS / xmlReadFile peak: %.2f\n", load.peakMB / tree.peakMB);
    return 0;
}
