// Lays out an installation of the game from a built sample game: the six
// archives (an empty archive with the right key for each one the sample
// does not have), the folders movie/, save/ and sys/, and the registry file
// whose key names them.
#pragma once

#include "platform/registry/RegistryFile.h"

#include <string>

namespace tools {

struct InstallOptions {
    std::string sampleDir;    // where the build put the sample's archives
    std::string targetDir;    // the installation folder (made when missing)
    std::string registryFile; // the key's file; empty: do not write one
    std::string mediaType = "DVD";
    std::uint32_t installType = 1;
};

// The key of an installation in targetDir (host paths, UTF-8): its folder
// with a trailing separator and the paths of its archives.
platform::RegistryFile InstallationKey(const std::string& targetDir, const std::string& mediaType = "DVD",
                                       std::uint32_t installType = 1);

// false with error set when a step fails; what was laid out stays.
bool InstallSample(const InstallOptions& options, std::string* error = nullptr);

// The command line: moriha2-install --from SAMPLE_DIR --to FOLDER [--registry FILE]
int RunInstallCommand(int argc, char** argv);

} // namespace tools
