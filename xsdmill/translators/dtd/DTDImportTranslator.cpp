/*
 * Turns the expanded text of a DTD into schema components. TranslateFile loads and prepares the
 * text, TranslateDeclarations cuts it into element and attribute-list bodies, and a Mapping made
 * for that one call writes them into the schema. Attribute owners are collected first, because
 * having attributes decides between a simple and a complex type. Elements follow, and attribute
 * lists come last, since they look up the complex types registered by then. Content models are
 * read by recursion over one shared view, with ScanGroup looking ahead for each group's separator
 * and operator.
 */
#include "xsdmill/translators/dtd/DTDImportTranslator.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/translators/DTDSchema.h"
#include "xsdmill/translators/dtd/DTDMessages.h"
#include "xsdmill/translators/dtd/DTDReader.h"

#include <unordered_map>

namespace xsdmill {

namespace dtd {

// Tracks nesting so that only delimiters at depth 0 count. For "(a,(b|c)*,d)+" the "|" is passed
// over at depth 1, the inner ")" takes its "*" with it, and the last ")" gives separator "," and
// occurrence "+".
GroupShape ScanGroup(std::string_view text)
{
    GroupShape shape;
    std::string_view rest = TextAfter(text, "(");
    int depth = 0;
    while (!rest.empty()) {
        size_t found = FindGroupDelimiter(rest);
        if (found == std::string_view::npos)
            break;
        char c = rest[found];
        rest.remove_prefix(found + 1);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            bool hasOperator = !rest.empty() && (rest[0] == '?' || rest[0] == '*' || rest[0] == '+');
            if (depth == 0) {
                if (hasOperator)
                    shape.occurrence = rest[0];
                break;
            }
            --depth;
            if (hasOperator)
                rest.remove_prefix(1);
        } else if (depth == 0) {
            shape.separator = c;
        }
    }
    return shape;
}

// A trailing "!" is cut off like an operator but reported as None, so "a!" gives "a" with no
// occurrence. An empty item gives an empty result, which callers must test for.
ItemAndOccurrence ItemOccurrence(std::string_view item)
{
    if (item.empty())
        return {};
    char last = item.back();
    if (last == '?' || last == '*' || last == '+' || last == '!')
        return { CleanText(item.substr(0, item.find(last))), last == '!' ? None : last };
    for (char cut : { '#', '[' }) {
        size_t found = item.find(cut);
        if (found != std::string_view::npos)
            return { CleanText(item.substr(0, found)), None };
    }
    return { NarrowString(item), None };
}

} // namespace dtd

using namespace dtd;

namespace {

// The outermost group has depth 0, so 128 levels are accepted and the next one throws. This bounds
// the recursion of TranslateGroup, whose depth the input decides.
constexpr int MaxGroupDepth = 128;

// "?" sets only the minimum, "+" only the maximum, and "*" both. With any other character, None
// included, the item keeps the occurrence values it was created with.
template<typename Item>
void SetOccurrence(Item* item, char occurrence)
{
    if (occurrence == '?' || occurrence == '*')
        item->SetMinOccurrence(Variant(u"0"));
    if (occurrence == '*' || occurrence == '+')
        item->SetMaxOccurrence(Variant(u"unbounded"));
}

// Element names compared without regard to case in the system locale. Names are kept in buckets
// by a key that any two such equal names share (ASCII letters folded; any other character, and
// the letters "i" and "k" that have case partners outside ASCII, alike), so a test compares a
// name with a handful of others, not with every owner.
class AttributeOwnerSet {
public:
    // The test before the insertion keeps one spelling for names that differ only in case, so
    // repeated attribute lists of one element do not lengthen its bucket.
    void Add(std::string_view name)
    {
        if (!Contains(name))
            m_buckets[KeyOf(WideFromNarrow(name))].push_back(WideFromNarrow(name));
    }

