#pragma once

#include "xsdmill/schema/SchemaTranslator.h"
#include "xsdmill/translators/dtd/DTDReader.h"
#include "xsdmill/translators/dtd/DTDText.h"

namespace xsdmill {

// The text side of the DTD translator: it holds the source file as a list of lines, reused by
// every TranslateFile of the same translator.
class TDTDBaseTranslator : public TXMLSchemaTranslator {
public:
    // Replaces the line buffer with the file's lines. Throws the file error naming the path when
    // the file cannot be read, and fails when it holds more than `limit` bytes.
    void LoadLines(const NarrowString& path, size_t limit = dtd::DTDTextLimits {}.maxTextSize);
    const dtd::TextList& Lines() const { return m_lines; }
    // The lines joined, each followed by CR LF.
    NarrowString Text() const { return dtd::JoinLines(m_lines); }

private:
    dtd::TextList m_lines;
};

} // namespace xsdmill
