// Files and folders named by game paths (CP932, '\' separators), found on
// disk through FindHostPath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A file open for reading. Reads are positioned, so one object can serve
// scattered reads without a shared file position.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Open(std::string_view cp932Path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The file's size in bytes when it was opened.
    std::uint64_t Size() const { return m_size; }
    // Reads exactly size bytes at offset; false on a short read or error.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// Appends bytes to the end of a file, creating it when missing; false when
// it cannot be opened or written whole.
bool AppendToFile(std::string_view cp932Path, const void* bytes, std::size_t size);

// Creates a folder; an existing folder is no error.
bool CreateFolder(std::string_view cp932Path);

// True when a file can be opened for reading.
bool CanOpenForRead(std::string_view cp932Path);

// The file's status record as far as the game uses it.
struct FileStatus {
    std::uint64_t size = 0;
    std::time_t modifyTime = 0;
};
bool GetFileStatus(std::string_view cp932Path, FileStatus& status);

// Writes size bytes as the whole new content of the file at hostPath (a
// path on this disk): into a temporary file in the same folder, synced,
// then renamed over the old one, so a failed write leaves the old file as
// it was. False on any failure, with the temporary file removed.
bool ReplaceFileContents(const std::string& hostPath, const void* bytes, std::size_t size);
// The same for a game path (CP932, '\\' separators).
bool WriteWholeFile(std::string_view cp932Path, const void* bytes, std::size_t size);

// The system calls ReplaceFileContents makes, one by one; an empty step is
// the real call. Tests make any of them fail (a full disk is a write that
// stops short and then fails with ENOSPC).
struct FileWriteSteps {
    std::function<int(const char* path, int flags, int mode)> open;
    std::function<long(int fd, const void* bytes, std::size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
};
bool ReplaceFileContents(const std::string& hostPath, const void* bytes, std::size_t size,
                         const FileWriteSteps& steps);
bool WriteWholeFile(std::string_view cp932Path, const void* bytes, std::size_t size, const FileWriteSteps& steps);

} // namespace platform
