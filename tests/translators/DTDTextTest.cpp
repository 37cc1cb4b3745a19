/*
 * Covers the text helpers beneath the DTD reader and importer: lines, file reading, splitting and
 * joining, quoted values and declaration parts. Most cases are small literals chosen for their
 * edges, such as empty input, a missing delimiter or an embedded NUL; the file test writes
 * generated bytes to a temporary file and reads them back. The exact results matter because the
 * reader and importer work on plain text.
 */
#include "xsdmill/translators/dtd/DTDText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace xsdmill;
using namespace xsdmill::dtd;

namespace {

TEST(DTDText, LinesEndInCRLFWhateverEndedThem)
{
    // CR LF, a lone CR and a lone LF each end one line, so "\r\r\n" is two empty lines. A last
    // line without an ending gets one, but a final ending does not start another line. Text stops
    // at the first NUL; those cases give their length explicitly, since a view built from a plain
    // literal would stop there as well.
    struct {
        std::string_view bytes;
        const char* text;
    } cases[] = {
        { "", "" },
        { "a", "a\r\n" },
        { "a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd\r\n" },
        { "a\n\n", "a\r\n\r\n" },
        { "\na\nbc", "\r\na\r\nbc\r\n" },
        { "a\nb\r", "a\r\nb\r\n" },
        { "\r\r\n", "\r\n\r\n" },
        { std::string_view("a\nb\0c\nd", 7), "a\r\nb\r\n" },
        { std::string_view("\0a", 2), "" },
    };
    for (auto& c : cases)
        EXPECT_EQ(JoinLines(SplitLines(c.bytes)), c.text) << testing::PrintToString(c.bytes);
}

// Files are read in blocks, the later ones sized by the file: the sizes around a block's end
// must come back whole, and line ends at a block's end still count once.
TEST(DTDText, FilesAreReadWholeWhateverTheirSize)
{
    auto path = std::filesystem::temp_directory_path() / "xsdmill-dtdtext-read.ent";
    for (size_t size : { 0u, 1u, 65535u, 65536u, 65537u, 131072u, 200003u }) {
        std::string bytes;
        // LF comes every 61 bytes and CR every 97, with letters between. As 61 and 97 share no
        // factor, each 61 * 97 = 5917 bytes also hold a CR directly followed by LF, so the larger
        // sizes cover all three line endings.
        for (size_t i = 0; i < size; ++i)
            bytes += i % 61 == 60 ? '\n' : i % 97 == 96 ? '\r' : char('a' + i % 26);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is read. Binary mode keeps the line ends as generated.
        std::ofstream(path, std::ios::binary) << bytes;
        // Compared whole, reported by size: the texts are too long to print.
        NarrowString read = ReadFileBytes(path.string());
        EXPECT_TRUE(read == bytes) << size << " bytes, read " << read.size();
        NarrowString text = ReadTextFile(path.string()), expected = JoinLines(SplitLines(bytes));
        EXPECT_TRUE(text == expected) << size << " bytes, text " << text.size() << " of " << expected.size();
        // Past the bound, reading stops and the caller sees more than the bound.
        if (size > 65536) {
            EXPECT_GT(ReadFileBytes(path.string(), 1000).size(), 1000u) << size;
        }
    }
    std::filesystem::remove(path);
}

TEST(DTDText, SplitTextKeepsEmptyFields)
{
    // Empty text gives no fields, while any other text gives one more field than it has
    // separators: "a||" gives three. A longer separator is matched from the left, so in "b<>>c"
    // the spare '>' stays with the last field.
    struct {
        const char* text;
        const char* separator;
        TextList fields;
    } cases[] = {
        { "", "|", {} },
        { "a", "|", { "a" } },
        { "a|", "|", { "a", "" } },
        { "|", "|", { "", "" } },
        { "a||", "|", { "a", "", "" } },
        { "|a|b", "|", { "", "a", "b" } },
        { "a<>b<>>c", "<>", { "a", "b", ">c" } },
    };
    for (auto& c : cases)
        EXPECT_EQ(SplitText(c.text, c.separator), c.fields) << c.text;
}

TEST(DTDText, JoinTextOfNothingIsTheSeparator)
{
    // An empty list gives one separator and not empty text, so a caller that wants nothing for
    // nothing must check the list first.
    EXPECT_EQ(JoinText({}, " "), " ");
    EXPECT_EQ(JoinText({ "a" }, " "), "a");
    EXPECT_EQ(JoinText({ "a", "", "b" }, ", "), "a, , b");
}

TEST(DTDText, SplitsAroundTheFirstSeparator)
{
    // Without the separator the whole text is the head and the rest is empty. An empty rest
    // therefore does not tell whether a separator was found.
    auto [head, rest] = SplitAtFirst("a, b, c", ", ");
    EXPECT_EQ(head, "a");
    EXPECT_EQ(rest, "b, c");
    auto [whole, nothing] = SplitAtFirst("abc", ",");
    EXPECT_EQ(whole, "abc");
    EXPECT_EQ(nothing, "");
    EXPECT_EQ(TextAfter("a[b[c", "["), "b[c");
    EXPECT_EQ(TextAfter("abc", "["), "");
}

TEST(DTDText, CleanTextTurnsLineBreaksAndTabsIntoSpacesAndTrims)
{
    // Each break or tab becomes its own space and inner runs are not collapsed: two tabs give two
    // spaces. Only the ends are trimmed.
    EXPECT_EQ(CleanText(""), "");
    EXPECT_EQ(CleanText(" \t\r\n "), "");
    EXPECT_EQ(CleanText("\r\n a\t\tb  c \n"), "a  b  c");
}

TEST(DTDText, ReplaceAllDoesNotSearchWhatItInserted)
{
    // In "aaa" the first two letters become "b" and the search goes on behind them, which leaves
    // "ba". The next case would never finish if inserted text were searched again. An empty
    // pattern changes nothing.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("%a;%a;", "%a;", "%a;%a;"), "%a;%a;%a;%a;");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("abc", "x", "y"), "abc");
}

TEST(DTDText, QuotedValueKnowsOnlyDoubleQuotes)
{
    // A missing closing quote lets the value run to the end of the text. No double quotes and an
    // empty pair both give empty text.
    EXPECT_EQ(QuotedValue("x \"a b\" \"c\""), "a b");
    EXPECT_EQ(QuotedValue("x \"a b"), "a b");
    EXPECT_EQ(QuotedValue("x 'a'"), "");
    EXPECT_EQ(QuotedValue("\"\""), "");
}

TEST(DTDText, SplitDeclarationEndsTheNameAtSpaceHashOrParenthesis)
{
    // White space after the name is skipped, but '#' or '(' is kept as the start of the rest:
    // "p#PCDATA" splits into "p" and "#PCDATA". Spacing further inside the rest is left alone.
    struct {
        const char* body;
        const char* name;
        const char* rest;
    } cases[] = {
        { " note (to, from)", "note", "(to, from)" },
        { "p#PCDATA", "p", "#PCDATA" },
        { "p(a|b)", "p", "(a|b)" },
        { "x", "x", "" },
        { "\r\n\tnote\r\n  EMPTY ", "note", "EMPTY" },
        { "a (b) #c", "a", "(b) #c" },
        { "a \t\r\n  b  c", "a", "b  c" },
        { "a#b c", "a", "#b c" },
        { "", "", "" },
        { "  \t ", "", "" },
        { "name\t", "name", "" },
    };
    for (auto& c : cases) {
        auto [name, rest] = SplitDeclaration(c.body);
        EXPECT_EQ(name, c.name) << c.body;
        EXPECT_EQ(rest, c.rest) << c.body;
        // Read in place, the name is the same.
        EXPECT_EQ(DeclaredName(c.body), c.name) << c.body;
    }
}

// The standard search serves as the reference, including npos when there is no delimiter. Plain
// char can be negative for the high bytes, which must not disturb the search: "\xE9\xFC(\xA8|"
// gives 2.
TEST(DTDText, GroupDelimitersAreFoundAsFindFirstOfFindsThem)
{
    // Bytes above 0x7F (a code page's letters) are no delimiters.
    for (std::string_view text : { "", "abc", "(a|b)", "a, b", "x)y", "\xE9\xFC(\xA8|", "\xFF\x80,", "*+?#[" })
        EXPECT_EQ(FindGroupDelimiter(text), text.find_first_of("()|,")) << text;
}

TEST(DTDText, TokensAreRunsOfNonWhiteSpace)
{
    // Quotes do not hold a token together, so a quoted value with a space in it is split in two.
    EXPECT_EQ(Tokenize(""), TextList {});
    EXPECT_EQ(Tokenize(" \r\n"), TextList {});
    EXPECT_EQ(Tokenize("\ta  b\r\nc\"d e\""), (TextList { "a", "b", "c\"d", "e\"" }));
}

} // namespace
