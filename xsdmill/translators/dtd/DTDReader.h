#pragma once

// The reader side of the DTD translator: it cuts the internal subset out of a document type
// declaration, expands parameter entities by replacing their references in the text, and finds
// declarations by their opening keyword and closing delimiter.

#include "xsdmill/translators/dtd/DTDText.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace xsdmill::dtd {

// The bodies of the declarations that open with the keyword, in text order: the text after the
// keyword up to the next closing delimiter (or the end), not trimmed. Empty bodies are left out.
TextList ExtractDeclarations(std::string_view text, std::string_view keyword, std::string_view closing);

// Where the SYSTEM identifiers of a DTD are looked up: the folder of the source path, with its
// final delimiter.
NarrowString BaseDirectoryOf(std::string_view sourcePath);

// Bounds that keep a DTD's entities from growing its text without end.
struct DTDTextLimits {
    size_t maxTextSize = size_t(64) << 20;
    int maxPasses = 64;
    // What all the passes together may rewrite: each pass copies the whole working text, so
    // the two bounds above alone would let a hostile DTD copy 64 passes of 64 MiB.
    size_t maxPassesWork = size_t(256) << 20;
};

// What the entity passes look at in a working text, as views into it in text order: the bodies
// of the "<!ENTITY" declarations, and the comments, where neither declarations nor references
// count. A comment that opens inside a declaration's body is part of the body.
struct EntityMarkup {
    std::vector<std::string_view> bodies;
    std::vector<std::string_view> comments;
};
EntityMarkup FindEntityMarkup(std::string_view text);

// A part of a text where references are not replaced: a comment is kept as it is, the body of an
// external entity's declaration becomes one space.
struct KeptSpan {
    std::string_view text;
    bool removed;
};

// The parameter entities of one translation: each name keeps its first declaration's value, and
// each external file is read once.
class ParameterEntities {
public:
    // `sourceName` names the DTD in the messages of the limits.
    ParameterEntities(NarrowString baseDirectory, NarrowString sourceName, DTDTextLimits limits = {});

    const NarrowString& BaseDirectory() const { return m_baseDirectory; }

    // The value of a declared entity, or null.
    const NarrowString* Find(std::string_view name) const;
    // Binds the name unless it is bound already; answers whether it was bound now.
    bool Bind(NarrowString name, NarrowString value);
    // The same for an external entity, whose value is the text of a file read by ExternalText:
    // the text is shared, not copied.
    bool BindToFile(NarrowString name, const NarrowString& fileText);

    // The text of an external file, read on its first request.
    const NarrowString& ExternalText(const NarrowString& path);

    // Appends the text to `out` with every reference "%name;" to a bound entity replaced by one
    // space, the value and one space, except inside the kept spans (sorted views into the text
    // that do not overlap). Answers whether anything was replaced or removed.
    bool AppendExpanded(std::string_view text, std::span<const KeptSpan> kept, NarrowString& out) const;

    // Fails when a text has grown past the bound.
    void CheckSize(size_t size) const;
    size_t MaxTextSize() const { return m_limits.maxTextSize; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    template<typename Value>
    using Map = std::unordered_map<NarrowString, Value, Hash, std::equal_to<>>;
    // A value of its own, or the text of a file (the files' map keeps its elements in place).
    struct Value {
        NarrowString own;
        const NarrowString* fileText { nullptr };
    };
    bool BindValue(NarrowString name, Value value);

    NarrowString m_baseDirectory;
    NarrowString m_sourceName;
    DTDTextLimits m_limits;
    Map<Value> m_values;
    Map<NarrowString> m_files;
    size_t m_longestName { 0 };
};

// One entity pass over the working text: binds the entities that the declarations found by
// FindEntityMarkup declare, reads the external ones, and replaces the references. Sets `again`
// when the text changed, so that a further pass expands what this one brought in. The new text
// is written into `spare`, which is swapped with the working text when the text changed: the
// passes share two blocks.
void ExpandParameterEntities(NarrowString& workingText, const EntityMarkup& markup, bool& again, ParameterEntities& entities, NarrowString& spare);

// The working text of a DTD: the internal subset when the text holds a document type
// declaration, with its parameter entities expanded. Throws the file error when an external
// entity's file cannot be read, and fails when the limits are passed.
NarrowString PrepareDTDText(std::string_view sourceText, const NarrowString& baseDirectory, const NarrowString& sourceName = {}, DTDTextLimits limits = {});

} // namespace xsdmill::dtd
