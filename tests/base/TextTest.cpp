#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Format.h"
#include "xsdmill/base/Text.h"
#include "xsdmill/base/Variant.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace xsdmill;

namespace {

TEST(Text, Utf8RoundTripsEveryPlane)
{
    WideString text = u"a\u00E9\u4E2D\U0001F600z";
    EXPECT_EQ(Utf8FromWide(text), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z");
    EXPECT_EQ(WideFromUtf8(Utf8FromWide(text)), text);
}

// ASCII goes over in blocks: a character outside it at each place around a block's edges,
// a pair of surrogates split by one, and a lone surrogate at the end.
TEST(Text, Utf8OfLongTextsAroundTheBlocksOfAscii)
{
    struct Case {
        size_t at;
        WideStringView character;
        size_t bytes;
    };
    const Case cases[] = {
        { 0, u"\u00E9", 2 }, { 15, u"\u00E9", 2 }, { 16, u"\u4E2D", 3 }, { 31, u"\u4E2D", 3 },
        { 15, u"\U0001F600", 4 }, { 38, u"\U0001F600", 4 },
    };
    for (const auto& c : cases) {
        WideString text(40, u'x');
        text.replace(c.at, c.character.size(), c.character);
        std::string utf8 = Utf8FromWide(text);
        EXPECT_EQ(utf8.size(), 40 - c.character.size() + c.bytes) << c.at;
        EXPECT_EQ(WideFromUtf8(utf8), text) << c.at;
    }
    WideString loneAtEnd(33, u'x');
    loneAtEnd.back() = char16_t(0xDBFF);
    EXPECT_EQ(Utf8FromWide(loneAtEnd), std::string(32, 'x') + "\xEF\xBF\xBD");
}

TEST(Text, InvalidUtf8AndLoneSurrogatesBecomeReplacementCharacters)
{
    EXPECT_EQ(WideFromUtf8("a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
    EXPECT_EQ(WideFromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD"); // overlong
    EXPECT_EQ(Utf8FromWide(WideString(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// Plain ASCII is widened byte for byte; a byte of a multibyte or stateful encoding anywhere in
// the text sends all of it through the code page.
TEST(Text, AsciiWidensByteForByteAndTheRestThroughTheCodePage)
{
    struct Case {
        std::string_view narrow;
        WideStringView wide;
    };
    const Case cases[] = {
        { "", u"" },
        { "para\t-1.x\r\n", u"para\t-1.x\r\n" },
        { std::string_view("a\0b", 3), WideStringView(u"a\0b", 3) },
        { "\x7F~", u"\x7F~" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideFromNarrow(c.narrow), c.wide) << c.narrow;
    EXPECT_TRUE(WidensByteForByte("plain-name_1"));
    EXPECT_FALSE(WidensByteForByte("\x1B$B"));
    EXPECT_FALSE(WidensByteForByte("a\x0E"));
    EXPECT_FALSE(WidensByteForByte("\x80"));
}

#ifndef _WIN32
TEST(Text, CodePageOfTheCLocaleIsUtf8)
{
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(NarrowFromWide(u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(WideFromNarrow("\xC3\xA9"), u"\u00E9");
}

TEST(Text, CharactersTheCodePageCannotHoldBecomeQuestionMarks)
{
    if (!std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") && !std::setlocale(LC_CTYPE, "C.ISO-8859-1"))
        GTEST_SKIP() << "no ISO-8859-1 locale on this machine";
    EXPECT_EQ(NarrowFromWide(u"a\u00E9\u4E2D\U0001F600z"), "a\xE9??z");
    EXPECT_EQ(WideFromNarrow("a\xE9z"), u"a\u00E9z");
    std::setlocale(LC_CTYPE, "C");
}
#else
TEST(Text, CharactersTheCodePageCannotHoldBecomeQuestionMarks)
{
    // The prefix's ANSI code page is 1252. The system's conversion replaces each UTF-16 unit it
    // cannot map, so a character outside the BMP becomes two question marks here.
    EXPECT_EQ(NarrowFromWide(u"a\u00E9\u4E2D\U0001F600z"), "a\xE9???z");
    EXPECT_EQ(WideFromNarrow("a\xE9z"), u"a\u00E9z");
}
#endif

TEST(Text, LocaleComparisonIgnoresCase)
{
    EXPECT_TRUE(EqualsIgnoringCaseInLocale(u".XML", u".xml"));
    EXPECT_FALSE(EqualsIgnoringCaseInLocale(u".xm", u".xml"));
    EXPECT_TRUE(EqualsIgnoringCaseInLocale(u"", u""));
}

struct FormatCase {
    const char16_t* pattern;
    WideString expected;
};

TEST(Format, FillsEveryPlaceholderKind)
{
    EXPECT_EQ(Format(u"Node \"%s\" not found", WideString(u"a")), u"Node \"a\" not found");
    EXPECT_EQ(Format(u"List index out of bounds (%d)", -3), u"List index out of bounds (-3)");
    EXPECT_EQ(Format(u"%s%s%s: %d%s%s", u"bad", u"\r\n", u"Line", 7, u"\r\n", u"<a>"), u"bad\r\nLine: 7\r\n<a>");
    EXPECT_EQ(Format(u"100%% of %s", u"x"), u"100% of x");
    EXPECT_EQ(Format(u"%d and %s", 1), u"1 and ");     // a missing argument is empty
    EXPECT_EQ(Format(u"%s", u"a", u"b"), u"a");        // extra arguments are ignored
    EXPECT_EQ(Format(u"%x %", 1), u"%x %");            // unknown placeholders stay
    EXPECT_EQ(Format(u"%d", 2147483647LL * 4), u"8589934588");
}

TEST(Variant, ConvertsAsTheDocumentLayerReadsValues)
{
    EXPECT_TRUE(Variant().IsNull());
    EXPECT_EQ(Variant().AsText(), u"");
    EXPECT_EQ(Variant(true).AsText(), u"true");
    EXPECT_EQ(Variant(false).AsText(), u"false");
    EXPECT_EQ(Variant(-42).AsText(), u"-42");
    EXPECT_EQ(Variant(u"12x").AsInteger(), 12);
    EXPECT_TRUE(Variant(u"TRUE").AsBoolean());
    EXPECT_EQ(Variant(u"a"), Variant(WideString(u"a")));
    EXPECT_FALSE(Variant(u"") == Variant());
}

TEST(Exception, CarriesItsMessageInBothWidths)
{
    Exception failure(u"Caf\u00E9");
    EXPECT_EQ(failure.Message(), u"Caf\u00E9");
    EXPECT_STREQ(failure.what(), "Caf\xC3\xA9");
    EXPECT_EQ(EListError(5).Message(), u"List index out of bounds (5)");
    EXPECT_EQ(EInterfaceNotSupported().Message(), u"Interface not supported");
    try {
        throw ESchemaValidation(u"refused");
    } catch (const EXMLDocError& caught) {
        EXPECT_EQ(caught.Message(), u"refused");
    }
}

} // namespace
