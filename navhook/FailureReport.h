// Failures of the hand-over to the document application, and the message box that reports them.
#pragma once

#include "ComRef.h"

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace navhook {

inline constexpr wchar_t kFailureCaption[] = L"Velmor running error";

// A failed step of the hand-over: its code and, when the document object declares that it
// supplies error information, the error object it left for this call.
struct HandOverFailure {
    HRESULT code;
    ComRef<IErrorInfo> errorInfo;
};

// The message box text: an error object's description, else the text of the code, else
// "Unknown error" for a failure without a code (`failure` null).
std::wstring FailureText(const HandOverFailure* failure);

// The system's text for a code, without its line break; empty when the system has none.
std::wstring SystemMessageText(HRESULT code);
// "IDispatch error #n" for the codes of automation errors, "Unknown error 0x..." for the rest.
std::wstring UnknownCodeText(HRESULT code);

// Shows the box for a failed hand-over (`failure` null: one without a code). It cannot fail:
// without memory for the text, the box shows "Unknown error".
void ReportFailure(HWND owner, const HandOverFailure* failure) noexcept;

} // namespace navhook
