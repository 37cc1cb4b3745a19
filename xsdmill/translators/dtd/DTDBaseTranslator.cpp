/*
 * Loads a DTD file into the translator's line list. The size check comes before the assignment, so
 * a file over the limit throws and leaves the lines of an earlier load in place.
 */
#include "xsdmill/translators/dtd/DTDBaseTranslator.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/translators/DTDSchema.h"
#include "xsdmill/translators/dtd/DTDMessages.h"

namespace xsdmill {

void TDTDBaseTranslator::LoadLines(const NarrowString& path, size_t limit)
{
    NarrowString bytes = dtd::ReadFileBytes(path, limit);
    if (bytes.size() > limit)
        throw Exception(Format(DTDMessages::TextTooLarge, WideFromNarrow(path), limit));
    m_lines = dtd::SplitLines(bytes);
}

const TranslatorClass DTDBaseTranslatorClass { "TDTDBaseTranslator", nullptr, &TranslatorClass::Construct<TDTDBaseTranslator> };

} // namespace xsdmill
