// The DLL's export and its start-up and shut-down. A failure leaves as a structured exception,
// so that callers built with any compiler receive it.

#include "xsdmill/entry/GenerateSchemaFrom.h"
#include "xsdmill/entry/Library.h"
#include "xsdmill/base/Exception.h"

#include <windows.h>

namespace {

// Kept until the next failure of the thread, so that the caller's handler can read it.
thread_local xsdmill::WideString t_failureMessage;

[[noreturn]] void RaiseFailure(xsdmill::WideString message)
{
    t_failureMessage = std::move(message);
    ULONG_PTR arguments[2] = { reinterpret_cast<ULONG_PTR>(t_failureMessage.c_str()), t_failureMessage.size() };
    RaiseException(XSDMILL_FAILURE_CODE, EXCEPTION_NONCONTINUABLE, 2, arguments);
    __builtin_unreachable();
}

} // namespace

extern "C" int __cdecl GenerateSchemaFrom(const char* SourceFile, const char* TargetFile, const char* TargetNamespace, const char* TargetPrefix)
{
    xsdmill::WideString message;
    try {
        return xsdmill::GenerateSchema(SourceFile, TargetFile, TargetNamespace, TargetPrefix);
    } catch (const xsdmill::Exception& failure) {
        message = failure.Message();
    } catch (const std::exception& failure) {
        message = xsdmill::WideFromUtf8(failure.what());
    } catch (...) {
        message = u"Unknown failure";
    }
    // Raised outside the catch block, once every C++ object of the call is gone.
    RaiseFailure(std::move(message));
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        xsdmill::StartLibrary();
    else if (reason == DLL_PROCESS_DETACH)
        xsdmill::StopLibrary();
    return TRUE;
}
