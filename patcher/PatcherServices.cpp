/*
 * Carries out the patcher's system calls through named locks, a message box, the registry file and
 * POSIX file functions. Failures come back as empty values or std::nullopt and show no box, which
 * leaves the message to the caller. CopyToTemporary only prepares a file; putting it in place, or
 * removing it after success, is also up to the caller.
 */
#include "patcher/PatcherServices.h"

#include "patcher/PatcherTexts.h"
#include "platform/msgbox/MessageBox.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace patcher {

bool PatcherServices::IsLockHeld(std::string_view name) { return platform::NamedLock::IsHeldElsewhere(name); }

platform::NamedLock::Result PatcherServices::AcquireOwnLock(std::string_view name)
{
    return m_ownLock.TryAcquire(name);
}

void PatcherServices::ReleaseOwnLock() { m_ownLock.Release(); }

int PatcherServices::ShowBox(std::string_view text, unsigned type) { return platform::MessageBox(kCaption, text, type); }

std::optional<platform::RegistryFile> PatcherServices::OpenKey()
{
    platform::RegistryFile key;
    if (!key.Load(platform::RegistryFilePath()))
        return std::nullopt;
    return key;
}

std::string PatcherServices::OwnFolder()
{
    char path[PATH_MAX + 1];
    // readlink adds no NUL, so the string is built from the length n.
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0)
        return {};
    std::string own(path, static_cast<std::size_t>(n));
    const std::size_t slash = own.rfind('/');
    // The slash is kept so that names can be appended directly: "/opt/fix/run" gives "/opt/fix/".
    return slash == std::string::npos ? std::string() : own.substr(0, slash + 1);
}

std::optional<std::string> PatcherServices::CopyToTemporary(const std::string& source, const std::string& folder)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return std::nullopt;
    struct stat st;
    // Asking the open descriptor, not the path, ties the check and the mode used below to the very
    // file being read.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return std::nullopt;
    }
    // Lying in the target's folder keeps the later rename within one file system, which rename
    // requires. mkostemp overwrites the six X in place, so temp then holds the real name.
    std::string temp = folder + ".moriha2-fix-XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return std::nullopt;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        // write may take fewer bytes than asked: if 40000 of 65536 go out, the next pass continues
        // at 40000.
        for (ssize_t done = 0; done < n && ok;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                ok = false;
            else
                done += w;
        }
        if (!ok)
            break;
    }
    // The game's program must stay executable.
    ok = ok && ::fchmod(out, st.st_mode & 07777) == 0;
    // Sync and close come before "&& ok" so that both run even after a failure; either can report
    // a write error that write itself did not.
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    // No partial copy is left behind in the folder.
    if (!ok) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return temp;
}

} // namespace patcher
