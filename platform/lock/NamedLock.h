// Named locks between processes of one user, in place of named mutexes:
// the lock file NAME.lock in ${XDG_RUNTIME_DIR:-/tmp}, taken with a
// non-blocking flock. A lock "exists" while some process holds it; the
// kernel frees it when that process ends, however it ends. The files are
// never removed, so there is no window between removing and re-creating
// one in which two processes could both believe they hold it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder the lock files live in (read from the environment each time).
std::string LockFolder();

// The host path of the lock file of name.
std::string LockFilePath(std::string_view name);

class NamedLock {
public:
    enum class Result {
        Acquired,      // this object holds the lock now
        HeldElsewhere, // another holder has it
        Failed,        // the lock file could not be opened (logged)
    };

    NamedLock() = default;
    ~NamedLock() { Release(); }
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Takes the lock in one step (no test-then-create gap). A held lock is
    // released first.
    Result TryAcquire(std::string_view name);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // True when another holder has the lock of name now (it is not taken).
    static bool IsHeldElsewhere(std::string_view name);

private:
    int m_fd = -1;
};

} // namespace platform
