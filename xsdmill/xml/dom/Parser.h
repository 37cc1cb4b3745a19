#pragma once

// Filling a document from XML through libxml2's SAX2 parser. Each operation empties the
// document first; on failure it is left empty and its parse error says what went wrong. A
// C++ failure inside the parse (a stream that cannot be read, memory running out) leaves
// the document empty too and is raised again once libxml2 has returned.

#include "xsdmill/base/Stream.h"
#include "xsdmill/base/Text.h"

namespace xsdmill::dom {

class Document;

bool ParseFile(Document& document, const WideString& fileName);
bool ParseStream(Document& document, Stream& stream);
bool ParseText(Document& document, const WideString& text);

// Whether the bytes load as a well-formed document, read as a load reads them.
bool LoadsAsDocument(const void* bytes, size_t size);

// Makes libxml2 refuse every external resource that a document being parsed with
// resolveExternals cleared asks for; other users of libxml2 keep the loader they had.
void InstallExternalEntityGuard();
void RemoveExternalEntityGuard();

// For tests: called with the callback's name at the start of every callback libxml2 makes
// into a load ("start element", "characters", "read", "notation scan", ...), so that a test
// can make any of them fail. Null, the default, calls nothing.
using CallbackProbe = void (*)(const char* callback);
void SetCallbackProbeForTesting(CallbackProbe probe);

} // namespace xsdmill::dom
