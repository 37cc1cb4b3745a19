// The document layer's one-shot job, as an inference runs it: open a file with OpenXMLFile,
// walk every node through ChildList and AttributeList reading LocalPart, NamespaceName, Kind
// and, where the node holds only text, Value, then release everything. Beside it, in the same
// run, its floor (libxml2's bare SAX2 parse of the file), the IDOM load alone, and the same job
// straight through the DOM interfaces. Each runs once in a fresh process, so that no phase
// reuses a heap another one grew.
//
//   document_oneshot [megabytes] [runs]   generate the catalog (default 40 MB) and measure it,
//                                          `runs` times (default 1; the median is shown)
//   document_oneshot sax|idom|idomwalk|job FILE   one measurement, printed one phase a line
//   document_oneshot generate FILE [megabytes]   writes the catalog alone, for profiling

#include "CatalogDocument.h"
#include "FreshProcess.h"

#include "xsdmill/entry/Library.h"
#include "xsdmill/xml/XMLDocument.h"
#include "xsdmill/xml/XMLNode.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace xsdmill;

namespace {

// What a phase costs: processor seconds (user and system, page faults included), wall
// seconds, page faults, and the process's peak resident size when the phase ended.
struct Cost {
    double cpu { 0 };
    double wall { 0 };
    long faults { 0 };
    double peakMB { 0 };
};

struct Sample {
    double cpu;
    double wall;
    long faults;
    long maxrssKB;

    static Sample Now()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        timespec wall {};
        clock_gettime(CLOCK_MONOTONIC, &wall);
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
        return { seconds(usage.ru_utime) + seconds(usage.ru_stime),
            static_cast<double>(wall.tv_sec) + static_cast<double>(wall.tv_nsec) * 1e-9,
            usage.ru_minflt + usage.ru_majflt, usage.ru_maxrss };
    }
};

// Prints the cost of the phase that began at `start` as one line "name cpu wall faults peakMB".
void Report(const char* phase, const Sample& start)
{
    Sample end = Sample::Now();
    std::printf("%s %.6f %.6f %ld %.1f\n", phase, end.cpu - start.cpu, end.wall - start.wall, end.faults - start.faults,
        static_cast<double>(end.maxrssKB) / 1024);
    std::fflush(stdout);
}

struct WalkCount {
    size_t nodes { 0 };
    size_t attributes { 0 };
    size_t characters { 0 };
};

void Read(IXMLNode* node, WalkCount& count)
{
    count.characters += node->LocalPart().size() + node->NamespaceName().size();
    switch (node->Kind()) {
    case TNodeKind::Element:
        if (node->HoldsOnlyText())
            count.characters += node->Value().AsText().size();
        break;
    case TNodeKind::Attribute:
    case TNodeKind::Text:
    case TNodeKind::CDATASection:
    case TNodeKind::Comment:
        count.characters += node->Value().AsText().size();
        break;
    default:
        break;
    }
}

void Walk(IXMLNode* node, WalkCount& count)
{
    ++count.nodes;
    Read(node, count);
    auto attributes = node->AttributeList();
    int attributeCount = attributes->Count();
    for (int i = 0; i < attributeCount; ++i) {
        Read(attributes->At(i), count);
        ++count.attributes;
    }
    auto children = node->ChildList();
    int childCount = children->Count();
    for (int i = 0; i < childCount; ++i)
        Walk(children->At(i), count);
}

// The same walk straight through the DOM interfaces: what the document layer adds is the rest.
void ReadDOM(IDOMNode* node, WalkCount& count)
{
    count.characters += node->LocalName().size() + node->NamespaceURI().size();
    switch (node->NodeType()) {
    case ELEMENT_NODE:
        if (auto first = node->FirstChild(); first && first->NodeType() == TEXT_NODE && !first->NextSibling())
            count.characters += first->NodeValue().size();
        break;
    case ATTRIBUTE_NODE:
    case TEXT_NODE:
    case CDATA_SECTION_NODE:
    case COMMENT_NODE:
        count.characters += node->NodeValue().size();
        break;
    default:
        break;
    }
}

void WalkDOM(IDOMNode* node, WalkCount& count)
{
    ++count.nodes;
    ReadDOM(node, count);
    if (node->NodeType() == ELEMENT_NODE) {
        auto attributes = node->Attributes();
        int attributeCount = attributes->Length();
        for (int i = 0; i < attributeCount; ++i) {
            ReadDOM(attributes->Item(i), count);
            ++count.attributes;
        }
    }
    for (auto child = node->FirstChild(); child; child = child->NextSibling())
        WalkDOM(child, count);
}

void OnStartElement(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) { }
void OnEndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*) { }
void OnCharacters(void*, const xmlChar*, int) { }

