// What the patcher needs of the system, so that its run can be played
// through against fakes: the named locks, message boxes, the registry key,
// its own folder and the copy of one file.
#pragma once

#include "platform/lock/NamedLock.h"
#include "platform/registry/RegistryFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace patcher {

class PatcherServices {
public:
    virtual ~PatcherServices() = default;

    // True while another process holds the lock of name.
    virtual bool IsLockHeld(std::string_view name);
    // Takes the patcher's own lock in one step; it is held until the
    // services are destroyed or ReleaseOwnLock.
    virtual platform::NamedLock::Result AcquireOwnLock(std::string_view name);
    virtual void ReleaseOwnLock();

    // A box with the patcher's caption; answers IDOK or IDCANCEL.
    virtual int ShowBox(std::string_view text, unsigned type);

    // The game's registry key; std::nullopt when it does not exist.
    virtual std::optional<platform::RegistryFile> OpenKey();

    // The folder of the patcher's own program (a host path ending in '/').
    virtual std::string OwnFolder();

    // Copies source to a new temporary file in folder, with source's
    // permission bits, synced; answers its path, or std::nullopt.
    virtual std::optional<std::string> CopyToTemporary(const std::string& source, const std::string& folder);

private:
    platform::NamedLock m_ownLock;
};

} // namespace patcher
