/*
 * Pins down how DTD source becomes the working text that is translated. Preparation narrows the
 * source to the internal subset of a document type declaration, reads external parameter entities
 * relative to a base directory, and replaces references in repeated passes, failing when a limit
 * is passed. Results are compared character by character, because the spaces that replacement adds
 * are part of the contract. ExtractDeclarations, which cuts declaration bodies out of a text, and
 * BaseDirectoryOf are tested on their own.
 */
#include "xsdmill/base/Exception.h"
#include "xsdmill/translators/dtd/DTDReader.h"

#include <gtest/gtest.h>

using namespace xsdmill;
using namespace xsdmill::dtd;

namespace {

const NarrowString DataFolder = XSDMILL_TEST_DATA "/dtd/";

NarrowString Prepare(std::string_view source, DTDTextLimits limits = {})
{
    // The third argument is the name that failure messages give the source; the text itself comes
    // from the caller.
    return PrepareDTDText(source, DataFolder, "test.dtd", limits);
}

// With limits left out, the built-in bounds apply; the messages expected below show them as
// 67108864 bytes and 64 passes.
std::string FailureOf(std::string_view source, DTDTextLimits limits = {})
{
    try {
        Prepare(source, limits);
    } catch (const Exception& failure) {
        return failure.what();
    }
    return "no failure";
}

TEST(DTDReader, ExtractsBodiesBetweenKeywordAndDelimiter)
{
    // Extraction is a plain, case-sensitive text search that knows nothing of comments, quotes or
    // word ends. So a declaration inside a comment is found, "<!ELEMENTS x>" gives "S x", and a
    // '>' within quotes ends the body. An empty body is dropped while one of two spaces is kept,
    // and a declaration without its delimiter runs to the end of the text.
    struct {
        const char* text;
        TextList bodies;
    } cases[] = {
        { "<!ELEMENT a EMPTY><!ELEMENT\r\nb (c)>", { " a EMPTY", "\r\nb (c)" } },
        { "<!-- <!ELEMENT in-comment ANY> -->", { " in-comment ANY" } },
        { "<!element a EMPTY><!ELEMENTS x>", { "S x" } },
        { "<!ELEMENT><!ELEMENT  >", { "  " } },
        { "<!ELEMENT a (b)", { " a (b)" } },
        { "<!ELEMENT", {} },
        { "<!ELEMENT a \"1>2\">", { " a \"1" } },
    };
    for (auto& c : cases)
        EXPECT_EQ(ExtractDeclarations(c.text, "<!ELEMENT", ">"), c.bodies) << c.text;
}

TEST(DTDReader, KeepsOnlyTheInternalSubsetOfADocumentTypeDeclaration)
{
    // Once a document type declaration is found, everything outside its brackets goes, including
    // elements declared before it. Without brackets nothing remains. A second declaration is
    // ignored, an unclosed subset runs to the end of the text, and a declaration that only appears
    // in a comment leaves the source whole.
    struct {
        const char* source;
        const char* working;
    } cases[] = {
        { "<!ELEMENT before EMPTY><!DOCTYPE r [<!ELEMENT inside EMPTY>]><!ELEMENT after EMPTY>", "<!ELEMENT inside EMPTY>" },
        { "<!DOCTYPE r SYSTEM \"r.dtd\"><!ELEMENT x EMPTY>", "" },
        { "<!DOCTYPE r [<!ELEMENT a EMPTY>]><!DOCTYPE s [<!ELEMENT b EMPTY>]>", "<!ELEMENT a EMPTY>" },
        { "<!DOCTYPE r [<!ELEMENT a (#PCDATA)>", "<!ELEMENT a (#PCDATA)>" },
        { "<!ELEMENT a EMPTY>", "<!ELEMENT a EMPTY>" },
        { "<!-- use: <!DOCTYPE book [...]> --><!ELEMENT a EMPTY>", "<!-- use: <!DOCTYPE book [...]> --><!ELEMENT a EMPTY>" },
        { "<!-- c --><!DOCTYPE r [<!ELEMENT a EMPTY>]>", "<!ELEMENT a EMPTY>" },
    };
    for (auto& c : cases)
        EXPECT_EQ(Prepare(c.source), c.working) << c.source;
}

TEST(DTDReader, ReplacesParameterEntityReferencesByTheirPaddedValues)
{
    // A value gets one space on each side, so (%ab;) with "a, b" becomes ( a, b ). References
    // inside entity values are replaced too, and the padding adds up: with b as "B", the value
    // "%b;, c" becomes " B , c", and using it gives two spaces before B. A value in single quotes
    // counts as empty, which leaves just the two padding spaces. An unclosed comment protects its
    // text to the end.
    struct {
        const char* name;
        const char* source;
        const char* working;
    } cases[] = {
        { "value", "<!ENTITY % ab \"a, b\"><!ELEMENT e (%ab;)>", "<!ENTITY % ab \"a, b\"><!ELEMENT e ( a, b )>" },
        { "single quotes", "<!ENTITY % q 'a'><!ELEMENT e (%q;)>", "<!ENTITY % q 'a'><!ELEMENT e (  )>" },
        { "built from an earlier entity", "<!ENTITY % b \"B\"><!ENTITY % a \"%b;, c\"><!ELEMENT e (%a;)>",
            "<!ENTITY % b \"B\"><!ENTITY % a \" B , c\"><!ELEMENT e (  B , c )>" },
        { "built from a later entity", "<!ENTITY % a \"%b;\"><!ENTITY % b \"B\"><!ELEMENT e (%a;)>",
            "<!ENTITY % a \" B \"><!ENTITY % b \"B\"><!ELEMENT e (  B  )>" },
        { "first declaration counts", "<!ENTITY % a \"1\"><!ENTITY % a \"2\">(%a;)", "<!ENTITY % a \"1\"><!ENTITY % a \"2\">( 1 )" },
        { "general entities stay", "<!ENTITY g \"v\">&g; %; %g;", "<!ENTITY g \"v\">&g;    %g;" },
        { "undeclared reference stays", "<!ELEMENT e (%none;|%%;)>", "<!ELEMENT e (%none;|%%;)>" },
        { "reference after a percent sign", "<!ENTITY % a \"A\">%x%a;", "<!ENTITY % a \"A\">%x A " },
        { "comments left alone", "<!-- <!ENTITY % a \"no\"> %a; --><!ENTITY % a \"A\"><!-- %a; -->%a;<!-- %a;",
            "<!-- <!ENTITY % a \"no\"> %a; --><!ENTITY % a \"A\"><!-- %a; --> A <!-- %a;" },
        { "comment inside a declaration", "<!ENTITY % a \"A\" <!-- c -->%a;", "<!ENTITY % a \"A\" <!-- c --> A " },
        { "inside a document type declaration", "<!DOCTYPE r [<!ENTITY % a \"A\">(%a;)]>(%a;)", "<!ENTITY % a \"A\">( A )" },
    };
    for (auto& c : cases)
        EXPECT_EQ(Prepare(c.source), c.working) << c.name;
}

TEST(DTDReader, ReadsExternalParameterEntitiesFromTheBaseDirectory)
{
    // The declaration's body goes, the file's lines come in ending in CR LF, and the entities the
    // file declares are expanded in the next pass.
    const char* module = "<!ENTITY > <!ENTITY % inner \"x | y\">\r\n<!ELEMENT m ( x | y )>\r\n ";
    // After SYSTEM the first quoted text is the file; after PUBLIC it is the second, as the first
    // is the public identifier. The third case has the word SYSTEM inside that identifier, where
    // it must not be taken for the keyword, and a line break between the two texts.
    EXPECT_EQ(Prepare("<!ENTITY % mod SYSTEM \"module.ent\">%mod;"), module);
    EXPECT_EQ(Prepare("<!ENTITY % mod PUBLIC \"-//X//EN\" \"module.ent\">%mod;"), module);
    EXPECT_EQ(Prepare("<!ENTITY % mod PUBLIC \"-//X//SYSTEM Module//EN\"\r\n \"module.ent\">%mod;"), module);
    EXPECT_EQ(Prepare("<!ENTITY % mod SYSTEM \"" + DataFolder + "module.ent\">%mod;"), module) << "an absolute identifier is used as it is";
    // The base directory differs from the file's folder, so this passes only if it is not put in
    // front of an absolute path.
    EXPECT_EQ(PrepareDTDText("<!ENTITY % mod SYSTEM \"" + DataFolder + "module.ent\">%mod;", "elsewhere/", "test.dtd"), module);
    // A module whose comment shows how to refer to it does not include itself.
    EXPECT_EQ(Prepare("<!ENTITY % commented SYSTEM \"commented.ent\">%commented;"),
        "<!ENTITY > <!-- Refer to this module as\r\n     <!ENTITY % commented SYSTEM \"commented.ent\">\r\n     %commented;\r\n-->\r\n"
        "<!ELEMENT c EMPTY>\r\n ");

    // A declaration the reader cannot follow leaves the name to a later declaration.
    EXPECT_EQ(Prepare("<!ENTITY % mod PUBLIC \"-//X//EN\"><!ENTITY % mod SYSTEM \"http://example.com/m.ent\">"
                      "<!ENTITY % mod SYSTEM \"module.ent\">%mod;"),
        "<!ENTITY % mod PUBLIC \"-//X//EN\"><!ENTITY % mod SYSTEM \"http://example.com/m.ent\">" + NarrowString(module));
    // When no declaration of the name can be followed, both the declaration and the reference stay
    // in the text unchanged.
    EXPECT_EQ(Prepare("<!ENTITY % remote SYSTEM \"http://example.com/m.ent\">(%remote;)"),
        "<!ENTITY % remote SYSTEM \"http://example.com/m.ent\">(%remote;)");
}

TEST(DTDReader, AFileThatCannotBeReadFailsNamingIt)
{
    // There is no reference to the entity here: the declaration alone causes the file to be read.
    std::string missing = FailureOf("<!ENTITY % gone SYSTEM \"missing.ent\">");
    EXPECT_TRUE(missing.starts_with("Cannot open file " + DataFolder + "missing.ent: ")) << missing;
    std::string empty = FailureOf("<!ENTITY % empty SYSTEM \"\">%empty;");
    EXPECT_TRUE(empty.starts_with("Cannot open file " + DataFolder + ": ")) << empty;
}

TEST(DTDReader, EntitiesThatGrowWithoutEndFail)
{
    // The file is read here and passed as source text, so the messages name test.dtd and not
    // laughs.dtd. The default bound is 64 * 1024 * 1024 = 67108864 bytes.
    NarrowString laughs = ReadTextFile(DataFolder + "laughs.dtd");
    EXPECT_EQ(FailureOf(laughs), "The DTD test.dtd, with its parameter entities expanded, exceeds 67108864 bytes");
    EXPECT_EQ(FailureOf(laughs, { .maxTextSize = 1000 }), "The DTD test.dtd, with its parameter entities expanded, exceeds 1000 bytes");

    EXPECT_EQ(FailureOf("<!ENTITY % self SYSTEM \"self.ent\">%self;"), "The parameter entities of test.dtd are still expanding after 64 passes");
    // The value of "a" refers to "a" again, so each replacement leaves a new reference behind and
    // the text never settles. It grows too slowly to reach the size bound in five passes, so the
    // pass limit is what ends it.
    EXPECT_EQ(FailureOf("<!ENTITY % a \"x %a;\">(%a;)", { .maxPasses = 5 }), "The parameter entities of test.dtd are still expanding after 5 passes");
    // Each pass stays small, but all of them together rewrite more than the work allowed.
    EXPECT_EQ(FailureOf("<!ENTITY % a \"x %a;\">(%a;)", { .maxPassesWork = 500 }), "The parameter entities of test.dtd rewrite more than 500 bytes of text before they are expanded");
}

#ifndef _WIN32
// Reading /dev/zero never reaches an end of file, so the read must stop by itself. The first byte
// is already NUL, which makes the entity's text empty and leaves only the two padding spaces
// between the parentheses.
TEST(DTDReader, AFileWithoutEndIsReadOnlyUpToTheBound)
{
    // Its text ends at its first NUL, as any text does.
    EXPECT_EQ(Prepare("<!ENTITY % zero SYSTEM \"/dev/zero\">(%zero;)"), "<!ENTITY >(  )");
}
#endif

TEST(DTDReader, BaseDirectoryIsTheFolderOfTheSource)
{
    // The result keeps its final delimiter, so a file name can be appended directly. Only one
    // delimiter counts on each platform: a Windows build finds no folder in "C:/dtd/orders.dtd",
    // and other builds find none in a path with backslashes.
    struct {
        const char* path;
        const char* base;
    } cases[] = {
#ifdef _WIN32
        { "C:\\dtd\\orders.dtd", "C:\\dtd\\" },
        { "C:/dtd/orders.dtd", "" },
#else
        { "/dtd/orders.dtd", "/dtd/" },
        { "dtd/sub/orders.dtd", "dtd/sub/" },
        { "C:\\dtd\\orders.dtd", "" },
#endif
        { "orders.dtd", "" },
        { "", "" },
    };
    for (auto& c : cases)
        EXPECT_EQ(BaseDirectoryOf(c.path), c.base) << c.path;
}

} // namespace
