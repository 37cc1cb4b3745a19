/*
 * Implements byte streams over a memory buffer, a C FILE and a temporary file that takes its
 * target's place only on success. ReplacingFileStream passes reads, writes and seeks to an inner
 * FileStream; Commit closes that stream and then renames the file, while destruction without
 * Commit closes and deletes it. Reasons for failures come from the platform's last-error state, so
 * the code reads it before cleaning up.
 */
#include "xsdmill/base/Stream.h"

#include "xsdmill/base/Exception.h"
#include "xsdmill/base/Messages.h"

#include <algorithm>
#include <cstring>

namespace xsdmill {

int64_t Stream::Size()
{
    // The size is found by moving to the end, so the position is saved first and put back
    // afterwards.
    int64_t position = Position();
    int64_t size = Seek(0, SeekOrigin::End);
    SetPosition(position);
    return size;
}

MemoryStream::MemoryStream(const void* bytes, size_t count)
    : m_bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count)
{
}

size_t MemoryStream::Read(void* buffer, size_t count)
{
    // Seek may leave the position beyond the end, where the subtraction below would wrap around.
    if (m_position >= m_bytes.size())
        return 0;
    size_t n = std::min(count, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

void MemoryStream::Write(const void* buffer, size_t count)
{
    // Writing beyond the end fills the gap with zeros: with 4 bytes held and the position at 10,
    // writing 2 grows the buffer to 12, and bytes 4 to 9 are zero.
    if (m_position + count > m_bytes.size())
        m_bytes.resize(m_position + count);
    // An empty write may come with a null buffer, which memcpy must not be given.
    if (count)
        std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? static_cast<int64_t>(m_position) : static_cast<int64_t>(m_bytes.size());
    // Clamped at the start but not at the end: with 10 bytes held, -4 from the end gives 6 and -20
    // gives 0.
    m_position = static_cast<size_t>(std::max<int64_t>(0, base + offset));
    return static_cast<int64_t>(m_position);
}

FileStream::FileStream(WideStringView fileName, Mode mode, WideStringView reportedName)
    : m_fileName(fileName)
    , m_reportedName(reportedName.empty() ? fileName : reportedName)
    , m_file(OpenFile(fileName, mode))
{
    if (!m_file)
        throw EFileError(fileName, LastFileErrorText());
}

FileStream::FileStream(std::FILE* file, WideStringView fileName, WideStringView reportedName)
    : m_fileName(fileName)
    , m_reportedName(reportedName.empty() ? fileName : reportedName)
    , m_file(file)
{
}

FileStream::~FileStream()
{
    if (m_file)
        std::fclose(m_file);
}

size_t FileStream::Read(void* buffer, size_t count)
{
    size_t n = std::fread(buffer, 1, count, m_file);
    // A short count is normal at the end of the file; the error flag tells a failed read from it.
    if (n < count && std::ferror(m_file))
        throw Exception(WideString(Messages::StreamReadError) + u": " + m_reportedName);
    return n;
}

void FileStream::Write(const void* buffer, size_t count)
{
    if (count && std::fwrite(buffer, 1, count, m_file) != count)
        throw Exception(WideString(Messages::StreamWriteError) + u": " + m_reportedName + u": " + LastFileErrorText());
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
#ifdef _WIN32
    if (_fseeki64(m_file, offset, whence) != 0)
        throw Exception(WideString(Messages::StreamReadError) + u": " + m_reportedName);
    return _ftelli64(m_file);
#else
    if (fseeko(m_file, offset, whence) != 0)
        throw Exception(WideString(Messages::StreamReadError) + u": " + m_reportedName);
    return ftello(m_file);
#endif
}

void FileStream::Close()
{
    if (!m_file)
        return;
    // The error flag stays set, so a write that failed earlier is reported here even when this
    // flush succeeds.
    bool failed = std::fflush(m_file) != 0 || std::ferror(m_file);
    WideString reason = failed ? LastFileErrorText() : WideString();
    // fclose stands first in the expression, so the file is closed even when the flush has failed.
    failed = std::fclose(m_file) != 0 || failed;
    // Cleared before the throw, so that the destructor does not close the file again.
    m_file = nullptr;
    if (failed)
        throw Exception(WideString(Messages::StreamWriteError) + u": " + m_reportedName + u": " + reason);
}

void FileStream::Abandon() noexcept
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

namespace {

// Names a killed writer may have left beside one target before a save gives up.
constexpr unsigned TemporaryNameAttempts = 1000;

// Creates the temporary file under the first name target.tmpN that nothing has: a name taken
// by another writer or left by a killed one is passed over, never truncated. The failure names
// the target, the file the user knows of.
FileStream CreateTemporaryFor(WideStringView target, WideString& temporaryName)
{
    for (unsigned attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        temporaryName = WideString(target) + u".tmp" + ToWideDecimal(attempt);
        if (std::FILE* file = OpenFile(temporaryName, FileStream::Mode::CreateNew))
            return FileStream(file, temporaryName, target);
        // Another number helps only when the name was taken; a missing folder, say, would fail for
        // every name alike.
        if (!LastFileErrorIsNameTaken())
            break;
    }
    WideString reason = LastFileErrorText();
    temporaryName.clear();
    throw EFileError(target, reason);
}

} // namespace

// m_temporaryName is declared before m_stream, so it is already constructed when
// CreateTemporaryFor stores the chosen name in it. The order of the two members must stay.
ReplacingFileStream::ReplacingFileStream(WideStringView targetName)
    : m_targetName(targetName)
    , m_stream(CreateTemporaryFor(targetName, m_temporaryName))
{
}

ReplacingFileStream::~ReplacingFileStream()
{
    Abandon();
}

void ReplacingFileStream::Abandon() noexcept
{
    if (!m_pending)
        return;
    m_pending = false;
    // Closed before it is removed, because Windows normally refuses to delete an open file.
    m_stream.Abandon();
    RemoveFile(m_temporaryName);
}

size_t ReplacingFileStream::Read(void* buffer, size_t count)
{
    return m_stream.Read(buffer, count);
}

void ReplacingFileStream::Write(const void* buffer, size_t count)
{
    m_stream.Write(buffer, count);
}

int64_t ReplacingFileStream::Seek(int64_t offset, SeekOrigin origin)
{
    return m_stream.Seek(offset, origin);
}

void ReplacingFileStream::Commit()
{
    // Buffered bytes may fail to be written only at the close, so it comes before the rename;
    // otherwise an incomplete file could replace the target.
    try {
        m_stream.Close();
    } catch (...) {
        Abandon();
        throw;
    }
    // From here the destructor must leave the temporary name alone: once renamed away, it may be
    // taken by another writer.
    m_pending = false;
    if (!RenameFileReplacing(m_temporaryName, m_targetName)) {
        // Read before RemoveFile, which can overwrite the last error.
        WideString reason = LastFileErrorText();
        RemoveFile(m_temporaryName);
        throw EFileError(m_targetName, reason);
    }
}

} // namespace xsdmill
