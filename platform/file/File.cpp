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
    return ::close(fd) == 0 && ok;
}

bool CreateFolder(std::string_view cp932Path)
{
    auto host = FindHostPath(cp932Path);
    if (!host || host->empty())
        return false;
    while (host->size() > 1 && host->back() == '/')
        host->pop_back();
    if (::mkdir(host->c_str(), 0755) == 0)
        return true;
    struct stat st;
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
    if (!host || ::stat(host->c_str(), &st) != 0)
        return false;
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.modifyTime = st.st_mtime;
    return true;
}

bool ReplaceFileContents(const std::string& hostPath, const void* bytes, std::size_t size)
{
    if (hostPath.empty())
        return false;
    const std::string temp = hostPath + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const auto* in = static_cast<const unsigned char*>(bytes);
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = ::write(fd, in + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), hostPath.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool WriteWholeFile(std::string_view cp932Path, const void* bytes, std::size_t size)
{
    const auto host = FindHostPath(cp932Path);
    return host && ReplaceFileContents(*host, bytes, size);
}

} // namespace platform
