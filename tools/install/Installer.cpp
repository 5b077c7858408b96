/*
 * Sets up a playable folder from a sample folder and can record it in a registry file.
 * RunInstallCommand turns the command line into options, InstallSample does the copying, and
 * InstallationKey works out the registry values. The steps run in a fixed order and stop at the
 * first error with a message; files already copied then stay, and running it again overwrites
 * them.
 */
#include "tools/install/Installer.h"

#include "game/runtime/files/ArchiveConfig.h"
#include "platform/text/ShiftJis.h"
#include "tools/archive/ArcWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tools {

namespace fs = std::filesystem;

namespace {

// Always returns false, so a failing step can set its message and leave in one statement.
bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

std::string WithSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace

// Only computes the key; saving is left to the caller. An archive's path is joined as plain text,
// so folder must end in a slash.
platform::RegistryFile InstallationKey(const std::string& targetDir, const std::string& mediaType,
                                       std::uint32_t installType)
{
    platform::RegistryFile key;
    // Made absolute so the stored path does not depend on the directory the installer ran in:
    // "x/../game" run from /home becomes "/home/game/". The tidying works on the text alone and
    // does not follow links.
    const std::string folder = WithSlash(fs::absolute(targetDir).lexically_normal().string());
    // The key holds the game's own text: CP932 (the file says it in UTF-8).
    auto cp932 = [](const std::string& utf8) { return sjis::FromUtf8(utf8).value_or(utf8); };
    key.SetString("INSTALL_PATH", cp932(folder));
    // Archives without a registry value name are left out of the key, though InstallSample still
    // installs them.
    for (const ArchiveInfo& archive : kArchives)
        if (archive.registryValue)
            key.SetString(archive.registryValue, cp932(folder + archive.file));
    key.SetString("MEDIA_TYPE", cp932(mediaType));
    key.SetDword("INSTALL_TYPE", installType);
    return key;
}

// The registry file comes last, so it is written only when every file it points to is in place.
bool InstallSample(const InstallOptions& options, std::string* error)
{
    std::error_code ec;
    const fs::path target(options.targetDir);
    // The empty name stands for the target folder itself. Folders that exist already are no error,
    // so installing over an older copy works.
    for (const char* sub : {"", "movie", "save", "sys"}) {
        fs::create_directories(target / sub, ec);
        if (ec)
            return Fail(error, "cannot make " + (target / sub).string() + ": " + ec.message());
    }
    for (const ArchiveInfo& archive : kArchives) {
        const fs::path from = fs::path(options.sampleDir) / archive.file;
        const fs::path to = target / archive.file;
        if (fs::exists(from)) {
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
            if (ec)
                return Fail(error, "cannot copy " + from.string() + ": " + ec.message());
            continue;
        }
        // The game opens every archive; one it lacks would be reported at
        // every start.
        std::string why;
        // With no entries the result is just the 8-byte header: count 0, then packed flag 1. The
        // key changes nothing here, since there is no index to scramble.
        const auto bytes = BuildArchive({}, ArcOptions(true, archive.key), &why);
        if (!bytes || !WriteFileBytes(to.string(), *bytes, &why))
            return Fail(error, "cannot write " + to.string() + ": " + why);
    }
    // The movies lie on disk beside the archives, as the game reads them.
    const fs::path movies = fs::path(options.sampleDir) / "movie";
    // A sample without a movie folder simply skips this step; folders inside it are not copied.
    if (fs::is_directory(movies, ec)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(movies, ec)) {
            if (!entry.is_regular_file(ec))
                continue;
            const fs::path to = target / "movie" / entry.path().filename();
            fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing, ec);
            if (ec)
                return Fail(error, "cannot copy " + entry.path().string() + ": " + ec.message());
        }
    }
    if (!options.program.empty()) {
        const fs::path to = target / kProgramName;
        fs::copy_file(options.program, to, fs::copy_options::overwrite_existing, ec);
        // Run only after a good copy, so the copy's error is not overwritten. The copy takes over
        // the source's permissions, without which it might not be runnable.
        if (!ec)
            fs::permissions(to, fs::status(options.program).permissions(), ec);
        if (ec)
            return Fail(error, "cannot copy the program " + options.program + ": " + ec.message());
    }
    if (!options.registryFile.empty()) {
        const platform::RegistryFile key = InstallationKey(options.targetDir, options.mediaType, options.installType);
        if (!key.Save(options.registryFile))
            return Fail(error, "cannot write the registry file " + options.registryFile);
    }
    return true;
}

// Returns 0 when installed, 1 when a step failed and 2 for a wrong command line.
int RunInstallCommand(int argc, char** argv)
{
    InstallOptions options;
    for (int i = 1; i < argc; ++i) {
        // An option that comes last has no value and falls to the final branch, like an unknown
        // word. That branch empties sampleDir and ends the loop, which leads to the usage text
        // below.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--from") == 0 && hasValue)
            options.sampleDir = argv[++i];
        else if (std::strcmp(argv[i], "--to") == 0 && hasValue)
            options.targetDir = argv[++i];
        else if (std::strcmp(argv[i], "--registry") == 0 && hasValue)
            options.registryFile = argv[++i];
        else if (std::strcmp(argv[i], "--program") == 0 && hasValue)
            options.program = argv[++i];
        else
            options.sampleDir.clear(), i = argc;
    }
    if (options.sampleDir.empty() || options.targetDir.empty()) {
        std::fprintf(stderr, "usage: moriha2-install --from SAMPLE_DIR --to FOLDER [--registry FILE] [--program FILE]\n");
        return 2;
    }
    std::string error;
    if (!InstallSample(options, &error)) {
        std::fprintf(stderr, "moriha2-install: %s\n", error.c_str());
        return 1;
    }
    // Without a registry file the last two strings are empty and the line ends after the folder.
    std::printf("installed in %s%s%s\n", options.targetDir.c_str(),
                options.registryFile.empty() ? "" : ", key in ", options.registryFile.c_str());
    return 0;
}

} // namespace tools
