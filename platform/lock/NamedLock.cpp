/*
 * Takes, tests and drops exclusive flock locks on files named after the lock. The lock belongs to
 * the descriptor's open file, not to the process, so two NamedLock objects in one process exclude
 * each other as well. An object holds its lock exactly as long as m_fd is open.
 */
#include "platform/lock/NamedLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// Read-only with O_CREAT: flock needs no write access, and a lock file that
// another account left in a shared /tmp can still be opened.
int OpenLockFile(std::string_view name)
{
    const std::string path = LockFilePath(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        std::fprintf(stderr, "platform: lock file %s cannot be opened (%s)\n", path.c_str(), std::strerror(errno));
    return fd;
}

int TryLock(int fd)
{
    int rc;
    do {
        // A signal can interrupt the call; that says nothing about the lock, so it is tried again.
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

std::string LockFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return runtime;
    return "/tmp";
}

std::string LockFilePath(std::string_view name)
{
    return LockFolder() + "/" + std::string(name) + ".lock";
}

NamedLock::Result NamedLock::TryAcquire(std::string_view name)
{
    // Needed even for the same name: a second open of the file would conflict with the lock this
    // object already holds.
    Release();
    const int fd = OpenLockFile(name);
    if (fd < 0)
        return Result::Failed;
    if (TryLock(fd) != 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::HeldElsewhere;
        std::fprintf(stderr, "platform: lock %s cannot be taken (%s)\n", std::string(name).c_str(),
                     std::strerror(err));
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

void NamedLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

bool NamedLock::IsHeldElsewhere(std::string_view name)
{
    const int fd = OpenLockFile(name);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK means a holder; other errors answer false.
    const bool held = TryLock(fd) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // closing drops a lock this test took
    return held;
}

} // namespace platform
