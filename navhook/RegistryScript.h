// Registry scripts in the syntax of the standard COM registrar:
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {guid} = s 'Name'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// Keys are bare words or texts in single quotes (a quote inside is doubled); "= s 'text'" gives a
// key its default value and "val name = s 'text'" a named value. Replaceable parameters such as
// %MODULE% are substituted in the text before it is parsed.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navhook {

enum class KeyMark {
    None,
    NoRemove,    // never deleted at unregistration
    ForceRemove, // deleted with all its subkeys before it is written again
};

struct ScriptValue {
    std::wstring name; // empty for the default value
    std::wstring data;
};

struct ScriptKey {
    std::wstring name;
    KeyMark mark = KeyMark::None;
    std::vector<ScriptValue> values;
    std::vector<ScriptKey> subkeys;
};

struct ScriptRoot {
    HKEY key;
    std::vector<ScriptKey> subkeys;
};

struct RegistryScript {
    std::vector<ScriptRoot> roots;
};

struct ScriptParseResult {
    std::optional<RegistryScript> script;
    std::wstring error; // what is wrong and on which line, when there is no script
};

ScriptParseResult ParseRegistryScript(std::wstring_view text);

// Every occurrence of `parameter` (such as L"%MODULE%") replaced by `value` with each single quote
// doubled, so that the value can stand inside a quoted text of the script.
std::wstring SubstituteScriptParameter(std::wstring_view text, std::wstring_view parameter, std::wstring_view value);

// Creates the script's keys and writes its values; stops at the first failure and answers it.
HRESULT RegisterScript(const RegistryScript& script);

// Deletes the script's keys, deepest first, except NoRemove keys and keys that still have
// subkeys of their own. Failures are ignored.
void UnregisterScript(const RegistryScript& script);

} // namespace navhook