    bool Contains(std::string_view name) const
    {
        WideString wide = WideFromNarrow(name);
        auto bucket = m_buckets.find(KeyOf(wide));
        if (bucket == m_buckets.end())
            return false;
        for (auto& owner : bucket->second) {
            if (owner == wide || EqualsIgnoringCaseInLocale(owner, wide))
                return true;
        }
        return false;
    }

private:
    static WideString KeyOf(WideStringView name)
    {
        WideString key(name);
        for (char16_t& c : key) {
            // Folding must precede the test below: "K" becomes "k" first and then the shared mark,
            // so "Kid" and "kid" both end up as two marks and "d". Sharing a key proves nothing by
            // itself; Contains still compares the names.
            if (c >= u'A' && c <= u'Z')
                c = c - u'A' + u'a';
            if (c > 0x7F || c == u'i' || c == u'k')
                c = 0x80;
        }
        return key;
    }

    std::unordered_map<WideString, std::vector<WideString>> m_buckets;
};

} // namespace

// The state of one mapping: the schema's collections, the attribute owners, and the schema's
// complex types by name (exactly), so that each attribute list finds its type without a scan.
class TDTDImportTranslator::Mapping {
public:
    Mapping(IXMLSchemaDef* schema, NarrowString sourceName)
        : m_elementDefs(schema->ElementDefs())
        , m_complexTypeDefs(schema->ComplexTypeDefs())
        , m_simpleTypeDefs(schema->SimpleTypeDefs())
        , m_sourceName(std::move(sourceName))
    {
        // Types already in the schema are registered too, so an attribute list can extend a type
        // that was there before this mapping. The first type registered under a name keeps it,
        // here and in TranslateElement.
        for (int i = 0, count = m_complexTypeDefs->ItemCount(); i < count; ++i) {
            Ref<IXMLComplexTypeDef> type = m_complexTypeDefs->ComplexTypeAt(i);
            m_complexTypes.try_emplace(NarrowFromWide(type->ItemName()), type);
        }
    }

    void CollectAttributeOwners(const TextList& attributeLists);
    void TranslateElement(std::string_view body);
    void TranslateAttributeList(std::string_view body);

private:
    void TranslateGroup(IXMLComplexTypeDef* type, IXMLElementCompositors* compositors, std::string_view& content, int depth);
    Ref<IXMLComplexTypeDef> FindComplexType(const NarrowString& typeName);

    Ref<IXMLElementDefs> m_elementDefs;
    Ref<IXMLComplexTypeDefs> m_complexTypeDefs;
    Ref<IXMLSimpleTypeDefs> m_simpleTypeDefs;
    NarrowString m_sourceName;
    AttributeOwnerSet m_owners;
    std::unordered_map<NarrowString, Ref<IXMLComplexTypeDef>> m_complexTypes;
    NarrowString m_elementName;
};

void TDTDImportTranslator::Mapping::CollectAttributeOwners(const TextList& attributeLists)
{
    // The owner is the first token of the list, read in place.
    for (std::string_view body : attributeLists) {
        size_t start = 0;
        while (start < body.size() && IsDTDWhiteSpace(body[start]))
            ++start;
        // A body of white space alone names no owner and ends the whole translation with
        // EListError, before an element has been mapped.
        if (start == body.size())
            throw EListError(0);
        size_t end = start;
        while (end < body.size() && !IsDTDWhiteSpace(body[end]))
            ++end;
        m_owners.Add(body.substr(start, end - start));
    }
}

