/*
 * Validates XML names and the use of prefixes, throwing DOMException on failure. CheckName settles
 * plain ASCII names with a table and leaves the others to libxml2 after a conversion to UTF-8;
 * CheckQualifiedName builds on it and adds the rules for colons and namespaces.
 * ImpliedAttributeNamespace refuses nothing and only maps a name to a namespace.
 */
#include "xsdmill/xml/dom/NameChecks.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/xml/dom/EngineMessages.h"

#include <libxml/tree.h>

#include <array>
#include <cstdint>

namespace xsdmill::dom {

// The names of the Name production that are plain ASCII, which libxml2 accepts at once too:
// a letter, '_' or ':' first, then letters, digits, '.', '-', '_' and ':'. Any other name is
// left to libxml2.
namespace {

constexpr uint8_t NameStart = 1;
constexpr uint8_t NameCharacter = 2;

constexpr std::array<uint8_t, 128> AsciiNameTable()
{
    std::array<uint8_t, 128> table {};
    for (int c = 0; c < 128; ++c) {
        bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        bool character = start || (c >= '0' && c <= '9') || c == '.' || c == '-';
        // 'a' gets 3, '5' gets 2 and a space gets 0, so one mask test answers for either position.
        table[c] = static_cast<uint8_t>((start ? NameStart : 0) | (character ? NameCharacter : 0));
    }
    return table;
}

constexpr std::array<uint8_t, 128> AsciiName = AsciiNameTable();

bool IsPlainAsciiName(WideStringView name)
{
    // An empty name is turned away before name[0] is read, and the range test comes before the
    // lookup, as the table ends at 127.
    if (name.empty() || name[0] >= 128 || !(AsciiName[name[0]] & NameStart))
        return false;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] >= 128 || !(AsciiName[name[i]] & NameCharacter))
            return false;
    }
    return true;
}

} // namespace

void CheckName(WideStringView name)
{
    if (IsPlainAsciiName(name))
        return;
    std::string utf8 = Utf8FromWide(name);
    // A false answer from the quick test is not yet a refusal; xmlValidateName returns 0 for a
    // valid name.
    if (name.empty() || xmlValidateName(reinterpret_cast<const xmlChar*>(utf8.c_str()), 0) != 0)
        throw DOMException(Format(Messages::InvalidName, name));
}

void CheckQualifiedName(WideStringView namespaceURI, WideStringView qualifiedName, bool isAttribute)
{
    CheckName(qualifiedName);
    size_t colon = qualifiedName.find(u':');
    if (colon != WideStringView::npos) {
        // Refuses ":a", "a:" and "a:b:c", all of which CheckName lets through.
        if (colon == 0 || colon + 1 == qualifiedName.size() || qualifiedName.find(u':', colon + 1) != WideStringView::npos)
            throw DOMException(Format(Messages::InvalidName, qualifiedName));
    }
    WideStringView prefix = colon == WideStringView::npos ? WideStringView() : qualifiedName.substr(0, colon);
    bool mismatch = false;
    // "xml:lang" without a namespace already fails here, so the tests below see a prefix only
    // together with a namespace.
    if (!prefix.empty() && namespaceURI.empty())
        mismatch = true;
    else if (prefix == u"xml" && namespaceURI != XMLNamespaceURI)
        mismatch = true;
    else if (isAttribute && (prefix == u"xmlns" || qualifiedName == u"xmlns") && namespaceURI != XmlnsNamespaceURI)
        mismatch = true;
    if (mismatch)
        throw DOMException(Format(Messages::NamespaceMismatch, qualifiedName, namespaceURI));
}

WideStringView ImpliedAttributeNamespace(WideStringView qualifiedName)
{
    // Asked for every attribute written by its name alone: most start with another letter.
    if (qualifiedName.empty() || qualifiedName[0] != u'x')
        return {};
    // "xmlns:p" matches but "xmlnsp" does not, as the colon is part of the test.
    if (qualifiedName == u"xmlns" || qualifiedName.starts_with(u"xmlns:"))
        return XmlnsNamespaceURI;
    if (qualifiedName.starts_with(u"xml:"))
        return XMLNamespaceURI;
    return {};
}

} // namespace xsdmill::dom
