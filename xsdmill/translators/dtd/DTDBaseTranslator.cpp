#include "xsdmill/translators/dtd/DTDBaseTranslator.h"

#include "xsdmill/translators/DTDSchema.h"

namespace xsdmill {

void TDTDBaseTranslator::LoadLines(const NarrowString& path)
{
    m_lines = dtd::SplitLines(dtd::ReadFileBytes(path));
}

const TranslatorClass DTDBaseTranslatorClass { "TDTDBaseTranslator", nullptr, &TranslatorClass::Construct<TDTDBaseTranslator> };

} // namespace xsdmill
