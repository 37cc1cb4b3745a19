#pragma once

// Owners of what libxml2 allocates, so that every path out of a load frees it.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace xsdmill::dom {

struct ParserContextFree {
    void operator()(xmlParserCtxtPtr context) const
    {
        if (context->myDoc)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
};
using ParserContextOwner = std::unique_ptr<xmlParserCtxt, ParserContextFree>;

struct BufferFree {
    void operator()(xmlBufferPtr buffer) const { xmlBufferFree(buffer); }
};
using BufferOwner = std::unique_ptr<xmlBuffer, BufferFree>;

} // namespace xsdmill::dom
