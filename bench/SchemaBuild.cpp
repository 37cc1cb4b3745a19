// How long building a schema of N global elements and N complex types through the model's
// collections takes, against building the same tree through the DOM interfaces alone; then how
// long looking every element and type up by name, and saving the schema, take. Each
// measurement runs once, in a fresh process of its own; times are processor seconds.
//
//   SchemaBuild [count]     (default 10000)

#include "xsdmill/entry/Library.h"
#include "xsdmill/schema/XMLSchema.h"
#include "xsdmill/xml/idom/DOMVendor.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace xsdmill;

namespace {

// Both the element names and the value of xmlns:xs use this one constant, so the DOM build cannot
// bind xs to a namespace other than that of its elements.
constexpr const char16_t* SchemaNamespace = u"http://www.w3.org/2001/XMLSchema";

double SecondsSince(std::clock_t start)
{
    // The cast comes before the division to keep the fraction: 250000 ticks at 1000000 a second
    // give 0.25, where whole-number division would give 0.
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

WideString Numbered(const char16_t* stem, int i)
{
    // Numbered(u"T", 7) gives T7. Both builders and the lookup loop form their names here, so a
    // search asks for exactly what was built.
    return WideString(stem) + WideFromAscii(std::to_string(i));
}

// Per item: a complex type with a sequence of one element, and a global element of that type,
// indented as the model indents them.
Ref<IXMLSchemaDocument> BuildThroughTheModel(int count)
{
    auto document = NewSchemaDocument(u"urn:bench", u"tns", u"xs");
    auto schema = document->SchemaDefinition();
    auto types = schema->ComplexTypeDefs();
    auto elements = schema->ElementDefs();
    for (int i = 0; i < count; ++i) {
        auto type = types->AppendComplexType(Numbered(u"T", i), cmSequenceGroup);
        type->ElementDefItems()->AppendElementDef(u"value", u"string");
        // The type goes in as plain T7, and u"string" above has no prefix either; the DOM build
        // has to spell out tns:T7 and xs:string itself.
        elements->AppendElementDef(Numbered(u"E", i), Numbered(u"T", i));
    }
    return document;
}

// The same elements, attributes and formatting text, through the DOM interfaces.
Ref<IDOMDocument> BuildThroughTheDOM(int count)
{
    auto document = ImplementationByVendorName({})->CreateDocument({}, {}, nullptr);
    auto schema = document->CreateElementNS(SchemaNamespace, u"xs:schema");
    // A namespace declaration is an attribute in the xmlns namespace, hence SetAttributeNS;
    // targetNamespace is in no namespace and takes the plain call.
    schema->SetAttributeNS(u"http://www.w3.org/2000/xmlns/", u"xmlns:xs", SchemaNamespace);
    schema->SetAttribute(u"targetNamespace", u"urn:bench");
    schema->SetAttributeNS(u"http://www.w3.org/2000/xmlns/", u"xmlns:tns", u"urn:bench");
    document->AppendChild(schema);
    // Every call creates a new text node, because a DOM node can have only one place in the tree.
    auto indent = [&](IDOMNode* parent, const char16_t* text) { parent->AppendChild(document->CreateTextNode(text)); };
    indent(schema, u"\r\n");
    for (int i = 0; i < count; ++i) {
        // Line break and indentation stay separate neighbouring text nodes. One pass adds ten of
        // them, four to the schema and three each to the type and the sequence, beside four
        // elements; joining neighbours would leave this build less work than the tree it is
        // compared with.
        indent(schema, u"  ");
        auto type = document->CreateElementNS(SchemaNamespace, u"xs:complexType");
        type->SetAttribute(u"name", Numbered(u"T", i));
        schema->AppendChild(type);
        indent(schema, u"\r\n");
        indent(type, u"\r\n  ");
        indent(type, u"  ");
        auto sequence = document->CreateElementNS(SchemaNamespace, u"xs:sequence");
        type->AppendChild(sequence);
        indent(type, u"\r\n  ");
        indent(sequence, u"\r\n    ");
        indent(sequence, u"  ");
        auto value = document->CreateElementNS(SchemaNamespace, u"xs:element");
        value->SetAttribute(u"name", u"value");
        value->SetAttribute(u"type", u"xs:string");
        sequence->AppendChild(value);
        indent(sequence, u"\r\n    ");
        indent(schema, u"  ");
        auto element = document->CreateElementNS(SchemaNamespace, u"xs:element");
        element->SetAttribute(u"name", Numbered(u"E", i));
        element->SetAttribute(u"type", Numbered(u"tns:T", i));
        schema->AppendChild(element);
        indent(schema, u"\r\n");
    }
    return document;
}

int Measure(const std::string& what, int count, const char* file)
{
    // Declared first, so it is destroyed last, after the documents below have gone.
    LibraryGuard library;
    DOMDocumentClassID = MSXML40DocumentClassID;
    std::clock_t start = std::clock();
    if (what == "dom") {
        auto document = BuildThroughTheDOM(count);
        // Printed while the document is still alive, so the time to tear the tree down is not
        // counted.
        std::printf("%.3f\n", SecondsSince(start));
        return 0;
    }
    // The lookup run needs this tree too, but does not report its build time; the clock is
    // restarted before each of its own two measurements.
    auto document = BuildThroughTheModel(count);
    double build = SecondsSince(start);
    if (what == "model") {
        std::printf("%.3f\n", build);
        return 0;
    }
    auto schema = document->SchemaDefinition();
    start = std::clock();
    for (int i = 0; i < count; ++i) {
        // Two searches a pass, with the type asked for by its prefixed name. A miss ends the run
        // before anything is printed, and main then keeps its zeros for lookup and save.
        if (!schema->ElementDefs()->FindElementDef(Numbered(u"E", i)) || !schema->ComplexTypeDefs()->FindComplexType(Numbered(u"tns:T", i)))
            return 1;
    }
    double lookup = SecondsSince(start);
    start = std::clock();
    document->SaveFile(WideFromUtf8(file));
    std::printf("%.3f %.3f\n", lookup, SecondsSince(start));
    return 0;
}

std::string Child(const char* self, const std::string& what, int count, const char* file)
{
    // The order of the words must match what main reads back: run, the measurement, the count, the
    // file.
    std::string command = std::string(self) + " run " + what + " " + std::to_string(count) + " " + file;
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        // A line longer than the buffer arrives in pieces, which are joined again here.
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        // Waits for the child to end, so the three measurements run one after another and do not
        // compete for the processor.
        pclose(pipe);
    }
    return output;
}

} // namespace

