#include "xsdmill/translators/dtd/DTDReader.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Path.h"
#include "xsdmill/translators/dtd/DTDMessages.h"

#include <algorithm>
#include <optional>

namespace xsdmill::dtd {

namespace {

constexpr std::string_view CommentStart = "<!--";
constexpr std::string_view CommentEnd = "-->";

} // namespace

TextList ExtractDeclarations(std::string_view text, std::string_view keyword, std::string_view closing)
{
    TextList bodies;
    size_t position = 0;
    while (position < text.size()) {
        size_t found = text.find(keyword, position);
        if (found == std::string_view::npos)
            break;
        size_t start = found + keyword.size();
        size_t end = std::min(text.find(closing, start), text.size());
        if (end > start)
            bodies.emplace_back(text.substr(start, end - start));
        position = end == text.size() ? end : end + closing.size();
    }
    return bodies;
}

NarrowString BaseDirectoryOf(std::string_view sourcePath)
{
    return FolderOfPath(sourcePath);
}

// Both searches only move forward, so the text is read once however many comments it holds.
EntityMarkup FindEntityMarkup(std::string_view text)
{
    constexpr std::string_view keyword = "<!ENTITY";
    EntityMarkup markup;
    size_t declaration = text.find(keyword);
    size_t comment = text.find(CommentStart);
    while (declaration != std::string_view::npos || comment != std::string_view::npos) {
        size_t position;
        if (comment < declaration) {
            size_t end = text.find(CommentEnd, comment + CommentStart.size());
            position = end == std::string_view::npos ? text.size() : end + CommentEnd.size();
            markup.comments.push_back(text.substr(comment, position - comment));
        } else {
            size_t start = declaration + keyword.size();
            size_t end = std::min(text.find('>', start), text.size());
            if (end > start)
                markup.bodies.push_back(text.substr(start, end - start));
            position = std::min(end + 1, text.size());
        }
        if (declaration != std::string_view::npos && declaration < position)
            declaration = text.find(keyword, position);
        if (comment != std::string_view::npos && comment < position)
            comment = text.find(CommentStart, position);
    }
    return markup;
}

ParameterEntities::ParameterEntities(NarrowString baseDirectory, NarrowString sourceName, DTDTextLimits limits)
    : m_baseDirectory(std::move(baseDirectory))
    , m_sourceName(std::move(sourceName))
    , m_limits(limits)
{
}

const NarrowString* ParameterEntities::Find(std::string_view name) const
{
    if (name.size() > m_longestName)
        return nullptr;
    auto found = m_values.find(name);
    if (found == m_values.end())
        return nullptr;
    const Value& value = found->second;
    return value.fileText ? value.fileText : &value.own;
}

bool ParameterEntities::Bind(NarrowString name, NarrowString value)
{
    return BindValue(std::move(name), { std::move(value) });
}

bool ParameterEntities::BindToFile(NarrowString name, const NarrowString& fileText)
{
    return BindValue(std::move(name), { {}, &fileText });
}

bool ParameterEntities::BindValue(NarrowString name, Value value)
{
    size_t length = name.size();
    if (!m_values.try_emplace(std::move(name), std::move(value)).second)
        return false;
    m_longestName = std::max(m_longestName, length);
    return true;
}

const NarrowString& ParameterEntities::ExternalText(const NarrowString& path)
{
    auto found = m_files.find(path);
    if (found != m_files.end())
        return found->second;
    NarrowString text = ReadTextFile(path, m_limits.maxTextSize);
    CheckSize(text.size());
    return m_files.emplace(path, std::move(text)).first->second;
}

void ParameterEntities::CheckSize(size_t size) const
{
    if (size > m_limits.maxTextSize)
        throw Exception(Format(DTDMessages::TextTooLarge, WideFromNarrow(m_sourceName), m_limits.maxTextSize));
}

// Visits only the "%" positions; the searches for the next "%" and for the ";" that ends a
// reference only move forward (a "%" found beyond a kept span is not searched for again after
// it), so the text is read once however many entities and kept spans there are.
bool ParameterEntities::AppendExpanded(std::string_view text, std::span<const KeptSpan> kept, NarrowString& out) const
{
    bool changed = false;
    size_t position = 0;
    size_t semicolon = 0;
    size_t percent = text.find('%');
    auto next = kept.begin();
    for (;;) {
        size_t keptAt = next == kept.end() ? text.size() : size_t(next->text.data() - text.data());
        if (percent != std::string_view::npos && percent < position)
            percent = text.find('%', position);
        if (percent == std::string_view::npos || percent >= keptAt) {
            out.append(text.substr(position, keptAt - position));
            if (next == kept.end())
                return changed;
            if (next->removed) {
                out += ' ';
                changed = true;
            } else {
                out += next->text;
            }
            position = keptAt + next->text.size();
            ++next;
            continue;
        }
        out.append(text.substr(position, percent - position));
        if (semicolon <= percent) {
            semicolon = text.find(';', percent + 1);
            if (semicolon == std::string_view::npos)
                semicolon = text.size();
        }
        if (semicolon < keptAt) {
            if (auto* value = Find(text.substr(percent + 1, semicolon - percent - 1))) {
                out += ' ';
                out += *value;
                out += ' ';
                CheckSize(out.size());
                position = semicolon + 1;
                changed = true;
                continue;
            }
        }
        out += '%';
        position = percent + 1;
    }
}

namespace {

// A scheme of two or more characters and a colon: a URL. One letter and a colon is a drive.
bool NamesURL(std::string_view identifier)
{
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t colon = identifier.find(':');
    if (colon == std::string_view::npos || colon < 2 || !isLetter(identifier[0]))
        return false;
    for (char c : identifier.substr(1, colon - 1)) {
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// The system literal of `PUBLIC "public id" "system literal"`: the quoted text after the public
// identifier's closing quote. None when the declaration names only a public identifier.
std::optional<std::string_view> SystemLiteralAfterPublic(std::string_view textAfterPublic)
{
    size_t open = textAfterPublic.find('"');
    if (open == std::string_view::npos)
        return std::nullopt;
    size_t close = textAfterPublic.find('"', open + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = textAfterPublic.substr(close + 1);
    if (rest.find('"') == std::string_view::npos)
        return std::nullopt;
    return QuotedValue(rest);
}

struct ExternalIdentifier {
    bool isExternal { false };
    // None when the declaration names no file the reader follows: a public identifier alone, or
    // a URL (nothing is read from the network).
    std::optional<NarrowString> file;
};

// The keyword that comes first decides, so that a public identifier may hold the word SYSTEM. A
// relative identifier is looked up in the base directory.
ExternalIdentifier ExternalIdentifierOf(std::string_view body, std::string_view afterPercent, const NarrowString& baseDirectory)
{
    size_t system = afterPercent.find("SYSTEM");
    size_t publicKeyword = afterPercent.find("PUBLIC");
    std::optional<std::string_view> identifier;
    if (system != std::string_view::npos && system < publicKeyword)
        identifier = QuotedValue(TextAfter(body, "SYSTEM"));
    else if (publicKeyword != std::string_view::npos)
        identifier = SystemLiteralAfterPublic(TextAfter(body, "PUBLIC"));
    else
        return {};
    if (!identifier || NamesURL(*identifier))
        return { true, std::nullopt };
    if (IsAbsolutePath(*identifier))
        return { true, NarrowString(*identifier) };
    return { true, baseDirectory + NarrowString(*identifier) };
}

} // namespace

void ExpandParameterEntities(NarrowString& workingText, const EntityMarkup& markup, bool& again, ParameterEntities& entities, NarrowString& spare)
{
    std::vector<std::string_view> removed;
    // What the external entities bound by this pass bring in, for the room of the new text.
    size_t externalSize = 0;
    for (std::string_view body : markup.bodies) {
        std::string_view afterPercent = TextAfter(body, "%");
        // The first declaration of a name is the one that counts. Most are bound by an earlier
        // pass, so the name is read where it is before the declaration is split.
        if (entities.Find(DeclaredName(afterPercent)))
            continue;
        auto [name, rest] = SplitDeclaration(afterPercent);
        auto external = ExternalIdentifierOf(body, afterPercent, entities.BaseDirectory());
        if (external.isExternal) {
            if (!external.file)
                continue;
            const NarrowString& text = entities.ExternalText(*external.file);
            if (entities.BindToFile(std::move(name), text))
                externalSize += text.size();
            removed.push_back(body);
            continue;
        }
        // Expanded with what is declared so far, so that a value built from earlier entities is
        // whole when it is inserted.
        NarrowString value;
        entities.AppendExpanded(QuotedValue(rest), {}, value);
        entities.Bind(std::move(name), std::move(value));
    }

    std::vector<KeptSpan> kept;
    kept.reserve(removed.size() + markup.comments.size());
    auto comment = markup.comments.begin();
    for (std::string_view body : removed) {
        for (; comment != markup.comments.end() && comment->data() < body.data(); ++comment)
            kept.push_back({ *comment, false });
        kept.push_back({ body, true });
    }
    for (; comment != markup.comments.end(); ++comment)
        kept.push_back({ *comment, false });

    // The new text is written into the spare block, which the passes hand back and forth with
    // the working text: a pass reuses the pages of the one before it instead of taking fresh
    // ones. A pass needs room for the text, the files it brings in and, for the other values,
    // a quarter more; a block too small for that is replaced by one twice that size (pages
    // not written cost nothing), so that the later passes, which grow the text less, fit.
    spare.clear();
    size_t needed = workingText.size() + externalSize + workingText.size() / 4;
    if (spare.capacity() < needed)
        spare.reserve(std::min(2 * needed, entities.MaxTextSize()));
    if (entities.AppendExpanded(workingText, kept, spare)) {
        workingText.swap(spare);
        again = true;
    }
}

namespace {

// The body of the first document type declaration outside a comment, up to its "]>". A DTD
// that shows in a comment how a document refers to it holds no document type declaration.
std::optional<std::string_view> DocumentTypeBody(std::string_view text)
{
    constexpr std::string_view keyword = "<!DOCTYPE", closing = "]>";
    size_t found = text.find(keyword);
    size_t comment = text.find(CommentStart);
    for (;;) {
        if (found == std::string_view::npos)
            return std::nullopt;
        size_t position;
        if (comment < found) {
            size_t end = text.find(CommentEnd, comment + CommentStart.size());
            if (end == std::string_view::npos)
                return std::nullopt;
            position = end + CommentEnd.size();
        } else {
            size_t start = found + keyword.size();
            size_t end = std::min(text.find(closing, start), text.size());
            if (end > start)
                return text.substr(start, end - start);
            position = end + closing.size();
        }
        if (found < position)
            found = text.find(keyword, position);
        if (comment != std::string_view::npos && comment < position)
            comment = text.find(CommentStart, position);
    }
}

} // namespace

NarrowString PrepareDTDText(std::string_view sourceText, const NarrowString& baseDirectory, const NarrowString& sourceName, DTDTextLimits limits)
{
    auto doctype = DocumentTypeBody(sourceText);
    NarrowString workingText(doctype ? TextAfter(*doctype, "[") : sourceText);

    ParameterEntities entities(baseDirectory, sourceName, limits);
    entities.CheckSize(workingText.size());
    NarrowString spare;
    bool again = true;
    size_t work = 0;
    for (int pass = 0; again; ++pass) {
        if (pass == limits.maxPasses)
            throw Exception(Format(DTDMessages::ExpansionDoesNotEnd, WideFromNarrow(sourceName), limits.maxPasses));
        work += workingText.size();
        if (work > limits.maxPassesWork)
            throw Exception(Format(DTDMessages::ExpansionTooCostly, WideFromNarrow(sourceName), static_cast<int>(limits.maxPassesWork)));
        again = false;
        EntityMarkup markup = FindEntityMarkup(workingText);
        if (!markup.bodies.empty())
            ExpandParameterEntities(workingText, markup, again, entities, spare);
    }
    return workingText;
}

} // namespace xsdmill::dtd
