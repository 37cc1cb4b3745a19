/*
 * Turns a failed hand-over into text and shows it in a message box. FailureText tries its sources
 * in turn and stops at the first that yields text: the failure's own error object, the thread's
 * error object, the system's message for the code, then a text made from the number. Without a
 * failure record there is no code, so a fixed text takes the place of the last two.
 */
#include "FailureReport.h"

#include <cwchar>

namespace navhook {

namespace {

constexpr wchar_t kUnknownError[] = L"Unknown error";
constexpr size_t kDescriptionLimit = 255;

std::wstring DescriptionOf(IErrorInfo* errorInfo)
{
    std::wstring text;
    BSTR description = nullptr;
    if (errorInfo && SUCCEEDED(errorInfo->GetDescription(&description)) && description) {
        // The description belongs to the caller, so it is copied and then freed.
        text.assign(description, SysStringLen(description));
        SysFreeString(description);
    }
    // Cut to the box's limit, never between the two halves of a surrogate pair.
    if (text.size() > kDescriptionLimit) {
        // If the 255th unit is the first half of a pair, the cut moves to 254 and drops the whole
        // character.
        size_t length = kDescriptionLimit;
        if (IS_HIGH_SURROGATE(text[length - 1]))
            --length;
        text.resize(length);
    }
    return text;
}

std::wstring ThreadErrorDescription()
{
    IErrorInfo* errorInfo = nullptr;
    // GetErrorInfo also takes the object off the thread, so a second call would not find it again.
    if (GetErrorInfo(0, &errorInfo) != S_OK || !errorInfo)
        return { };
    ComRef<IErrorInfo> owned = ComRef<IErrorInfo>::adopt(errorInfo);
    return DescriptionOf(owned.get());
}

void ShowFailure(HWND owner, const wchar_t* text) noexcept
{
    MessageBoxW(owner, text, kFailureCaption, MB_OK | MB_ICONERROR);
}

} // namespace

std::wstring SystemMessageText(HRESULT code)
{
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system writes a pointer to its own buffer, hence the cast and the
    // LocalFree. IGNORE_INSERTS leaves marks such as %1 as they are, since no arguments are
    // passed.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length && buffer)
        text.assign(buffer, length);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}

std::wstring UnknownCodeText(HRESULT code)
{
    wchar_t text[64];
    auto value = static_cast<unsigned long>(code);
    // The lower bound is excluded, so numbering starts at 1: 0x80040205 gives 0x205 - 0x200, "#5".
    if (value > 0x80040200UL && value <= 0x8004FFFFUL)
        std::swprintf(text, 64, L"IDispatch error #%d", static_cast<int>(value & 0xFFFF) - 0x200);
    else
        std::swprintf(text, 64, L"Unknown error 0x%0lX", value);
    return text;
}

std::wstring FailureText(const HandOverFailure* failure)
{
    // The error object the document object handed over for its call comes first; it explains
    // the failure better than any text of the code.
    if (failure) {
        std::wstring description = DescriptionOf(failure->errorInfo.get());
        if (!description.empty())
            return description;
    }
    std::wstring description = ThreadErrorDescription();
    if (!description.empty())
        return description;
    if (!failure)
        return kUnknownError;
    std::wstring text = SystemMessageText(failure->code);
    return text.empty() ? UnknownCodeText(failure->code) : text;
}

void ReportFailure(HWND owner, const HandOverFailure* failure) noexcept
{
    try {
        ShowFailure(owner, FailureText(failure).c_str());
    } catch (...) {
        // Building the text can throw for lack of memory; this constant needs none.
        ShowFailure(owner, kUnknownError);
    }
}

} // namespace navhook
