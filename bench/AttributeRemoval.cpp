// Sets COUNT attributes on one element of the native engine and takes every one off again, one
// by one, in three orders: from the front, from the end, and by the first item of the attribute
// map (as a caller emptying the map does). Setting them alone is the floor. Each measurement runs
// once in a process of its own and prints its processor time; a time per attribute that grows
// with COUNT is something quadratic.
//
//   attribute_removal [COUNT...]           default 25000 100000 400000
//   attribute_removal set|front|end|map COUNT   one measurement, printed as "seconds"

#include "xsdmill/xml/dom/NativeVendor.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include "FreshProcess.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace xsdmill;

namespace {

double ProcessSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

WideString Numbered(int number)
{
    return WideFromUtf8("a" + std::to_string(number));
}

int Measure(const char* mode, int count)
{
    StartNativeDOMVendor();
    auto document = ImplementationByVendorName("xsdmill")->CreateDocument(u"", u"", nullptr);
    auto element = document->CreateElement(u"r");
    document->AppendChild(element);
    std::vector<WideString> names;
    for (int i = 0; i < count; ++i)
        names.push_back(Numbered(i));
    double start = ProcessSeconds();
    for (int i = 0; i < count; ++i)
        element->SetAttribute(names[i], u"v");
    if (std::strcmp(mode, "front") == 0) {
        for (int i = 0; i < count; ++i)
            element->RemoveAttribute(names[i]);
    } else if (std::strcmp(mode, "end") == 0) {
        for (int i = count - 1; i >= 0; --i)
            element->RemoveAttribute(names[i]);
    } else if (std::strcmp(mode, "map") == 0) {
        auto map = element->Attributes();
        while (map->Length() > 0)
            map->RemoveNamedItem(map->Item(0)->NodeName());
    } else if (std::strcmp(mode, "set") != 0) {
        std::fprintf(stderr, "unknown mode %s\n", mode);
        return 2;
    }
    double seconds = ProcessSeconds() - start;
    if (std::strcmp(mode, "set") != 0 && element->Attributes()->Length() != 0) {
        std::fprintf(stderr, "%s left attributes behind\n", mode);
        return 1;
    }
    std::printf("%.3f\n", seconds);
    std::fflush(stdout);
    // Freeing the document is not measured: the process ends here.
    _exit(0);
}

double RunChild(const char* self, const char* mode, int count)
{
    std::string countText = std::to_string(count);
    std::string what = std::string(mode) + " " + countText;
    return std::atof(xsdmill::bench::RunFreshProcess(self, { mode, countText.c_str() }, what.c_str()).output.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && !std::isdigit(static_cast<unsigned char>(argv[1][0])))
        return Measure(argv[1], std::atoi(argv[2]));
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = { 25000, 100000, 400000 };
    std::printf("| attributes | set s | set, then off from the front s | from the end s | by the map's first item s |\n|---:|---:|---:|---:|---:|\n");
    for (int count : counts) {
        std::printf("| %d", count);
        for (const char* mode : { "set", "front", "end", "map" })
            std::printf(" | %.3f", RunChild(argv[0], mode, count));
        std::printf(" |\n");
        std::fflush(stdout);
    }
    return 0;
}
