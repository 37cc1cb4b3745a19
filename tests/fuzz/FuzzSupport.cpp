/*
 * Gives the fuzz targets a private working folder, a started library and a way to report a fault.
 * The folder is made on first use and becomes the current directory, and WriteInput empties it
 * before writing, so an input finds no files of the one before. Folder's destructor removes it at
 * a normal exit, and a signal handler does so on SIGINT or SIGTERM. TranslateIntoNewSchema joins
 * these steps for the translator targets.
 */
#include "FuzzSupport.h"

#include "xsdmill/entry/Library.h"
#include "xsdmill/schema/XMLSchema.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <algorithm>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xsdmill::fuzz {

namespace fs = std::filesystem;

namespace {

// The folder's path for the signal handler, set before the handler is installed.
const char* g_folderToRemove = nullptr;
// The handlers that were in place before, filled in by sigaction, called by the handler below and
// put back by Folder's destructor.
struct sigaction g_previousInterrupt;
struct sigaction g_previousTermination;

// A run stopped by SIGINT or SIGTERM (libFuzzer's own handlers end the process without running
// destructors) removes the folder first, then hands the signal on to the handler it replaced.
// Only calls safe in a signal handler: a child process removes the folder.
void RemoveFolderAndPassOn(int signal, siginfo_t* info, void* context)
{
    // Without a folder no child is made, and -1, which is also fork's failure, leads straight to
    // the passing on.
    pid_t child = g_folderToRemove ? fork() : -1;
    if (child == 0) {
        char program[] = "/bin/rm";
        char flags[] = "-rf";
        char* arguments[] = { program, flags, const_cast<char*>(g_folderToRemove), nullptr };
        execv(program, arguments);
        // Reached when execv fails; _exit ends the child without running the exit handlers it
        // shares with the parent.
        _exit(127);
    }
    if (child > 0) {
        int status;
        // Waits until the folder is gone, since passing the signal on may end the process.
        waitpid(child, &status, 0);
    }
    const struct sigaction& previous = signal == SIGINT ? g_previousInterrupt : g_previousTermination;
    // The flag tells which of the two handler members is the one in use.
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler == SIG_IGN) {
        return;
    } else if (previous.sa_handler != SIG_DFL) {
        previous.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so this one is delivered on return and then
    // meets the default action.
    raise(signal);
}

void RemoveFolderOnInterruption(const std::string& path)
{
    // Keeps a pointer into the caller's string, which must stay alive and unchanged while the
    // handler is installed.
    g_folderToRemove = path.c_str();
    struct sigaction action {};
    action.sa_sigaction = RemoveFolderAndPassOn;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previousInterrupt);
    sigaction(SIGTERM, &action, &g_previousTermination);
}

struct Folder {
    std::string path;
    Folder()
    {
        fs::path base = fs::temp_directory_path();
        std::string pattern = (base / "xsdmill-fuzz-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a
        // zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            Finding("cannot make the private folder");
        path = buffer.data();
        if (chdir(path.c_str()) != 0)
            Finding("cannot enter the private folder");
        RemoveFolderOnInterruption(path);
    }
    ~Folder()
    {
        // The old handlers go back first, so that no signal reaches our handler once the path it
        // reads is being given up.
        sigaction(SIGINT, &g_previousInterrupt, nullptr);
        sigaction(SIGTERM, &g_previousTermination, nullptr);
        g_folderToRemove = nullptr;
        std::error_code ignored;
        // Leaves the folder before deleting it. The error_code forms are used so that nothing is
        // thrown out of the destructor.
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(path, ignored);
    }
};

} // namespace

const std::string& PrivateFolder()
{
    static Folder folder;
    return folder.path;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string& folder = PrivateFolder();
    // Removes subfolders too, since an earlier input may have caused some to be made.
    for (auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    std::string path = folder + "/" + name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Flushing here brings out a failed write while it can still be reported; the destructor would
    // drop it.
    if (!file.flush())
        Finding("cannot write the input");
    return path;
}

std::string FolderListing()
{
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(PrivateFolder()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, and callers compare the listing with an expected
    // text such as "input.dtd target.xsd ", with a blank after each name.
    std::sort(names.begin(), names.end());
    std::string listing;
    for (auto& name : names)
        listing += name + " ";
    return listing;
}

void StartLibraryOnce()
{
    // The guard lives until the process exits, so the inputs share one started library.
    static LibraryGuard library;
}

void Finding(const std::string& what)
{
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::fflush(stderr);
    // The abort is what libFuzzer takes as a crash, upon which it keeps the input.
    std::abort();
}

// A failure with a message, in translating or in saving, is an accepted outcome and ends the run
// quietly; RunExpectingMessage turns the rest into findings.
void TranslateIntoNewSchema(const TranslatorClass& translator, const std::string& fileName, const uint8_t* data, size_t size)
{
    StartLibraryOnce();
    std::string file = WriteInput(fileName, data, size);
    RunExpectingMessage([&] {
        auto document = NewSchemaDocument(u"urn:fuzz", u"f", u"xs");
        translator.Create()->TranslateFile(WideFromUtf8(file), document->SchemaDefinition());
        WideString text;
        document->SaveText(text);
    });
}

} // namespace xsdmill::fuzz
