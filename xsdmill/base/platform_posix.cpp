// Code page, locale and file operations of the native target.

#include "xsdmill/base/Locale.h"
#include "xsdmill/base/Path.h"
#include "xsdmill/base/Stream.h"
#include "xsdmill/base/Text.h"

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xsdmill {

namespace {

// The character set of the process's LC_CTYPE locale; the C/POSIX locale counts as UTF-8.
std::string CurrentCodeSet()
{
    // A null locale asks for the current one without changing it. A program starts in "C", so its
    // text counts as UTF-8 until setlocale is called with another locale.
    const char* name = setlocale(LC_CTYPE, nullptr);
    if (!name || !std::strcmp(name, "C") || !std::strcmp(name, "POSIX"))
        return "UTF-8";
    const char* codeset = nl_langinfo(CODESET);
    return codeset && *codeset ? codeset : "UTF-8";
}

bool IsUtf8(const std::string& codeset)
{
    return !strcasecmp(codeset.c_str(), "UTF-8") || !strcasecmp(codeset.c_str(), "UTF8");
}

// The second byte is the high one, and its top six bits mark the half of a pair. U+1F600 is stored
// as 3D D8 00 DE: D8 & FC is D8 here, and DE & FC is DC in IsLowSurrogate.
bool IsHighSurrogate(const char* littleEndianUnit)
{
    return (static_cast<unsigned char>(littleEndianUnit[1]) & 0xFC) == 0xD8;
}

bool IsLowSurrogate(const char* littleEndianUnit)
{
    return (static_cast<unsigned char>(littleEndianUnit[1]) & 0xFC) == 0xDC;
}

class Converter {
public:
    Converter(const char* to, const char* from)
        : m_handle(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (m_handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_handle);
    }
    // Must hold before Run is called; it is false when iconv does not know one of the two
    // encodings.
    bool IsValid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `input`; a unit that cannot be converted is replaced and skipped.
    std::string Run(const char* input, size_t length, size_t unitSize, std::string_view replacement)
    {
        std::string out;
        char buffer[4096];
        char* in = const_cast<char*>(input);
        size_t left = length;
        // Each pass ends when the input is used up, the buffer is full or a unit fails. iconv
        // advances the input itself, so a full buffer (E2BIG) just goes round again for the rest.
        while (left > 0) {
            char* outPtr = buffer;
            size_t room = sizeof buffer;
            size_t result = iconv(m_handle, &in, &left, &outPtr, &room);
            out.append(buffer, outPtr - buffer);
            if (result == static_cast<size_t>(-1) && errno != E2BIG) {
                // Appended as it is, so the caller must give it in the target encoding:
                // WideFromNarrow passes U+FFFD as the bytes FD FF.
                out.append(replacement);
                // Skipping at least one byte keeps the loop moving, and the minimum keeps an
                // incomplete last unit from running past the input.
                size_t skip = std::min(left, unitSize);
                // A character outside the BMP is one character: both its UTF-16 units go.
                if (unitSize == 2 && left >= 4 && IsHighSurrogate(in) && IsLowSurrogate(in + 2))
                    skip = 4;
                in += skip;
                left -= skip;
                // With null arguments iconv returns to its initial shift state before it goes on
                // after the bad unit.
                iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t m_handle;
};

} // namespace

WideString WideFromNarrow(std::string_view text)
{
    // Names and paths are mostly ASCII: asking the locale for its code set costs more than
    // the conversion itself.
    if (WidensByteForByte(text))
        return WideFromAscii(text);
    std::string codeset = CurrentCodeSet();
    if (IsUtf8(codeset))
        return WideFromUtf8(text);
    // Naming the byte order keeps a byte order mark out of the output and fixes which byte of each
    // pair is the low one.
    Converter converter("UTF-16LE", codeset.c_str());
    if (!converter.IsValid())
        return WideFromUtf8(text);
    std::string bytes = converter.Run(text.data(), text.size(), 1, std::string_view("\xFD\xFF", 2));
    WideString out(bytes.size() / 2, u'\0');
    // The bytes AC 20 make U+20AC. Without the casts to unsigned char, a low byte from 0x80 up
    // could be sign-extended and spoil the high half.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return out;
}

NarrowString NarrowFromWide(WideStringView text)
{
    std::string codeset = CurrentCodeSet();
    if (IsUtf8(codeset))
        return Utf8FromWide(text);
    Converter converter(codeset.c_str(), "UTF-16LE");
    if (!converter.IsValid())
        return Utf8FromWide(text);
    std::string bytes;
    bytes.reserve(text.size() * 2);
    // Written low byte first on every machine, to match the UTF-16LE the converter was opened
    // with.
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return converter.Run(bytes.data(), bytes.size(), 2, "?");
}

bool EqualsIgnoringCaseInLocale(WideStringView a, WideStringView b)
{
    // The round trip brings both sides to what the code page can hold, so two different characters
    // that both become "?" compare equal.
    WideString left = WideFromNarrow(NarrowFromWide(a));
    WideString right = WideFromNarrow(NarrowFromWide(b));
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::towlower(left[i]) != std::towlower(right[i]))
            return false;
    }
    return true;
}

// Not guarded by a lock, so StartLocale has to run before other threads ask for the separator.
static char16_t g_decimalSeparator = u'.';

void StartLocale()
{
    g_decimalSeparator = u'.';
    // This makes a separate locale object; the process's own LC_NUMERIC, which printf and strtod
    // follow, stays as it was.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (!user)
        return;
    WideString radix = WideFromUtf8(nl_langinfo_l(RADIXCHAR, user));
    // A separator that is empty or longer than one UTF-16 unit does not fit the variable, and "."
    // stays.
    if (radix.size() == 1)
        g_decimalSeparator = radix[0];
    freelocale(user);
}

char16_t DecimalSeparator()
{
    return g_decimalSeparator;
}

static std::string PathOf(WideStringView fileName)
{
    return NarrowFromWide(fileName);
}

std::FILE* OpenFile(WideStringView fileName, FileStream::Mode mode)
{
    std::string path = PathOf(fileName);
    if (mode == FileStream::Mode::Read) {
        // fopen can open a folder for reading on Linux and fail only at the first read, so folders
        // are turned away here with a reason that LastFileErrorText can report.
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            errno = EISDIR;
            return nullptr;
        }
    }
    if (mode == FileStream::Mode::CreateNew) {
        // O_EXCL makes the check for the name and its creation one step, so two writers cannot
        // both get it; the loser sees EEXIST, which LastFileErrorIsNameTaken looks for.
        int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0)
            return nullptr;
        std::FILE* file = ::fdopen(descriptor, "wb");
        if (!file) {
            // close and unlink may overwrite errno, so the reason is kept across them.
            int reason = errno;
            ::close(descriptor);
            ::unlink(path.c_str());
            errno = reason;
        }
        return file;
    }
    return std::fopen(path.c_str(), mode == FileStream::Mode::Read ? "rb" : "wb");
}

