/*
 * Maps a qualified name and a namespace to one shared entry. Intern first compares the two recent
 * entries of a cache pair and turns to the hash map in Lookup only on a miss. The cache borrows
 * pointers to entries that the map owns.
 */
#include "xsdmill/xml/dom/NameTable.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace xsdmill::dom {

size_t NameTable::RecentPair(WideStringView qualified, WideStringView namespaceURI)
{
    size_t size = qualified.size();
    uint64_t key = (size & 0xFF) | (namespaceURI.size() & 0xFF) << 8;
    if (size >= 2) {
        key |= uint64_t(qualified[1] & 0xFF) << 16 | uint64_t(qualified[size / 2] & 0xFF) << 24 | uint64_t(qualified[size - 2] & 0xFF) << 32
            | uint64_t(qualified[size - 1] & 0xFF) << 40 | uint64_t(qualified[0] & 0xFF) << 48;
    }
    // The top five bits give 0 to 31, doubled to an even index from 0 to 62, so both places of the
    // pair lie within the 64. Different names may share a pair, which is why Intern compares the
    // full text.
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 59) * 2;
}

const QualifiedName* NameTable::Intern(WideStringView qualified, WideStringView namespaceURI)
{
    const QualifiedName** pair = &m_recent[RecentPair(qualified, namespaceURI)];
    auto matches = [&](const QualifiedName* name) {
        return name && SameText(name->qualified, qualified) && SameText(name->namespaceURI, namespaceURI);
    };
    if (matches(pair[0]))
        return pair[0];
    if (matches(pair[1])) {
        std::swap(pair[0], pair[1]);
        return pair[0];
    }
    const QualifiedName* found = Lookup(qualified, namespaceURI);
    // The older entry leaves the cache but stays in the map, so pointers to it remain valid.
    pair[1] = pair[0];
    pair[0] = found;
    return found;
}

const QualifiedName* NameTable::Lookup(WideStringView qualified, WideStringView namespaceURI)
{
    m_key.assign(namespaceURI);
    // The NUL keeps "a" with "bc" apart from "ab" with "c".
    m_key.push_back(u'\0');
    m_key.append(qualified);
    auto found = m_names.find(m_key);
    if (found != m_names.end())
        return found->second.get();
    auto name = std::make_unique<QualifiedName>();
    name->qualified.assign(qualified);
    name->namespaceURI.assign(namespaceURI);
    size_t colon = qualified.find(u':');
    if (colon == WideStringView::npos) {
        name->localName.assign(qualified);
    } else {
        name->prefix.assign(qualified.substr(0, colon));
        name->localName.assign(qualified.substr(colon + 1));
    }
    const QualifiedName* result = name.get();
    // The entry itself lives on the heap, so result stays valid when the map rehashes.
    m_names.emplace(m_key, std::move(name));
    return result;
}

} // namespace xsdmill::dom
