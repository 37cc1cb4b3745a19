// How long walking every node of a freshly loaded document through ChildList and
// AttributeList takes, against how long loading it took; and whether building and filling a
// child list stays linear in the number of children. Times are processor seconds of this
// process, the best of three runs, so that other work on the machine counts for little.
//
//   DocumentWalk [megabytes]     (default 40)

#include "CatalogDocument.h"

#include "xsdmill/entry/Library.h"
#include "xsdmill/xml/XMLDocument.h"
#include "xsdmill/xml/XMLNode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace xsdmill;

namespace {

// Processor time of the process.
struct Clock {
    using time_point = std::clock_t;
    static time_point now() { return std::clock(); }
};

double SecondsSince(Clock::time_point start)
{
    return static_cast<double>(Clock::now() - start) / CLOCKS_PER_SEC;
}

struct WalkCount {
    size_t nodes { 0 };
    size_t attributes { 0 };
};

void Walk(IXMLNode* node, WalkCount& count)
{
    ++count.nodes;
    auto attributes = node->AttributeList();
    int attributeCount = attributes->Count();
    for (int i = 0; i < attributeCount; ++i) {
        attributes->At(i);
        ++count.attributes;
    }
    auto children = node->ChildList();
    int childCount = children->Count();
    for (int i = 0; i < childCount; ++i)
        Walk(children->At(i), count);
}

struct ChildListTimes {
    double build;
    double append;
    double removeAll;
};

// Seconds to append `count` children to an element, to build its child list, and to remove
// them all.
ChildListTimes TimeChildList(int count)
{
    auto document = TXMLDocument::Create();
    document->SetActive(true);
    auto root = document->AppendElement(u"root");
    auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        root->AppendElement(u"child");
    double append = SecondsSince(start);
    root->RefreshFromDom();
    start = Clock::now();
    int built = root->ChildList()->Count();
    double build = SecondsSince(start);
    if (built != count)
        std::fprintf(stderr, "child list has %d children, not %d\n", built, count);
    start = Clock::now();
    root->ChildList()->RemoveAll();
    double removeAll = SecondsSince(start);
    return { build, append, removeAll };
}

} // namespace

int main(int argc, char** argv)
{
    size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 40;
    LibraryGuard library;

    std::string text = bench::GenerateCatalog(megabytes);
    std::string fileName = "document-walk-" + std::to_string(megabytes) + "mb.xml";
    std::ofstream(fileName, std::ios::binary) << text;
    std::printf("document: %.1f MB\n", text.size() / (1024.0 * 1024.0));

    double load = 1e9;
    double walk = 1e9;
    WalkCount count;
    Ref<IXMLDocument> document;
    auto start = Clock::now();
    for (int run = 0; run < 3; ++run) {
        document = nullptr;
        start = Clock::now();
        document = OpenXMLFile(WideFromUtf8(fileName));
        load = std::min(load, SecondsSince(start));

        start = Clock::now();
        count = {};
        Walk(document->DocNode(), count);
        walk = std::min(walk, SecondsSince(start));
    }

    std::printf("load: %.3f s\n", load);
    std::printf("walk: %.3f s (%zu nodes, %zu attributes)\n", walk, count.nodes, count.attributes);
    std::printf("walk / load: %.2f (must stay at most 2)\n", walk / load);

    start = Clock::now();
    document = nullptr;
    std::printf("release after the walk: %.3f s\n", SecondsSince(start));

    // The same without node objects: what the DOM alone costs to release.
    document = OpenXMLFile(WideFromUtf8(fileName));
    start = Clock::now();
    document = nullptr;
    std::printf("release without node objects: %.3f s\n", SecondsSince(start));
    std::remove(fileName.c_str());

    for (int children : { 100000, 200000 }) {
        auto times = TimeChildList(children);
        std::printf("%d children: append %.3f s, build %.3f s, remove all %.3f s\n", children, times.append, times.build, times.removeAll);
    }
    return walk <= 2 * load ? 0 : 1;
}
