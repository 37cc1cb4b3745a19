// xsdmill: writes a W3C XML Schema from a DTD, an XML document or a 1999-draft schema.

#include "xsdmill/base/Text.h"

#include <xsdmill/GenerateSchemaFrom.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#else
#include <csignal>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifndef XSDMILL_VERSION
#define XSDMILL_VERSION "0"
#endif

namespace {

enum ExitStatus { Success = 0, Failure = 1, UsageError = 2, NotAccepted = 3 };

constexpr const char* Usage =
    "usage: xsdmill [--namespace URI] [--prefix P] SOURCE TARGET\n";

constexpr const char* Help =
    "Writes a W3C XML Schema to TARGET, made from SOURCE:\n"
    "  a DTD (.dtd)                       each element becomes a global element with a named type\n"
    "  an XML document (.xml)             the schema is inferred from the document\n"
    "  a 1999-draft schema (.xsd)         it is rewritten against the 2001 namespace\n"
    "\n"
    "options:\n"
    "  -n, --namespace URI   the target namespace of the schema (default: none)\n"
    "  -p, --prefix P        the prefix bound to the target namespace (default: the default\n"
    "                        namespace); ignored without --namespace\n"
    "  -h, --help            show this text\n"
    "  -V, --version         show the version\n"
    "\n"
    "exit status: 0 written, 1 failed, 2 usage error, 3 no translator accepts SOURCE\n";

// The files of the run. A failure whose message names neither (a parse error gives only the
// line) is reported as one of the source.
const char* g_sourceFile = "";
const char* g_targetFile = "";

// Messages reach the user in the user's code page.
int Fail(const xsdmill::WideString& message)
{
    std::string text = xsdmill::NarrowFromWide(message);
    if (text.find(g_sourceFile) == std::string::npos && text.find(g_targetFile) == std::string::npos)
        std::fprintf(stderr, "xsdmill: %s: %s\n", g_sourceFile, text.c_str());
    else
        std::fprintf(stderr, "xsdmill: %s\n", text.c_str());
    std::fflush(stderr);
    return Failure;
}

#ifdef _WIN32
// The DLL raises its failures as structured exceptions, which no C++ handler of this program
// sees; the command has nothing left to do after one, so it reports it and ends here.
LONG WINAPI ReportLibraryFailure(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode != XSDMILL_FAILURE_CODE || record.NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    auto* text = reinterpret_cast<const char16_t*>(record.ExceptionInformation[0]);
    ExitProcess(Fail(xsdmill::WideString(text, record.ExceptionInformation[1])));
}
#endif

// A run makes and frees large blocks again and again (the texts of a DTD's entity passes, the
// documents' chunks). By default the C library maps each large block afresh and gives freed
// memory at the top of the heap back at once, so every new block faults its pages in again. A
// command that runs one job and ends keeps them for reuse instead; the peak stays what the job
// needs at once. (A library must leave the allocator to the program that uses it.)
void KeepFreedMemory()
{
#if defined(__GLIBC__)
    // 32 MiB is the largest mapping threshold the allocator takes on 64-bit systems.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    // File names and messages are in the user's code page.
    std::setlocale(LC_ALL, "");

    std::string targetNamespace, prefix;
    const char* operands[2] = {};
    int operandCount = 0;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (argument == "-h" || argument == "--help") {
            std::fputs(Usage, stdout);
            std::fputs(Help, stdout);
            return Success;
        }
        if (argument == "-V" || argument == "--version") {
            std::printf("xsdmill %s\n", XSDMILL_VERSION);
            return Success;
        }
        if (argument == "-n" || argument == "--namespace" || argument == "-p" || argument == "--prefix") {
            if (!value(argument[1] == 'n' || argument == "--namespace" ? targetNamespace : prefix)) {
                std::fprintf(stderr, "xsdmill: %s needs a value\n%s", argv[i], Usage);
                return UsageError;
            }
            continue;
        }
        if (argument.rfind("--namespace=", 0) == 0) {
            targetNamespace = argument.substr(12);
            continue;
        }
        if (argument.rfind("--prefix=", 0) == 0) {
            prefix = argument.substr(9);
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-' && argument != "--") {
            std::fprintf(stderr, "xsdmill: unknown option %s\n%s", argv[i], Usage);
            return UsageError;
        }
        if (argument == "--") {
            for (++i; i < argc && operandCount < 3; ++i)
                operands[operandCount < 2 ? operandCount : 1] = argv[i], ++operandCount;
            break;
        }
        if (operandCount == 2) {
            std::fprintf(stderr, "xsdmill: too many arguments\n%s", Usage);
            return UsageError;
        }
        operands[operandCount++] = argv[i];
    }
    if (operandCount != 2) {
        std::fprintf(stderr, "xsdmill: %s\n%s", operandCount > 2 ? "too many arguments" : "SOURCE and TARGET are needed", Usage);
        return UsageError;
    }

    g_sourceFile = operands[0];
    g_targetFile = operands[1];
#ifdef _WIN32
    SetUnhandledExceptionFilter(ReportLibraryFailure);
    // The library makes its documents through COM on the caller's thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#else
    // Past a file size limit a write fails instead of ending the process, so the library
    // removes its temporary file and the failure is reported.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // The library starts and stops itself.
    try {
        int result = GenerateSchemaFrom(operands[0], operands[1], targetNamespace.c_str(), prefix.c_str());
        if (result == -1) {
            std::fprintf(stderr,
                "xsdmill: no translator accepts %s: the sources accepted are a DTD (\".dtd\"), an XML document (\".xml\"),"
                " or a schema (\".xsd\") written against the 1999 namespace \"http://www.w3.org/1999/XMLSchema\"\n",
                operands[0]);
            return NotAccepted;
        }
        return Success;
    } catch (const std::exception& failure) {
        // The library's own exception classes are private to it; what they share with this
        // program is std::exception, and what() is the message in UTF-8.
        return Fail(xsdmill::WideFromUtf8(failure.what()));
    }
}
