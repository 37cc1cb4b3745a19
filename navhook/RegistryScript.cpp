/*
 * Turns a registry script into a tree of keys and values and applies that tree to the registry.
 * Parameters are substituted in the raw text first, then the text is parsed, and the result goes
 * to registering or unregistering. The parser descends recursively over one current token,
 * m_token, and its first error discards the whole tree, so a script that does not parse changes
 * nothing in the registry. Registering creates a parent before its children, which need its open
 * handle; unregistering handles the children first.
 */
#include "RegistryScript.h"

#include <cwctype>

namespace navhook {

namespace {

struct RootName {
    const wchar_t* name;
    HKEY key;
};

const RootName kRootNames[] = {
    { L"HKCR", HKEY_CLASSES_ROOT }, { L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT },
    { L"HKLM", HKEY_LOCAL_MACHINE }, { L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE },
    { L"HKCU", HKEY_CURRENT_USER }, { L"HKEY_CURRENT_USER", HKEY_CURRENT_USER },
    { L"HKU", HKEY_USERS }, { L"HKEY_USERS", HKEY_USERS },
};

// `quoted` keeps a text such as '{' or 'val' apart from the bare word with the same characters,
// which has a meaning in the syntax.
struct Token {
    std::wstring text;
    bool quoted = false;
    int line = 0;
};

// Holds only a view of the text, which must outlive the parser; the tree it builds owns its
// strings.
class Parser {
public:
    explicit Parser(std::wstring_view text) : m_text(text) { }

    ScriptParseResult Parse()
    {
        RegistryScript script;
        // Next is false both at the regular end and on an error; m_error tells them apart after
        // the loop. A text without tokens is a valid script with no roots.
        while (Next()) {
            ScriptRoot root { RootKey(), { } };
            if (!m_error.empty())
                break;
            if (!Expect(L"{"))
                break;
            if (!ParseBlock(root.subkeys, nullptr))
                break;
            script.roots.push_back(std::move(root));
        }
        if (!m_error.empty())
            return { std::nullopt, m_error };
        return { std::move(script), { } };
    }

private:
    // Reads the next token into m_token; false at the end of the text or on an error.
    bool Next()
    {
        while (m_position < m_text.size() && std::iswspace(m_text[m_position])) {
            if (m_text[m_position] == L'\n')
                ++m_line;
            ++m_position;
        }
        if (m_position >= m_text.size())
            return false;
        // The line is taken before the text is read, so a quoted text that spans lines is reported
        // where it opens.
        m_token = { { }, false, m_line };
        if (m_text[m_position] == L'\'') {
            m_token.quoted = true;
            ++m_position;
            for (;;) {
                if (m_position >= m_text.size()) {
                    Error(L"a quoted text is not closed");
                    return false;
                }
                wchar_t c = m_text[m_position++];
                if (c == L'\'') {
                    // Two quotes in a row inside a text stand for one: 'it''s' reads as it's.
                    if (m_position < m_text.size() && m_text[m_position] == L'\'') {
                        m_token.text += L'\'';
                        ++m_position;
                        continue;
                    }
                    break;
                }
                if (c == L'\n')
                    ++m_line;
                m_token.text += c;
            }
            return true;
        }
        // Only white space ends a bare word, so {guid} is one token, and a brace that opens or
        // closes a block must stand apart.
        while (m_position < m_text.size() && !std::iswspace(m_text[m_position]))
            m_token.text += m_text[m_position++];
        return true;
    }

    bool Is(const wchar_t* word) const { return !m_token.quoted && _wcsicmp(m_token.text.c_str(), word) == 0; }

    bool Expect(const wchar_t* word)
    {
        if (!Next()) {
            if (m_error.empty())
                Error(std::wstring(L"the script ends where \"") + word + L"\" is expected");
            return false;
        }
        if (!Is(word)) {
            Error(std::wstring(L"\"") + word + L"\" expected instead of \"" + m_token.text + L"\"");
            return false;
        }
        return true;
    }

    HKEY RootKey()
    {
        for (const RootName& root : kRootNames) {
            if (Is(root.name))
                return root.key;
        }
        Error(L"unknown root key \"" + m_token.text + L"\"");
        return nullptr;
    }

    // After "=": "s 'text'".
    bool ParseStringValue(std::wstring& data)
    {
        if (!Next()) {
            Error(L"the script ends where a value type is expected");
            return false;
        }
        if (!Is(L"s")) {
            Error(L"unsupported value type \"" + m_token.text + L"\"");
            return false;
        }
        if (!Next()) {
            Error(L"the script ends where a value is expected");
            return false;
        }
        data = m_token.text;
        return true;
    }

