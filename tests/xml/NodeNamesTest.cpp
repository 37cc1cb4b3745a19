/*
 * Checks the text helpers of the XML layer against literal inputs and expected results: splitting
 * and joining qualified names, comparing namespace texts, reading, joining and cutting
 * pseudo-attributes, classifying saved bytes and splitting text into lines. The larger groups run
 * a local table of cases through one loop, so a new case is one more row. The tests share no state
 * and can run in any order.
 */
#include "xsdmill/xml/NodeNames.h"
#include "xsdmill/xml/PrologText.h"
#include "xsdmill/xml/SavedEncoding.h"
#include "xsdmill/xml/XMLLines.h"

#include <gtest/gtest.h>

namespace xsdmill {
namespace {

TEST(NodeNames, SplitAndJoin)
{
    struct Case {
        const char16_t* name;
        bool hasPrefix;
        const char16_t* prefix;
        const char16_t* local;
    };
    // The first colon splits, so "a:b:c" gives prefix "a" and local part "b:c". A leading colon
    // counts too: ":b" has a prefix, an empty one, and only HasPrefix tells that from a name
    // without a colon.
    const Case cases[] = {
        { u"xs:element", true, u"xs", u"element" },
        { u"element", false, u"", u"element" },
        { u"a:b:c", true, u"a", u"b:c" },
        { u":b", true, u"", u"b" },
        { u"", false, u"", u"" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.name));
        EXPECT_EQ(HasPrefix(c.name), c.hasPrefix);
        EXPECT_EQ(PrefixOf(c.name), c.prefix);
        EXPECT_EQ(LocalPartOf(c.name), c.local);
    }
    EXPECT_EQ(JoinQualifiedName(u"xs", u"element"), u"xs:element");
    // An empty prefix adds no colon.
    EXPECT_EQ(JoinQualifiedName(u"", u"element"), u"element");
}

TEST(NodeNames, NamespacesCompareIgnoringAsciiCaseOnly)
{
    EXPECT_TRUE(SameNamespaceText(u"HTTP://Example.ORG/x", u"http://example.org/x"));
    EXPECT_TRUE(SameNamespaceText(u"", u""));
    // The two letters differ only in case but lie outside ASCII, so they stay distinct.
    EXPECT_FALSE(SameNamespaceText(u"urn:\u00C9", u"urn:\u00E9"));
    EXPECT_FALSE(SameNamespaceText(u"urn:a", u"urn:a/"));
}

TEST(PrologText, ReadsPseudoAttributes)
{
    WideString text = u"version=\"1.0\" encoding='ISO-8859-1' standalone=\"a\"\"b\"";
    EXPECT_EQ(PseudoAttributeValue(text, u"version"), u"1.0");
    EXPECT_EQ(PseudoAttributeValue(text, u"encoding"), u"ISO-8859-1");
    // A doubled quote inside the value stands for one quote.
    EXPECT_EQ(PseudoAttributeValue(text, u"standalone"), u"a\"b");
    EXPECT_EQ(PseudoAttributeValue(u"version=\"1.0\"", u"encoding"), u"");
    // Names are case-sensitive, and one that is not found reads as empty text, not as an error.
    EXPECT_EQ(PseudoAttributeValue(u"Version=\"1.1\"", u"version"), u"");
}

TEST(PrologText, JoinsNonEmptyPseudoAttributes)
{
    EXPECT_EQ(JoinPseudoAttributes(u"1.0", u"UTF-8", u""), u"version=\"1.0\" encoding=\"UTF-8\"");
    EXPECT_EQ(JoinPseudoAttributes(u"", u"", u"yes"), u"standalone=\"yes\"");
    EXPECT_EQ(JoinPseudoAttributes(u"", u"", u""), u"");
}

TEST(PrologText, CutsEightBitEncodingsOutOfWideText)
{
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    // The 16-bit names UTF-16, ucs-2 and Unicode stay untouched. An encoding that is cut takes the
    // blanks before it along, so no gap remains in the declaration.
    const Case cases[] = {
        { u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", u"<?xml version=\"1.0\"?><a/>" },
        { u"\uFEFF<?xml version=\"1.0\" encoding='utf-8'?><a/>", u"\uFEFF<?xml version=\"1.0\"?><a/>" },
        { u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>" },
        { u"<?xml version=\"1.0\" encoding=\"ucs-2\"?><a/>", u"<?xml version=\"1.0\" encoding=\"ucs-2\"?><a/>" },
        { u"<?xml version=\"1.0\" encoding=\"Unicode\"?><a/>", u"<?xml version=\"1.0\" encoding=\"Unicode\"?><a/>" },
        { u"<a encoding=\"ISO-8859-1\"/>", u"<a encoding=\"ISO-8859-1\"/>" },
        // Blanks around the equals sign, either quote, anywhere in the declaration.
        { u"<?xml version=\"1.0\" encoding = \"ISO-8859-1\"?><r>x</r>", u"<?xml version=\"1.0\"?><r>x</r>" },
        { u"<?xml version='1.0'\r\n\tencoding\t=\n'ISO-8859-1' standalone='yes'?><a/>", u"<?xml version='1.0' standalone='yes'?><a/>" },
        { u"<?xml version=\"1.0\"                               encoding=\"ISO-8859-1\"?><a/>", u"<?xml version=\"1.0\"?><a/>" },
        { u"<?xml version=\"1.0\" encoding = 'utf-16' ?><a/>", u"<?xml version=\"1.0\" encoding = 'utf-16' ?><a/>" },
        // The word alone, in a value or in the content, is no pseudo-attribute.
        { u"<?xml version=\"1.0\"?><a b=\"encoding='x'\"/>", u"<?xml version=\"1.0\"?><a b=\"encoding='x'\"/>" },
        { u"<?xml-stylesheet encoding=\"ISO-8859-1\"?><a/>", u"<?xml-stylesheet encoding=\"ISO-8859-1\"?><a/>" },
    };
    for (auto& c : cases) {
        // The cut works in place, so it gets a copy and c.text stays intact for the failure
        // message.
        WideString text = c.text;
        CutDeclaredEncoding(text);
        EXPECT_EQ(text, c.expected) << Utf8FromWide(c.text);
    }
}

TEST(SavedEncoding, ClassifiesSavedBytes)
{
    struct Case {
        std::vector<uint8_t> bytes;
        int expected;
    };
    // Plain text with neither a byte order mark nor a declaration start gives 0. In the last two
    // rows "<?xm" starts at offset 4 and at offset 3, hence 11 and 0.
    const Case cases[] = {
        { { '<', '?', 'x', 'm', 'l', ' ' }, 11 },
        { { 0xEF, 0xBB, 0xBF, '<', 'a', '/', '>' }, 7 },
        { { '<', 'a', '/', '>', '\r', '\n' }, 0 },
        { { 0xFF, 0xFE, '<', 0, '?', 0, 'x', 0 }, 10 },
        { { 0xFE, 0xFF, 0, '<', 0, '?', 0, 'x' }, 9 },
        { { 0, 0, 0xFE, 0xFF, 0, 0, 0, '<' }, 1 },
        { { 'a', 'b', 'c' }, 0 },
        // Further on, a declaration is found at offsets leaving remainder 0 or 2 only.
        { { '<', 'a', '/', '>', '<', '?', 'x', 'm' }, 11 },
        { { '<', 'a', '>', '<', '?', 'x', 'm', 'l' }, 0 },
    };
    for (auto& c : cases)
        EXPECT_EQ(SavedEncodingClass(c.bytes), c.expected);
}

TEST(XMLLines, SplitsAtLineFeeds)
{
    EXPECT_EQ(XMLLines::SplitLines("a\r\nb\nc"), (std::vector<NarrowString> { "a", "b", "c" }));
    // A final line break ends the last line and does not open another, empty one.
    EXPECT_EQ(XMLLines::SplitLines("a\r\n"), (std::vector<NarrowString> { "a" }));
    EXPECT_EQ(XMLLines::SplitLines("\r\n\r\n"), (std::vector<NarrowString> { "", "" }));
    EXPECT_TRUE(XMLLines::SplitLines("").empty());
}

} // namespace
} // namespace xsdmill