int main(int argc, char** argv)
{
    // A child has five arguments, counting the program name; a user's start has the count in the
    // place of "run".
    if (argc >= 5 && std::string(argv[1]) == "run")
        return Measure(argv[2], std::atoi(argv[3]), argv[4]);
    int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const char* file = "/tmp/schema-build-bench.xsd";
    double model = std::atof(Child(argv[0], "model", count, file).c_str());
    double dom = std::atof(Child(argv[0], "dom", count, file).c_str());
    double lookup = 0, save = 0;
    // One run yields both numbers, separated by a space as Measure prints them.
    std::sscanf(Child(argv[0], "lookup", count, file).c_str(), "%lf %lf", &lookup, &save);
    std::printf("%d elements and %d complex types\n", count, count);
    std::printf("  build through the model   %8.3f s\n", model);
    // A DOM time that rounds to 0.000 would make the division meaningless, so the ratio is then
    // shown as 0.0.
    std::printf("  same tree through the DOM %8.3f s   (model / DOM %.1f)\n", dom, dom > 0 ? model / dom : 0.0);
    // Seconds become microseconds, shared among two lookups per item: 0.040 s for a count of 10000
    // is 40000 us over 20000 lookups, 2.00 us each.
    std::printf("  look up every element and type by name %8.3f s (%.2f us a lookup)\n", lookup, lookup * 1e6 / (2.0 * count));
    std::printf("  save                      %8.3f s\n", save);
    return 0;
}