bool LastFileErrorIsNameTaken()
{
    // errno holds only the latest failure, so this must be asked before another call can change
    // it.
    return errno == EEXIST;
}

bool RenameFileReplacing(WideStringView from, WideStringView to)
{
    // A rename replaces a file whatever its permissions; a target that may not be written,
    // or that nobody may write (as Windows keeps a read-only file even from its
    // administrators), is kept.
    std::string target = PathOf(to);
    struct stat info;
    // For root, access allows writing even to a file of mode 0444, hence the test of the mode
    // bits. A target that does not exist fails stat and goes straight to the rename.
    if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && (access(target.c_str(), W_OK) != 0 || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        errno = EACCES;
        return false;
    }
    // rename replaces the name in one step, but only within one file system; a temporary file
    // beside its target meets that.
    return std::rename(PathOf(from).c_str(), target.c_str()) == 0;
}

void RemoveFile(WideStringView fileName)
{
    ::unlink(PathOf(fileName).c_str());
}

bool FileExists(WideStringView fileName)
{
    struct stat info;
    // Folders count too, and a symbolic link counts only if what it points to exists.
    return stat(PathOf(fileName).c_str(), &info) == 0;
}

bool IsSameFile(WideStringView first, WideStringView second)
{
    struct stat a, b;
    // Inode numbers repeat across file systems, so the device must match as well. A name that does
    // not exist gives false, even when compared with itself.
    return stat(PathOf(first).c_str(), &a) == 0 && stat(PathOf(second).c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

WideString LastFileErrorText()
{
    return WideFromNarrow(std::strerror(errno));
}

NarrowString FolderOfPath(std::string_view path)
{
    size_t delimiter = path.rfind('/');
    // "/data/in.xsd" gives "/data/", and "in.xsd" gives empty text.
    return delimiter == std::string_view::npos ? NarrowString() : NarrowString(path.substr(0, delimiter + 1));
}

bool IsAbsolutePath(std::string_view path)
{
    return !path.empty() && path[0] == '/';
}

} // namespace xsdmill