int Measure(const char* mode, const char* fileName)
{
    if (std::strcmp(mode, "sax") == 0) {
        xmlSAXHandler handler;
        std::memset(&handler, 0, sizeof handler);
        xmlSAXVersion(&handler, 2);
        handler.startElementNs = OnStartElement;
        handler.endElementNs = OnEndElement;
        handler.characters = OnCharacters;
        handler.ignorableWhitespace = OnCharacters;
        Sample start = Sample::Now();
        if (xmlSAXUserParseFile(&handler, nullptr, fileName) != 0) {
            std::fprintf(stderr, "SAX parse failed\n");
            return 1;
        }
        Report("parse", start);
        return 0;
    }

    LibraryGuard library;
    if (std::strcmp(mode, "idom") == 0 || std::strcmp(mode, "idomwalk") == 0) {
        Sample job = Sample::Now();
        Sample start = job;
        auto document = ImplementationByVendorName({})->CreateDocument({}, {}, nullptr);
        if (!Query<IDOMPersist>(document)->Load(Variant(WideFromUtf8(fileName)))) {
            std::fprintf(stderr, "IDOM load failed\n");
            return 1;
        }
        Report("load", start);
        if (std::strcmp(mode, "idom") == 0) {
            // The load alone; this process ends here.
            _exit(0);
        }
        start = Sample::Now();
        WalkCount count;
        WalkDOM(document, count);
        Report("walk", start);
        start = Sample::Now();
        document = nullptr;
        Report("release", start);
        Report("job", job);
        std::printf("count %zu %zu %zu\n", count.nodes, count.attributes, count.characters);
        return 0;
    }
    if (std::strcmp(mode, "job") == 0) {
        Sample job = Sample::Now();
        Sample start = job;
        auto document = OpenXMLFile(WideFromUtf8(fileName));
        Report("load", start);
        start = Sample::Now();
        WalkCount count;
        Walk(document->DocNode(), count);
        Report("walk", start);
        start = Sample::Now();
        document = nullptr;
        Report("release", start);
        Report("job", job);
        std::printf("count %zu %zu %zu\n", count.nodes, count.attributes, count.characters);
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode);
    return 2;
}

struct Phase {
    std::string name;
    Cost cost;
};

struct Run {
    std::vector<Phase> phases;
    std::string count;
    double peakMB { 0 };
};

// Runs one measurement in a fresh process; its peak resident size comes from wait4.
Run RunChild(const char* mode, const char* fileName)
{
    auto process = xsdmill::bench::RunFreshProcess("/proc/self/exe", { mode, fileName }, mode);
    const std::string& output = process.output;
    Run run;
    run.peakMB = static_cast<double>(process.usage.ru_maxrss) / 1024;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        std::string line = output.substr(at, end - at);
        at = end == std::string::npos ? output.size() : end + 1;
        if (line.rfind("count ", 0) == 0) {
            run.count = line.substr(6);
            continue;
        }
        char name[32] = {};
        Phase phase;
        if (std::sscanf(line.c_str(), "%31s %lf %lf %ld %lf", name, &phase.cost.cpu, &phase.cost.wall, &phase.cost.faults, &phase.cost.peakMB) == 5) {
            phase.name = name;
            run.phases.push_back(phase);
        }
    }
    return run;
}

// The run whose last phase (the whole of it) took the median processor time.
Run Median(std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.phases.back().cost.cpu < b.phases.back().cost.cpu; });
    return runs[runs.size() / 2];
}

void PrintRow(const char* label, const Cost& cost, double peakMB)
{
    std::printf("%-30s %8.3f %8.3f %10ld %9.1f\n", label, cost.cpu, cost.wall, cost.faults, peakMB);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "generate") == 0) {
        std::ofstream(argv[2], std::ios::binary) << bench::GenerateCatalog(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 40);
        return 0;
    }
    if (argc == 3 && std::isalpha(static_cast<unsigned char>(argv[1][0])))
        return Measure(argv[1], argv[2]);

    size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 40;
    int runCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::string text = bench::GenerateCatalog(megabytes);
    std::string fileName = "document-oneshot-" + std::to_string(megabytes) + "mb.xml";
    std::ofstream(fileName, std::ios::binary) << text;
    std::printf("document: %.1f MB; each measurement in a fresh process, %d run%s, median shown\n\n",
        static_cast<double>(text.size()) / (1024 * 1024), runCount, runCount == 1 ? "" : "s");
    text = {};

    // Interleaved, so that a change of load on the machine reaches all three alike.
    std::vector<Run> saxRuns, idomRuns, domWalkRuns, jobRuns;
    for (int i = 0; i < runCount; ++i) {
        saxRuns.push_back(RunChild("sax", fileName.c_str()));
        idomRuns.push_back(RunChild("idom", fileName.c_str()));
        domWalkRuns.push_back(RunChild("idomwalk", fileName.c_str()));
        jobRuns.push_back(RunChild("job", fileName.c_str()));
    }
    std::remove(fileName.c_str());
    Run sax = Median(saxRuns);
    Run idom = Median(idomRuns);
    Run domWalk = Median(domWalkRuns);
    Run job = Median(jobRuns);

    std::printf("%-30s %8s %8s %10s %9s\n", "measurement", "CPU s", "wall s", "faults", "peak MB");
    PrintRow("libxml2 SAX2 parse", sax.phases.back().cost, sax.peakMB);
    PrintRow("IDOM load", idom.phases.back().cost, idom.peakMB);
    for (auto& phase : domWalk.phases) {
        std::string label = phase.name == "job" ? "IDOM job, whole" : "IDOM job: " + phase.name;
        PrintRow(label.c_str(), phase.cost, phase.name == "job" ? domWalk.peakMB : phase.cost.peakMB);
    }
    for (auto& phase : job.phases) {
        std::string label = phase.name == "job" ? "one-shot job, whole" : "one-shot job: " + phase.name;
        PrintRow(label.c_str(), phase.cost, phase.name == "job" ? job.peakMB : phase.cost.peakMB);
    }
    std::printf("(walked: nodes, attributes, characters read: %s)\n\n", job.count.c_str());

    double floor = sax.phases.back().cost.cpu;
    double whole = job.phases.back().cost.cpu;
    std::printf("IDOM load / SAX2 parse:      %5.2f  (target at most 2.5)\n", idom.phases.back().cost.cpu / floor);
    std::printf("one-shot job / SAX2 parse:   %5.2f  (target at most 4)\n", whole / floor);
    std::printf("one-shot job, wall / SAX2:   %5.2f\n", job.phases.back().cost.wall / sax.phases.back().cost.wall);
    std::printf("one-shot job peak:           %5.0f MB  (target about 330 MB)\n", job.peakMB);
    return 0;
}
