#pragma once

// The generated catalog the document layer's benchmarks read: records of three attributes, a
// name, a description with an attribute and an entity, three tags and a comment, indented as
// data files usually are. 40 MB hold 1,975,834 nodes and 607,949 attributes.

#include <cstddef>
#include <string>

namespace xsdmill::bench {

inline std::string GenerateCatalog(size_t megabytes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog xmlns:p=\"urn:parts\">\n";
    size_t target = megabytes * 1024 * 1024;
    for (size_t i = 0; text.size() < target; ++i) {
        std::string n = std::to_string(i);
        text += "  <p:item id=\"" + n + "\" kind=\"part\" price=\"" + std::to_string(i % 997) + ".50\">\n"
            "    <name>Item number " + n + "</name>\n"
            "    <description lang=\"en\">A part of the catalog, with some text &amp; an entity.</description>\n"
            "    <tags><tag>a" + n + "</tag><tag>b</tag><tag>c</tag></tags>\n"
            "    <!-- note " + n + " -->\n"
            "  </p:item>\n";
    }
    text += "</catalog>\n";
    return text;
}

} // namespace xsdmill::bench
