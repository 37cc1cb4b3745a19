#pragma once

// Names of nodes, stored once per document: every node of a document that has the same
// qualified name in the same namespace points to the same entry.

#include "xsdmill/base/Text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace xsdmill::dom {

struct QualifiedName {
    WideString qualified;
    WideString prefix;
    WideString localName;
    WideString namespaceURI;

    // The checks this name and namespace passed already, each a function of the two alone: a
    // writer that makes the same few names over and over checks each once per document.
    enum Check : uint8_t {
        CheckedAsName = 1,
        CheckedForElement = 2,
        CheckedForAttribute = 4,
    };
    bool Passed(Check check) const { return m_passed & check; }
    void NotePassed(Check check) const { m_passed |= check; }

private:
    mutable uint8_t m_passed { 0 };
};

class NameTable {
public:
    NameTable() = default;
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    // The prefix and local name are the parts of the qualified name around its first colon.
    const QualifiedName* Intern(WideStringView qualified, WideStringView namespaceURI = {});

private:
    struct KeyHash {
        size_t operator()(const WideString& key) const noexcept { return std::hash<WideString>()(key); }
    };
    const QualifiedName* Lookup(WideStringView qualified, WideStringView namespaceURI);

    // Keyed by the namespace URI, a NUL and the qualified name.
    std::unordered_map<WideString, std::unique_ptr<QualifiedName>, KeyHash> m_names;
    WideString m_key;
    // The names answered last, compared before the table is hashed: a document is made of a
    // few names over and over, which a writer alternates between. A name may stand in either
    // place of the pair its length and a few of its characters choose, the one last used
    // first, so that names that choose the same pair do not push each other out.
    static size_t RecentPair(WideStringView qualified, WideStringView namespaceURI);
    std::array<const QualifiedName*, 64> m_recent {};
};

} // namespace xsdmill::dom