// Keywords are searched for anywhere in the content. For "note (to, body)" the result is an
// element "note" of the complex type "noteType"; a declaration without a name is skipped.
void TDTDImportTranslator::Mapping::TranslateElement(std::string_view body)
{
    auto [name, content] = SplitDeclaration(body);
    if (name.empty())
        return;
    bool hasGroup = content.find('(') != NarrowString::npos;
    bool isEmpty = content.find("EMPTY") != NarrowString::npos;
    bool isAny = content.find("ANY") != NarrowString::npos;
    bool hasText = content.find("#PCDATA") != NarrowString::npos;

    WideString wideName = WideFromNarrow(name);
    // With no group, EMPTY or ANY there is nothing to build a type from, so the name is added as a
    // reference and no type is registered for it.
    if (!hasGroup && !isEmpty && !isAny) {
        m_elementDefs->AppendElementRef(wideName);
        return;
    }
    NarrowString typeName = name + "Type";
    WideString wideTypeName = WideFromNarrow(typeName);
    m_elementDefs->AppendElementDef(wideName, wideTypeName);
    // A simple type has no place for attributes, so text or EMPTY content becomes a plain string
    // type only when no attribute list names the element.
    if ((hasText || isEmpty) && !m_owners.Contains(name)) {
        m_simpleTypeDefs->AppendSimpleType(wideTypeName, u"string");
        return;
    }
    Ref<IXMLComplexTypeDef> type = m_complexTypeDefs->AppendComplexType(wideTypeName, cmSequenceGroup);
    // TranslateAttributeList finds the type through this entry, not through the schema's
    // collection.
    m_complexTypes.try_emplace(typeName, type);
    m_elementName = name;
    std::string_view rest = content;
    TranslateGroup(type, nullptr, rest, 0);
}

// The content is consumed as the group is read; the caller goes on with what is left. A nested
// group that makes a compositor goes into this group's compositor, or, when this group makes
// none, into the list this group was given.
void TDTDImportTranslator::Mapping::TranslateGroup(IXMLComplexTypeDef* type, IXMLElementCompositors* compositors, std::string_view& content, int depth)
{
    // The element name is kept in the mapping only for this message, as the recursion does not
    // pass it down.
    if (depth == MaxGroupDepth)
        throw Exception(Format(DTDMessages::GroupsNestTooDeep, WideFromNarrow(m_elementName), WideFromNarrow(m_sourceName), MaxGroupDepth));

    // The separator and the operator stand after the first item, yet the compositor must exist
    // before items are added. ScanGroup works on its own copy of the view, so the content does not
    // move here.
    GroupShape shape = ScanGroup(content);
    Ref<IXMLElementCompositor> compositor;
    // The complex type is itself created as a sequence, so a plain "(a,b)" directly in it adds its
    // items to the type. "(a|b)" or "(a,b)*" needs a compositor to carry the choice or the
    // occurrence. Inside a compositor the type is null, and then any separator makes a new one.
    bool makesCompositor = shape.separator != None && !(type && shape.separator == ',' && shape.occurrence == None);
    if (makesCompositor) {
        TCompositorKind kind = shape.separator == '|' ? ckChoice : ckSequence;
        if (type)
            compositor = type->CompositorItems()->AppendCompositor(kind);
        else if (compositors)
            compositor = compositors->AppendCompositor(kind);
        if (compositor)
            SetOccurrence(compositor.get(), shape.occurrence);
    }
    Ref<IXMLElementDefs> targets;
    if (compositor)
        targets = compositor->ElementDefItems();
    else if (type)
        targets = type->ElementDefItems();

    content = TextAfter(content, "(");
    int references = 0;
    while (!content.empty()) {
        size_t found = FindGroupDelimiter(content);
        if (found != std::string_view::npos && content[found] == '(') {
            // The "(" itself stays, because the nested call searches for it again. The content is
            // passed by reference, so this loop resumes just behind the nested group's ")".
            content.remove_prefix(found);
            if (compositor)
                TranslateGroup(nullptr, compositor->CompositorItems(), content, depth + 1);
            else
                TranslateGroup(type, compositors, content, depth + 1);
            continue;
        }
        // A group that never closes ends with the content; its last item still counts.
        char delimiter = found == std::string_view::npos ? ')' : content[found];
        // The content is cleaned text (SplitDeclaration): trimming the item is all that
        // cleaning it would do.
        std::string_view itemText = content.substr(0, found);
        while (!itemText.empty() && IsDTDWhiteSpace(itemText.front()))
            itemText.remove_prefix(1);
        while (!itemText.empty() && IsDTDWhiteSpace(itemText.back()))
            itemText.remove_suffix(1);
        auto [item, occurrence] = ItemOccurrence(itemText);
        content.remove_prefix(found == std::string_view::npos ? content.size() : found + 1);
        // The operator left behind by a nested group arrives here as an item: after "(b|c)*" the
        // text "*" is split into an empty name and "*", and is skipped. The group's own compositor
        // already took that operator from ScanGroup.
        if (!item.empty() && item != "#PCDATA" && targets) {
            Ref<IXMLElementDef> reference = targets->AppendElementRef(WideFromNarrow(item));
            ++references;
            // A group of one item, such as (a)*, puts its operator on the item.
            if (delimiter == ')' && references == 1 && occurrence == None && !content.empty()) {
                occurrence = content.front();
                content.remove_prefix(1);
            }
            SetOccurrence(reference.get(), occurrence);
        }
        if (delimiter == ')')
            break;
    }
}

