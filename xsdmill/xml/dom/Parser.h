#pragma once

// Filling a document from XML through libxml2's SAX2 parser. Each operation empties the
// document first; on failure it is left empty and its parse error says what went wrong.

#include "xsdmill/base/Stream.h"
#include "xsdmill/base/Text.h"

namespace xsdmill::dom {

class Document;

bool ParseFile(Document& document, const WideString& fileName);
bool ParseStream(Document& document, Stream& stream);
bool ParseText(Document& document, const WideString& text);

// Makes libxml2 refuse every external resource that a document being parsed with
// resolveExternals cleared asks for; other users of libxml2 keep the loader they had.
void InstallExternalEntityGuard();
void RemoveExternalEntityGuard();

} // namespace xsdmill::dom