    // The entries of a block up to its "}"; the opening "{" has been read. `owner` is the key
    // the block belongs to (none for a root), which receives the block's named values.
    bool ParseBlock(std::vector<ScriptKey>& keys, ScriptKey* owner)
    {
        bool pending = Next();
        for (;;) {
            if (!pending) {
                if (m_error.empty())
                    Error(L"a block is not closed with \"}\"");
                return false;
            }
            if (Is(L"}"))
                return true;
            if (Is(L"val")) {
                if (!owner) {
                    Error(L"a named value outside a key");
                    return false;
                }
                ScriptValue value;
                if (!Next()) {
                    Error(L"the script ends where a value name is expected");
                    return false;
                }
                value.name = m_token.text;
                if (!Expect(L"=") || !ParseStringValue(value.data))
                    return false;
                owner->values.push_back(std::move(value));
                pending = Next();
                continue;
            }

            ScriptKey key;
            if (Is(L"NoRemove") || Is(L"ForceRemove")) {
                key.mark = Is(L"NoRemove") ? KeyMark::NoRemove : KeyMark::ForceRemove;
                if (!Next()) {
                    Error(L"the script ends where a key name is expected");
                    return false;
                }
            }
            if (!m_token.quoted && (m_token.text == L"{" || m_token.text == L"}" || m_token.text == L"=")) {
                Error(L"a key name expected instead of \"" + m_token.text + L"\"");
                return false;
            }
            key.name = m_token.text;
            // One token is read ahead: "=" or "{" belongs to this key; anything else stays in
            // m_token, with `pending` set, and is handled as the next entry. So A B gives two
            // sibling keys.
            pending = Next();
            if (pending && Is(L"=")) {
                ScriptValue value;
                if (!ParseStringValue(value.data))
                    return false;
                key.values.push_back(std::move(value));
                pending = Next();
            }
            if (pending && Is(L"{")) {
                // `key` stays in place while the nested block adds values through its address; it
                // moves into `keys` only afterwards.
                if (!ParseBlock(key.subkeys, &key))
                    return false;
                pending = Next();
            }
            keys.push_back(std::move(key));
        }
    }

    void Error(const std::wstring& what)
    {
        // The first error wins, because callers add vaguer ones on the way out: an unclosed quote
        // after "= s" would otherwise be reported as a missing value. At the end of the text, the
        // line is that of the last token.
        if (m_error.empty())
            m_error = L"registry script, line " + std::to_wstring(m_token.line ? m_token.line : m_line) + L": " + what;
    }

    std::wstring_view m_text;
    size_t m_position = 0;
    int m_line = 1;
    Token m_token;
    std::wstring m_error;
};

// Creates or opens the key, writes its values, then recurses into its subkeys. The first failure
// stops both loops and comes back through each level, which still closes its handle; what was
// written before stays.
HRESULT RegisterKey(HKEY parent, const ScriptKey& key)
{
    if (key.mark == KeyMark::ForceRemove)
        RegDeleteTreeW(parent, key.name.c_str()); // absent is fine; a real failure shows below

    HKEY handle = nullptr;
    LSTATUS status = RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
        KEY_READ | KEY_WRITE, nullptr, &handle, nullptr);
    if (status != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(status);

    HRESULT result = S_OK;
    for (const ScriptValue& value : key.values) {
        const auto* data = reinterpret_cast<const BYTE*>(value.data.c_str());
        // The size is in bytes and includes the NUL: "Name" gives (4 + 1) * 2 = 10.
        auto size = static_cast<DWORD>((value.data.size() + 1) * sizeof(wchar_t));
        status = RegSetValueExW(handle, value.name.empty() ? nullptr : value.name.c_str(), 0, REG_SZ, data, size);
        if (status != ERROR_SUCCESS) {
            result = HRESULT_FROM_WIN32(status);
            break;
        }
    }
    for (size_t i = 0; SUCCEEDED(result) && i < key.subkeys.size(); ++i)
        result = RegisterKey(handle, key.subkeys[i]);
    RegCloseKey(handle);
    return result;
}

// A failed query answers false, which leaves the decision to RegDeleteKeyW: it refuses a key that
// has subkeys.
bool HasSubkeys(HKEY key)
{
    DWORD count = 0;
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS
        && count != 0;
}

// A key that cannot be opened is skipped with its whole subtree. NoRemove protects the key itself
// and its values, not its subkeys, which are still visited.
void UnregisterKey(HKEY parent, const ScriptKey& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_READ | KEY_WRITE, &handle) != ERROR_SUCCESS)
        return;
    for (const ScriptKey& subkey : key.subkeys)
        UnregisterKey(handle, subkey);
    // Asked only after the script's own subkeys have been handled. ForceRemove has no effect here:
    // such a key stays when it still holds a subkey the script does not list.
    bool keep = key.mark == KeyMark::NoRemove || HasSubkeys(handle);
    RegCloseKey(handle);
    if (!keep)
        RegDeleteKeyW(parent, key.name.c_str());
}

} // namespace

ScriptParseResult ParseRegistryScript(std::wstring_view text)
{
    return Parser(text).Parse();
}

// Doubling lets the parser give the value back unchanged: C:\it's goes in as C:\it''s and is read
// as C:\it's. The search resumes behind each match, so inserted text is not searched again;
// `parameter` must not be empty, or the search would not advance.
std::wstring SubstituteScriptParameter(std::wstring_view text, std::wstring_view parameter, std::wstring_view value)
{
    std::wstring quoted;
    for (wchar_t c : value) {
        quoted += c;
        if (c == L'\'')
            quoted += L'\'';
    }
    std::wstring result;
    size_t position = 0;
    for (size_t found; (found = text.find(parameter, position)) != std::wstring_view::npos; position = found + parameter.size()) {
        result.append(text.substr(position, found - position));
        result.append(quoted);
    }
    result.append(text.substr(position));
    return result;
}

HRESULT RegisterScript(const RegistryScript& script)
{
    // The roots are predefined handles, which need no opening or closing; only keys below them are
    // written.
    for (const ScriptRoot& root : script.roots) {
        for (const ScriptKey& key : root.subkeys) {
            if (HRESULT result = RegisterKey(root.key, key); FAILED(result))
                return result;
        }
    }
    return S_OK;
}

void UnregisterScript(const RegistryScript& script)
{
    for (const ScriptRoot& root : script.roots) {
        for (const ScriptKey& key : root.subkeys)
            UnregisterKey(root.key, key);
    }
}

} // namespace navhook