// Returns null when no complex type was registered under the name, as for an element mapped to a
// simple type or to a reference.
Ref<IXMLComplexTypeDef> TDTDImportTranslator::Mapping::FindComplexType(const NarrowString& typeName)
{
    auto found = m_complexTypes.find(typeName);
    return found == m_complexTypes.end() ? nullptr : found->second;
}

// Walks the tokens with one cursor: the owner first, then for each attribute a name, a type and an
// optional default part. The added space makes "kind(a|b)" two tokens, so the enumeration is not
// taken for part of the name.
void TDTDImportTranslator::Mapping::TranslateAttributeList(std::string_view body)
{
    // The tokens are read where they are in the spaced text, which outlives them.
    NarrowString spaced = ReplaceAll(body, "(", " (");
    std::vector<std::string_view> tokens = TokenViews(spaced);
    if (tokens.empty())
        return;
    Ref<IXMLComplexTypeDef> type = FindComplexType(NarrowString(tokens.front()) + "Type");
    if (!type)
        return;
    Ref<IXMLAttributeDefs> attributes = type->AttributeDefItems();

    auto startsWith = [](std::string_view token, char c) { return !token.empty() && token.front() == c; };
    size_t p = 1;
    // Every turn consumes at least the name, so the loop ends. Each further read checks the cursor
    // first, and a list that breaks off after a name still yields a string attribute.
    while (p < tokens.size()) {
        std::string_view name = tokens[p++];
        std::string_view typeName = "string";
        NarrowString enumeration;
        if (p < tokens.size()) {
            std::string_view typeToken = tokens[p++];
            // An enumeration may be spread over several tokens. "(low", "|" and "high)" are
            // gathered into "low|high)", cut at the ")" and rejoined as "low high", which is split
            // again at the blanks when the facets are added.
            if (typeToken.find('(') != std::string_view::npos) {
                NarrowString values(TextAfter(typeToken, "("));
                for (std::string_view last = typeToken; last.find(')') == std::string_view::npos && p < tokens.size();) {
                    last = tokens[p++];
                    values += CleanText(last);
                }
                TextList fields = SplitText(values.substr(0, values.find(')')), "|");
                for (auto& field : fields)
                    field = CleanText(field);
                enumeration = JoinText(fields, " ");
            } else if (typeToken != "CDATA") {
                // Types other than CDATA, such as ID or NMTOKEN, keep their DTD name as the
                // attribute's type name.
                typeName = typeToken;
                // The names of a NOTATION type are no further attributes.
                if (typeToken == "NOTATION" && p < tokens.size() && startsWith(tokens[p], '(')) {
                    // The cursor moves inside the condition, so the token holding the ")" is
                    // consumed as well and the next one read is the default part.
                    while (p < tokens.size() && tokens[p++].find(')') == std::string_view::npos) { }
                }
            }
        }

        bool required = false;
        bool fixedTaken = false;
        std::string_view fixedValue;
        std::string_view defaultValue;
        // A keyword is consumed even when it sets nothing, as with #IMPLIED; otherwise it would be
        // read as the next attribute's name.
        if (p < tokens.size() && startsWith(tokens[p], '#')) {
            std::string_view keyword = tokens[p++];
            if (keyword == "#REQUIRED") {
                required = true;
            } else if (keyword == "#FIXED" && p < tokens.size() && startsWith(tokens[p], '"')) {
                fixedValue = QuotedValue(tokens[p++]);
                fixedTaken = true;
            }
        }
        // The flag, not the value, tells whether #FIXED took its literal: an empty fixed value is
        // still a consumed token, and the quoted token after it must not become the default.
        if (!fixedTaken && p < tokens.size() && startsWith(tokens[p], '"'))
            defaultValue = QuotedValue(tokens[p++]);

        Ref<IXMLAttributeDecl> attribute;
        if (!enumeration.empty()) {
            attribute = attributes->AppendAttributeWithLocalType(WideFromNarrow(name), true, u"string");
            Ref<IXMLEnumerationCollection> facets = attribute->DataType()->EnumerationItems();
            for (auto& value : SplitText(enumeration, " "))
                facets->AppendEnumeration(WideFromNarrow(value));
        } else {
            attribute = attributes->AppendAttributeDef(WideFromNarrow(name), WideFromNarrow(typeName));
        }
        // An empty literal leaves the default unset, and likewise the fixed value below.
        if (!defaultValue.empty())
            attribute->SetDefaultValue(Variant(WideFromNarrow(defaultValue)));
        if (required)
            attribute->SetUsage(Variant(u"required"));
        if (!fixedValue.empty())
            attribute->SetFixedValue(Variant(WideFromNarrow(fixedValue)));
    }
}

