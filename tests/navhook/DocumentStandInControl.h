// How the tests steer the document application stand-in, which runs in a process of its own:
// values under HKEY_CURRENT_USER\<kDocumentStandInKey>, read at every call.
//   Log               file that receives one line per event, in UTF-8:
//                     "create", "4", "1 <address>", "3 <address>"
//   FailMethod        DWORD: the method (1, 3 or 4) that fails; absent or 0: none fails
//   FailCode          DWORD: the code it fails with
//   ErrorDescription  text: when present, the failing method sets an error object with it
//   SupportErrorInfo  DWORD: 1 when the object declares error information for its interface
#pragma once

namespace navhook::test {

inline constexpr wchar_t kDocumentStandInKey[] = L"Software\\Velmor\\NavHook Tests\\Document Stand-in";
inline constexpr wchar_t kStandInLibraryIdText[] = L"{44410474-6C4E-484D-964A-C120E17C952F}";

} // namespace navhook::test
