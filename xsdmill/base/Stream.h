#pragma once

#include "xsdmill/base/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace xsdmill {

enum class SeekOrigin { Begin, Current, End };

// A byte stream with a position, for loading and saving documents.
class Stream {
public:
    virtual ~Stream() = default;

    // Reads up to `count` bytes; answers how many were read (0 at the end).
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes all `count` bytes or throws.
    virtual void Write(const void* buffer, size_t count) = 0;
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }
    int64_t Size();
};

class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    MemoryStream(const void* bytes, size_t count);

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position { 0 };
};

// A file opened for reading, created (truncated) for writing, or created for writing only
// when no file or folder has its name yet.
class FileStream final : public Stream {
public:
    enum class Mode { Read, Create, CreateNew };
    // Throws EFileError naming the file when it cannot be opened. Failures of reads and writes
    // name `reportedName` when there is one: the file the user knows of, for a stand-in.
    FileStream(WideStringView fileName, Mode mode, WideStringView reportedName = {});
    // Takes over a file already open.
    FileStream(std::FILE* file, WideStringView fileName, WideStringView reportedName);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    // Flushes and closes; throws when the data could not be written.
    void Close();
    // Closes without reporting anything, for a file about to be thrown away.
    void Abandon() noexcept;

    const WideString& FileName() const { return m_fileName; }

private:
    WideString m_fileName;
    WideString m_reportedName;
    std::FILE* m_file { nullptr };
};

// Writes a file so that a failure never leaves a truncated target: the bytes go to a temporary
// file beside the target, which Commit renames over it. Without Commit the target is untouched.
// The temporary file is created exclusively, so writers of one target at once (in this process
// or others) never share one, and a name left taken by a killed process is passed over.
class ReplacingFileStream final : public Stream {
public:
    // Throws EFileError naming the target when the temporary file cannot be made.
    explicit ReplacingFileStream(WideStringView targetName);
    ~ReplacingFileStream() override;
    ReplacingFileStream(const ReplacingFileStream&) = delete;
    ReplacingFileStream& operator=(const ReplacingFileStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    // Closes the temporary file and renames it over the target; on failure the temporary
    // file is removed and the target left as it was.
    void Commit();

private:
    void Abandon() noexcept;

    WideString m_targetName;
    WideString m_temporaryName;
    FileStream m_stream;
    // Whether the temporary file is still there to be renamed or removed.
    bool m_pending { true };
};

// Platform file operations.
std::FILE* OpenFile(WideStringView fileName, FileStream::Mode mode);
bool RenameFileReplacing(WideStringView from, WideStringView to);
void RemoveFile(WideStringView fileName);
bool FileExists(WideStringView fileName);
// The last failed OpenFile with Mode::CreateNew failed because the name was taken.
bool LastFileErrorIsNameTaken();
// Both names are of one existing file (the same file through two paths or links included).
bool IsSameFile(WideStringView first, WideStringView second);
// The reason of the last failed file operation, in the system's words.
WideString LastFileErrorText();

} // namespace xsdmill