// The base call comes first because TranslateDeclarations takes the schema and the path from the
// translator, not from these parameters. An empty name or an empty file ends the work without
// adding declarations.
void TDTDImportTranslator::TranslateFile(const WideString& fileName, IXMLSchemaDef* schemaDefinition)
{
    TDTDBaseTranslator::TranslateFile(fileName, schemaDefinition);
    if (fileName.empty())
        return;
    NarrowString path = NarrowFromWide(fileName);
    LoadLines(path);
    NarrowString text = Text();
    if (text.empty())
        return;
    // The directory resolves relative external entities; the path only names the source in
    // messages.
    NarrowString workingText = PrepareDTDText(text, BaseDirectoryOf(path), path);
    TranslateDeclarations(workingText);
}

// The bodies are cut out before the mapping starts, so the order of declarations in the DTD does
// not matter between the two kinds: an attribute list may precede its element.
void TDTDImportTranslator::TranslateDeclarations(std::string_view workingText)
{
    TextList elements = ExtractDeclarations(workingText, "<!ELEMENT", ">");
    TextList attributeLists = ExtractDeclarations(workingText, "<!ATTLIST", ">");
    XSDMILL_ASSERT(SchemaDefinition());
    Mapping mapping(SchemaDefinition(), NarrowFromWide(FilePath()));
    mapping.CollectAttributeOwners(attributeLists);
    for (auto& body : elements)
        mapping.TranslateElement(body);
    for (auto& body : attributeLists)
        mapping.TranslateAttributeList(body);
}

const TranslatorClass DTDImportTranslatorClass { "TDTDImportTranslator", &DTDBaseTranslatorClass, &TranslatorClass::Construct<TDTDImportTranslator> };

Ref<ISchemaTranslatorFactory> MakeDTDTranslatorFactory()
{
    // The null stands where an exporter class would go.
    return MakeRef<TXMLSchemaTranslatorFactory>(&DTDImportTranslatorClass, nullptr, WideString(u".dtd"), WideString(DTDMessages::TranslatorDescription));
}

} // namespace xsdmill
