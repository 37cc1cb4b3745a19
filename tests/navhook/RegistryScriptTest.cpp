// The registrar's script language and its register and unregister rules, on a scratch key.
#include "RegistryScript.h"
#include "RegistryTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navhook::test {
namespace {

using Lines = std::vector<std::wstring>;

const std::wstring kScratch = L"Software\\Velmor\\NavHook Tests\\Registrar";

// A failed parse is recorded with the parser's message and then yields an empty script, so the
// calling test runs on. Callers therefore assert the number of roots before they index into them.
RegistryScript Parse(const std::wstring& text)
{
    ScriptParseResult parsed = ParseRegistryScript(text);
    EXPECT_TRUE(parsed.script.has_value()) << testing::PrintToString(parsed.error);
    return parsed.script.value_or(RegistryScript { });
}

TEST(RegistryScriptTest, ReadsKeysMarksAndValues)
{
    // The script mixes both root spellings, both marks, a key with neither, and quoted and bare
    // names. Inside quotes two single quotes stand for one, so 'It''s a key' has to come out as
    // It's a key.
    RegistryScript script = Parse(
        L"HKCU\r\n{\r\n"
        L"  NoRemove Software\r\n  {\r\n"
        L"    ForceRemove 'It''s a key' = s 'a ''quoted'' text'\r\n    {\r\n"
        L"      val Named = s 'value'\r\n"
        L"      Plain\r\n"
        L"    }\r\n"
        L"  }\r\n}\r\n"
        L"HKEY_LOCAL_MACHINE { Other }\r\n");
    ASSERT_EQ(script.roots.size(), 2u);
    EXPECT_EQ(script.roots[0].key, HKEY_CURRENT_USER);
    EXPECT_EQ(script.roots[1].key, HKEY_LOCAL_MACHINE);
    ASSERT_EQ(script.roots[0].subkeys.size(), 1u);
    const ScriptKey& software = script.roots[0].subkeys[0];
    EXPECT_EQ(software.name, L"Software");
    EXPECT_EQ(software.mark, KeyMark::NoRemove);
    ASSERT_EQ(software.subkeys.size(), 1u);
    const ScriptKey& key = software.subkeys[0];
    EXPECT_EQ(key.name, L"It's a key");
    EXPECT_EQ(key.mark, KeyMark::ForceRemove);
    ASSERT_EQ(key.values.size(), 2u);
    // The text after the key's own "=" is its default value: it is stored under an empty name,
    // ahead of the "val" entries.
    EXPECT_EQ(key.values[0].name, L"");
    EXPECT_EQ(key.values[0].data, L"a 'quoted' text");
    EXPECT_EQ(key.values[1].name, L"Named");
    EXPECT_EQ(key.values[1].data, L"value");
    ASSERT_EQ(key.subkeys.size(), 1u);
    EXPECT_EQ(key.subkeys[0].name, L"Plain");
    EXPECT_EQ(key.subkeys[0].mark, KeyMark::None);
}

TEST(RegistryScriptTest, FaultsNameTheirLine)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* error;
    };
    const Case cases[] = {
        { L"HKCR\r\n{\r\n  Key\r\n", L"registry script, line 3: a block is not closed with \"}\"" },
        { L"HKXX\r\n{\r\n}\r\n", L"registry script, line 1: unknown root key \"HKXX\"" },
        { L"HKCR\r\n{\r\n  Key = d '1'\r\n}\r\n", L"registry script, line 3: unsupported value type \"d\"" },
        { L"HKCR\r\n{\r\n  Key = s 'open\r\n}\r\n", L"registry script, line 3: a quoted text is not closed" },
        { L"HKCR\r\n{\r\n  val Name = s 'x'\r\n}\r\n", L"registry script, line 3: a named value outside a key" },
        { L"HKCR Key", L"registry script, line 1: \"{\" expected instead of \"Key\"" },
    };
    for (const Case& c : cases) {
        ScriptParseResult parsed = ParseRegistryScript(c.text);
        EXPECT_FALSE(parsed.script.has_value()) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(RegistryScriptTest, ParameterValuesHaveTheirQuotesDoubled)
{
    // Both occurrences are replaced, and the single quote in C:\it's is doubled each time, because
    // the value lands inside a quoted text of the script.
    EXPECT_EQ(SubstituteScriptParameter(L"a '%MODULE%' b '%MODULE%'", L"%MODULE%", L"C:\\it's"),
        L"a 'C:\\it''s' b 'C:\\it''s'");
    EXPECT_EQ(SubstituteScriptParameter(L"none here", L"%MODULE%", L"x"), L"none here");
    // The round trip: substitution doubles the quotes around b and the parser halves them again,
    // so the stored data equals the original path.
    RegistryScript script = Parse(SubstituteScriptParameter(L"HKCU { K = s '%MODULE%' }", L"%MODULE%", L"C:\\a 'b' c"));
    ASSERT_EQ(script.roots.size(), 1u);
    EXPECT_EQ(script.roots[0].subkeys[0].values[0].data, L"C:\\a 'b' c");
}

// Clears the scratch key before and after each test. The first deletion matters when an earlier
// run was cut short and left keys behind, since the tests compare the whole tree.
class RegistrarTest : public testing::Test {
protected:
    void SetUp() override { DeleteRegistryTree(HKEY_CURRENT_USER, kScratch); }
    void TearDown() override { DeleteRegistryTree(HKEY_CURRENT_USER, kScratch); }

    // The nesting spells out kScratch key by key, so the two must change together. Registrar is
    // NoRemove, which keeps the scratch key itself through unregistering; below it lie one
    // ForceRemove key, one unmarked key and one NoRemove key.
    static RegistryScript Script()
    {
        return Parse(L"HKCU { Software { Velmor { 'NavHook Tests' { NoRemove Registrar {\r\n"
                     L"  ForceRemove Forced = s 'forced' { Inner { val Mode = s 'on' } }\r\n"
                     L"  Kept = s 'kept'\r\n"
                     L"  NoRemove Pinned\r\n"
                     L"} } } } }\r\n");
    }
    static Lines Tree() { return DumpRegistryTree(HKEY_CURRENT_USER, kScratch); }
};

TEST_F(RegistrarTest, RegisteringReplacesForcedKeysAndKeepsOthers)
{
    // Both keys exist before registering. Stale sits under the ForceRemove key and has to vanish;
    // Theirs sits under an unmarked key and has to survive.
    SetRegistryString(HKEY_CURRENT_USER, kScratch + L"\\Forced\\Stale", nullptr, L"old");
    SetRegistryString(HKEY_CURRENT_USER, kScratch + L"\\Kept\\Theirs", nullptr, L"theirs");
    ASSERT_EQ(RegisterScript(Script()), S_OK);
    // Listed in the sorted order of the dump. A colon sorts before a backslash, so a key's values
    // come ahead of its subkeys.
    Lines expected = {
        kScratch,
        kScratch + L"\\Forced",
        kScratch + L"\\Forced: @=forced",
        kScratch + L"\\Forced\\Inner",
        kScratch + L"\\Forced\\Inner: Mode=on",
        kScratch + L"\\Kept",
        kScratch + L"\\Kept: @=kept",
        kScratch + L"\\Kept\\Theirs",
        kScratch + L"\\Kept\\Theirs: @=theirs",
        kScratch + L"\\Pinned",
    };
    EXPECT_EQ(Tree(), expected);
}

TEST_F(RegistrarTest, UnregisteringSparesPinnedKeysAndKeysWithOtherSubkeys)
{
    ASSERT_EQ(RegisterScript(Script()), S_OK);
    // Theirs is not in the script. It makes Kept a key with a foreign subkey, so Kept stays, its
    // own value included, while Forced goes together with Inner.
    SetRegistryString(HKEY_CURRENT_USER, kScratch + L"\\Kept\\Theirs", nullptr, L"theirs");
    UnregisterScript(Script());
    Lines expected = {
        kScratch,
        kScratch + L"\\Kept",
        kScratch + L"\\Kept: @=kept",
        kScratch + L"\\Kept\\Theirs",
        kScratch + L"\\Kept\\Theirs: @=theirs",
        kScratch + L"\\Pinned",
    };
    EXPECT_EQ(Tree(), expected);
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, L"Software\\Velmor\\NavHook Tests")) << "it still has the scratch key";

    UnregisterScript(Script()); // again: nothing more goes, nothing fails
    EXPECT_EQ(Tree(), expected);
}

} // namespace
} // namespace navhook::test
