// Code page, locale and file operations of the windows target.

#include "xsdmill/base/Locale.h"
#include "xsdmill/base/Path.h"
#include "xsdmill/base/Stream.h"
#include "xsdmill/base/Text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

namespace xsdmill {

// wchar_t has 16 bits on Windows, so the text is passed in place. The pointer lasts only as long
// as the string, and callers copy a view into a WideString first because a view need not end in a
// terminator.
static const wchar_t* AsWide(const WideString& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

WideString WideFromNarrow(std::string_view text)
{
    if (WidensByteForByte(text))
        return WideFromAscii(text);
    // The first call measures, the second fills. In a double-byte code page two bytes can become
    // one character, so the input's size does not give the length.
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    WideString out(length, u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<wchar_t*>(out.data()), length);
    return out;
}

NarrowString NarrowFromWide(WideStringView text)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before it.
    if (text.empty())
        return {};
    auto* source = reinterpret_cast<const wchar_t*>(text.data());
    int length = WideCharToMultiByte(CP_ACP, 0, source, static_cast<int>(text.size()), nullptr, 0, "?", nullptr);
    NarrowString out(length, '\0');
    WideCharToMultiByte(CP_ACP, 0, source, static_cast<int>(text.size()), out.data(), length, "?", nullptr);
    return out;
}

bool EqualsIgnoringCaseInLocale(WideStringView a, WideStringView b)
{
    NarrowString left = NarrowFromWide(a);
    NarrowString right = NarrowFromWide(b);
    // A failed comparison returns 0 and so counts as unequal.
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, left.data(), static_cast<int>(left.size()), right.data(), static_cast<int>(right.size())) == CSTR_EQUAL;
}

static char16_t g_decimalSeparator = u'.';

void StartLocale()
{
    wchar_t buffer[8] = {};
    // The count includes the terminator: 0 is a failure and 1 an empty separator, and both fall
    // back to ".". A comma gives 2.
    g_decimalSeparator = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 1 ? static_cast<char16_t>(buffer[0]) : u'.';
}

char16_t DecimalSeparator()
{
    return g_decimalSeparator;
}

std::FILE* OpenFile(WideStringView fileName, FileStream::Mode mode)
{
    WideString name(fileName);
    if (mode == FileStream::Mode::CreateNew) {
        // CREATE_NEW tests for the name and takes it in one step, so two writers cannot both
        // create the file.
        HANDLE handle = CreateFileW(AsWide(name), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            // A folder of that name is refused as a denied access; it takes the name all the same.
            DWORD code = GetLastError();
            if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS && GetFileAttributesW(AsWide(name)) != INVALID_FILE_ATTRIBUTES)
                code = ERROR_FILE_EXISTS;
            // The attribute query may have replaced the thread's error code, which
            // LastFileErrorIsNameTaken reads.
            SetLastError(code);
            return nullptr;
        }
        // The descriptor takes over the handle, and the stream then takes over the descriptor, so
        // a failure closes only the current owner. Closing comes before deleting because the
        // handle does not share delete access.
        int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (descriptor == -1) {
            CloseHandle(handle);
            DeleteFileW(AsWide(name));
            return nullptr;
        }
        std::FILE* file = _fdopen(descriptor, "wb");
        if (!file) {
            _close(descriptor);
            DeleteFileW(AsWide(name));
        }
        return file;
    }
    return _wfopen(AsWide(name), mode == FileStream::Mode::Read ? L"rb" : L"wb");
}

bool LastFileErrorIsNameTaken()
{
    DWORD code = GetLastError();
    return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

bool RenameFileReplacing(WideStringView from, WideStringView to)
{
    WideString source(from), target(to);
    // While another writer's rename replaces the same target, the system refuses this one as
    // a denied access or a sharing violation: it is tried again for a while. A target that is
    // read-only or a folder is refused at once.
    DWORD waited = 0;
    // The pauses double from 1 to 64 ms, 127 ms in seven steps, then stay at 64. Thirty more bring
    // the total to 2047, past the limit of 2000, so a target that stays busy is tried 38 times.
    for (DWORD pause = 1;; pause = pause < 64 ? pause * 2 : pause) {
        if (MoveFileExW(AsWide(source), AsWide(target), MOVEFILE_REPLACE_EXISTING))
            return true;
        // Saved before the attribute query can overwrite it; the caller gets the code of the
        // failed move.
        DWORD code = GetLastError();
        DWORD attributes = GetFileAttributesW(AsWide(target));
        bool kept = attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || kept || waited >= 2000) {
            SetLastError(code);
            return false;
        }
        Sleep(pause);
        waited += pause;
    }
}

void RemoveFile(WideStringView fileName)
{
    WideString name(fileName);
    DeleteFileW(AsWide(name));
}

bool FileExists(WideStringView fileName)
{
    WideString name(fileName);
    return GetFileAttributesW(AsWide(name)) != INVALID_FILE_ATTRIBUTES;
}

bool IsSameFile(WideStringView first, WideStringView second)
{
    auto identity = [](WideStringView fileName, BY_HANDLE_FILE_INFORMATION& info) {
        WideString name(fileName);
        // An access of 0 asks for no right to read or write the data, and
        // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too.
        HANDLE file = CreateFileW(AsWide(name), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        bool known = GetFileInformationByHandle(file, &info);
        CloseHandle(file);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION a, b;
    // Two spellings or hard links of one file share these numbers. A name that cannot be opened
    // matches nothing, so a target that does not exist yet passes as different from the source.
    return identity(first, a) && identity(second, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber
        && a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

WideString LastFileErrorText()
{
    // The C library's errno covers _wfopen; the system's code covers the file API.
    DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // The system allocates the text and stores its address in the variable, hence the cast and the
    // LocalFree.
    if (code != 0 && FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr) && text) {
        WideString out(reinterpret_cast<char16_t*>(text));
        LocalFree(text);
        // "Access is denied.\r\n" becomes "Access is denied".
        while (!out.empty() && (out.back() == u'\n' || out.back() == u'\r' || out.back() == u' ' || out.back() == u'.'))
            out.pop_back();
        return out;
    }
    return WideFromNarrow(std::strerror(errno));
}

NarrowString FolderOfPath(std::string_view path)
{
    size_t delimiter = path.rfind('\\');
    // The delimiter is kept so that a file name can be appended directly: "C:\in\a.dtd" gives
    // "C:\in\", and "a.dtd" gives an empty string.
    return delimiter == std::string_view::npos ? NarrowString() : NarrowString(path.substr(0, delimiter + 1));
}

bool IsAbsolutePath(std::string_view path)
{
    if (!path.empty() && path[0] == '\\')
        return true;
    return path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

} // namespace xsdmill
