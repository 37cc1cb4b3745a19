#pragma once

#include "xsdmill/base/Text.h"

#include <functional>
#include <vector>

namespace xsdmill {

class TXMLDocument;

// The narrow text lines of a document. Every change made through the public operations runs
// the owner's hook first; the document changes the lines quietly when it clears or refreshes
// them.
class XMLLines {
public:
    using Hook = std::function<void()>;

    size_t Count() const { return m_lines.size(); }
    bool IsEmpty() const { return m_lines.empty(); }
    const NarrowString& operator[](size_t index) const { return m_lines[index]; }
    const std::vector<NarrowString>& Lines() const { return m_lines; }
    // The lines, each followed by a carriage return and a line feed.
    NarrowString Text() const;

    void Add(NarrowString line);
    void Clear();
    void Assign(std::vector<NarrowString> lines);
    // Splits at line feeds (a carriage return before one is dropped).
    void SetText(std::string_view text);

    static std::vector<NarrowString> SplitLines(std::string_view text);

private:
    friend class TXMLDocument;

    void BeforeChange()
    {
        if (m_hook)
            m_hook();
    }
    void SetHook(Hook hook) { m_hook = std::move(hook); }
    void AssignQuietly(std::vector<NarrowString> lines) { m_lines = std::move(lines); }
    void ClearQuietly() { m_lines.clear(); }

    std::vector<NarrowString> m_lines;
    Hook m_hook;
};

} // namespace xsdmill
