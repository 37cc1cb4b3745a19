#pragma once

// The DTD importer: every element declaration of the working text becomes a global element and
// a named type, content models become compositors and element references, attribute lists
// become attribute declarations. The mapping is driven by searches for keywords and single
// characters in the declaration texts, not by a DTD grammar.

#include "xsdmill/translators/dtd/DTDBaseTranslator.h"

#include <string_view>

namespace xsdmill {

namespace dtd {

// No separator, no occurrence operator.
constexpr char None = '\0';

struct GroupShape {
    char separator { None };  // the last "|" or "," at the group's own level
    char occurrence { None }; // "?", "*" or "+" right after its ")"
};
// The shape of the group that opens at the first "(" of the text. A group that never closes
// ends with the text.
GroupShape ScanGroup(std::string_view text);

struct ItemAndOccurrence {
    NarrowString item;
    char occurrence { None };
};
// An item of a content model without its trailing operator: "a*" is "a" with "*". What follows
// a "#" or a "[" is dropped, so "#PCDATA" is the empty item.
ItemAndOccurrence ItemOccurrence(std::string_view item);

} // namespace dtd

class TDTDImportTranslator final : public TDTDBaseTranslator {
public:
    void TranslateFile(const WideString& fileName, IXMLSchemaDef* schemaDefinition) override;

    // Maps the element and then the attribute-list declarations of a working text into the
    // schema definition of the last TranslateFile. Names the source path in its messages.
    void TranslateDeclarations(std::string_view workingText);

private:
    class Mapping;
};

} // namespace xsdmill
