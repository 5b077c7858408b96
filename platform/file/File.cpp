/*
 * Reads, appends to and replaces files named by CP932 paths, which FindHostPath turns into host
 * paths; without one the call fails. ReadOnlyFile holds a descriptor between Open and Close and
 * reads at explicit offsets. Whole-file writes meet in the ReplaceFileContents that takes steps:
 * it fills a temporary, syncs it and renames it over the target, so the old contents stay in place
 * until the new ones are complete.
 */
#include "platform/file/File.h"

#include "platform/file/FilePath.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(std::string_view cp932Path)
{
    Close();
    const auto host = FindHostPath(cp932Path);
    if (!host || host->empty())
        return false;
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Opening a folder read-only succeeds too, so the type has to be checked on the descriptor.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

void ReadOnlyFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

// All or nothing: reaching the end of the file early answers false, though the buffer may be
// partly filled by then. pread moves no file position, so reads don't depend on each other's
// order.
bool ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const
{
    if (m_fd < 0)
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(m_fd, out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // Asked for 100 bytes and given 60, the next round reads 40 at offset + 60.
        out += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AppendToFile(std::string_view cp932Path, const void* bytes, std::size_t size)
{
    const auto host = FindHostPath(cp932Path);
    if (!host || host->empty())
        return false;
    // O_APPEND sends each write to the current end of the file. A failure midway leaves the bytes
    // already written.
    const int fd = ::open(host->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const auto* at = static_cast<const unsigned char*>(bytes);
    bool ok = true;
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    // close comes first so that it runs even after a failed write.
    return ::close(fd) == 0 && ok;
}

bool CreateFolder(std::string_view cp932Path)
{
    auto host = FindHostPath(cp932Path);
    if (!host || host->empty())
        return false;
    // "save//" becomes "save", while a lone "/" stays.
    while (host->size() > 1 && host->back() == '/')
        host->pop_back();
    if (::mkdir(host->c_str(), 0755) == 0)
        return true;
    struct stat st;
    // errno is tested before stat can change it. An existing folder is success, an existing file
    // of that name is not.
    return errno == EEXIST && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CanOpenForRead(std::string_view cp932Path)
{
    ReadOnlyFile file;
    return file.Open(cp932Path);
}

bool GetFileStatus(std::string_view cp932Path, FileStatus& status)
{
    status = FileStatus{};
    const auto host = FindHostPath(cp932Path);
    struct stat st;
    // Unlike ReadOnlyFile::Open, this accepts folders as well.
    if (!host || ::stat(host->c_str(), &st) != 0)
        return false;
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.modifyTime = st.st_mtime;
    return true;
}

bool ReplaceFileContents(const std::string& hostPath, const void* bytes, std::size_t size)
{
    return ReplaceFileContents(hostPath, bytes, size, FileWriteSteps{});
}

bool ReplaceFileContents(const std::string& hostPath, const void* bytes, std::size_t size,
                         const FileWriteSteps& steps)
{
    if (hostPath.empty())
        return false;
    const auto doOpen = [&](const char* path, int flags, int mode) {
        return steps.open ? steps.open(path, flags, mode) : ::open(path, flags, mode);
    };
    const auto doWrite = [&](int fd, const void* data, std::size_t n) -> long {
        return steps.write ? steps.write(fd, data, n) : static_cast<long>(::write(fd, data, n));
    };
    const auto doFsync = [&](int fd) { return steps.fsync ? steps.fsync(fd) : ::fsync(fd); };
    const auto doClose = [&](int fd) { return steps.close ? steps.close(fd) : ::close(fd); };
    const auto doRename = [&](const char* from, const char* to) {
        return steps.rename ? steps.rename(from, to) : std::rename(from, to);
    };

    // The temporary sits beside the target because rename can't cross file systems.
    const std::string temp = hostPath + ".tmp";
    const int fd = doOpen(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A failed open may still have made the file.
        const int error = errno;
        std::remove(temp.c_str());
        errno = error;
        return false;
    }
    const auto* in = static_cast<const unsigned char*>(bytes);
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const long n = doWrite(fd, in + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The first failure's errno is kept, as close and remove below may change it.
    int error = ok ? 0 : errno;
    // Synced before the rename, else a crash could leave the final name on incomplete data.
    if (ok && doFsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    // The descriptor is closed whatever happened before.
    if (doClose(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && doRename(temp.c_str(), hostPath.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        errno = error;
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const std::size_t slash = hostPath.find_last_of('/');
    // "a/b.dat" gives "a", "b.dat" gives "." and "/b.dat" gives "/".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
    // Failing here doesn't change the answer, since the new contents already stand under the final
    // name.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool WriteWholeFile(std::string_view cp932Path, const void* bytes, std::size_t size)
{
    return WriteWholeFile(cp932Path, bytes, size, FileWriteSteps{});
}

bool WriteWholeFile(std::string_view cp932Path, const void* bytes, std::size_t size, const FileWriteSteps& steps)
{
    const auto host = FindHostPath(cp932Path);
    return host && ReplaceFileContents(*host, bytes, size, steps);
}

} // namespace platform
