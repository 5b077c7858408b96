#include "patcher/Patcher.h"

#include "patcher/PatcherServices.h"
#include "patcher/PatcherTexts.h"
#include "platform/file/FilePath.h"
#include "platform/msgbox/MessageBox.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace patcher {

namespace {

using platform::IDOK;
using platform::MB_ICONERROR;
using platform::MB_ICONINFORMATION;
using platform::MB_OK;
using platform::MB_OKCANCEL;

bool IsRegularFile(const std::string& path, struct stat* st = nullptr)
{
    struct stat s;
    if (::stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode))
        return false;
    if (st)
        *st = s;
    return true;
}

bool IsFolder(const std::string& path)
{
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// The installation folder as a path on this disk, ending in '/'; empty when
// the value is missing, too long or not a path.
std::string InstallFolder(const platform::RegistryFile& key)
{
    const auto data = key.Query(kInstallPathValue, kMaxPath);
    if (!data)
        return {};
    std::string cp932 = *data;
    if (!cp932.empty() && cp932.back() == '\0')
        cp932.pop_back();
    const auto host = platform::ToHostPath(cp932);
    if (!host || host->empty())
        return {};
    std::string folder = platform::ResolveHostPath(*host);
    // The names are appended directly, so a folder given without its
    // separator would receive files named after it beside it.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

class Replacement {
public:
    explicit Replacement(PatcherServices& services) : m_services(services) {}
    ~Replacement() { Discard(); }

    // Copies source to a temporary file beside target.
    bool Stage(const std::string& source, const std::string& folder, const std::string& target)
    {
        const auto temp = m_services.CopyToTemporary(source, folder);
        if (!temp)
            return false;
        m_files.push_back({*temp, target, {}});
        return true;
    }

    // Renames every staged file over its target; on a failure the targets
    // already replaced get their old files back and failed names the
    // target that could not be replaced.
    bool Commit(std::string& failed)
    {
        for (File& f : m_files) {
            f.backup = f.target + ".moriha2-fix-old";
            ::unlink(f.backup.c_str());
            if (::link(f.target.c_str(), f.backup.c_str()) != 0) {
                f.backup.clear();
                failed = f.target;
                return Restore();
            }
        }
        for (File& f : m_files) {
            if (std::rename(f.temp.c_str(), f.target.c_str()) != 0) {
                failed = f.target;
                return Restore();
            }
            f.temp.clear();
        }
        for (File& f : m_files) {
            ::unlink(f.backup.c_str());
            f.backup.clear();
        }
        m_files.clear();
        return true;
    }

private:
    struct File {
        std::string temp;
        std::string target;
        std::string backup;
    };

    bool Restore()
    {
        for (File& f : m_files) {
            if (!f.backup.empty() && f.temp.empty())
                std::rename(f.backup.c_str(), f.target.c_str());
            else if (!f.backup.empty())
                ::unlink(f.backup.c_str());
            f.backup.clear();
        }
        Discard();
        return false;
    }

    void Discard()
    {
        for (File& f : m_files) {
            if (!f.temp.empty())
                ::unlink(f.temp.c_str());
            if (!f.backup.empty())
                ::unlink(f.backup.c_str());
        }
        m_files.clear();
    }

    PatcherServices& m_services;
    std::vector<File> m_files;
};

void Patch(PatcherServices& services, const std::vector<std::string>& names)
{
    if (services.ShowBox(kConfirm, MB_ICONINFORMATION | MB_OKCANCEL) != IDOK)
        return;
    const std::string own = services.OwnFolder();

    const auto key = services.OpenKey();
    if (!key) {
        services.ShowBox(kNotInstalled, MB_ICONERROR | MB_OK);
        return;
    }
    const std::string install = InstallFolder(*key);
    if (install.empty()) {
        services.ShowBox(kNoInstallPath, MB_ICONERROR | MB_OK);
        return;
    }

    // Every updated file must lie beside the patcher as a file, and every
    // file it replaces must be installed; a patcher started from the
    // installation itself would copy each file onto itself.
    for (const std::string& name : names) {
        struct stat source;
        if (own.empty() || !IsRegularFile(own + name, &source)) {
            services.ShowBox(name + kFileMissing, MB_ICONERROR | MB_OK);
            return;
        }
        struct stat target;
        if (!IsFolder(install) || !IsRegularFile(install + name, &target)) {
            services.ShowBox(kNotInstalled, MB_ICONERROR | MB_OK);
            return;
        }
        if (source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
            services.ShowBox(name + kCopyFailed, MB_ICONERROR | MB_OK);
            return;
        }
    }

    // The game may have been started while the question was open.
    if (services.IsLockHeld(kGameLock)) {
        services.ShowBox(kGameRuns, MB_ICONERROR | MB_OK);
        return;
    }

    Replacement replacement(services);
    for (const std::string& name : names) {
        if (!replacement.Stage(own + name, install, install + name)) {
            services.ShowBox(name + kCopyFailed, MB_ICONERROR | MB_OK);
            return;
        }
    }
    std::string failed;
    if (!replacement.Commit(failed)) {
        services.ShowBox(failed.substr(install.size()) + kCopyFailed, MB_ICONERROR | MB_OK);
        return;
    }
    services.ShowBox(kDone, MB_ICONINFORMATION | MB_OK);
}

} // namespace

int RunPatcher(PatcherServices& services, const std::vector<std::string>& files)
{
    if (services.IsLockHeld(kGameLock)) {
        services.ShowBox(kGameRuns, MB_ICONERROR | MB_OK);
        return 0;
    }
    if (services.IsLockHeld(kMenuLock)) {
        services.ShowBox(kMenuRuns, MB_ICONERROR | MB_OK);
        return 0;
    }
    // One step: no gap between seeing no other patcher and becoming it.
    if (services.AcquireOwnLock(kPatcherLock) != platform::NamedLock::Result::Acquired)
        return 0;

    std::vector<std::string> names;
    for (const std::string& name : files) {
        if (name.empty())
            break;
        names.push_back(name);
    }
    Patch(services, names);

    services.ReleaseOwnLock();
    return 0;
}

} // namespace patcher
