// The patcher over an installation laid out by our installer, as a player
// would have it: the game's program and its archives in the installation
// folder, the registry file naming it.
#include "patcher/Patcher.h"
#include "patcher/PatcherServices.h"
#include "patcher/PatcherTexts.h"
#include "platform/msgbox/MessageBox.h"
#include "tools/install/Installer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces just the folder the updated files are taken from; registry, locks, boxes and copying
// stay those of PatcherServices.
class UpdateFolder : public patcher::PatcherServices {
public:
    explicit UpdateFolder(std::string own) : m_own(std::move(own)) {}
    std::string OwnFolder() override { return m_own; }

private:
    std::string m_own;
};

TEST(InstalledGame, ThePatcherReplacesTheInstalledProgramAndScripts)
{
    char pattern[] = "/tmp/moriha2-patch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    // The installer writes the registry file that the patcher later reads, so the two programs
    // have to agree on its format and on the install path in it.
    tools::InstallOptions install;
    install.sampleDir = MORIHA2_SAMPLE_DIR;
    install.targetDir = (root / "game").string();
    install.registryFile = (root / "MORIHA2.reg").string();
    install.program = MORIHA2_GAME_BINARY;
    std::string error;
    ASSERT_TRUE(tools::InstallSample(install, &error)) << error;
    ASSERT_TRUE(fs::exists(root / "game" / tools::kProgramName));
    // Kept for two uses: the update gets the same bits below, and the patched program is compared
    // with them at the end.
    const auto perms = fs::status(root / "game" / tools::kProgramName).permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none) << "the installed program runs";

    // The update: a newer program and script archive beside the patcher.
    fs::create_directories(root / "update");
    std::ofstream(root / "update" / tools::kProgramName, std::ios::binary) << "updated program";
    // A stream creates its file without execute permission. The patcher carries the bits of the
    // updated file over, so without this line the final comparison would fail.
    fs::permissions(root / "update" / tools::kProgramName, perms);
    std::ofstream(root / "update" / "msg.arc", std::ios::binary) << "updated scripts";

    // Both variables must be set before RunPatcher: one points the registry lookup at the
    // installer's file, the other moves per-user runtime files under the temporary root. They
    // apply to the whole process, hence the unsetting after the run.
    setenv("MORIHA2_REGISTRY", install.registryFile.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    int boxes = 0;
    {
        // Agrees to whatever box comes up and counts it. The enclosing block ends the answerer's
        // life before the checks.
        platform::ScopedMessageBoxAnswerer yes([&](const std::string&, const std::string&, unsigned) {
            ++boxes;
            return platform::IDOK;
        });
        UpdateFolder services((root / "update").string() + "/");
        EXPECT_EQ(patcher::RunPatcher(services, {tools::kProgramName, "msg.arc"}), 0);
    }
    unsetenv("MORIHA2_REGISTRY");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(boxes, 2) << "the question and the done box";
    EXPECT_EQ(ReadAll(root / "game" / tools::kProgramName), "updated program");
    EXPECT_EQ(ReadAll(root / "game" / "msg.arc"), "updated scripts");
    EXPECT_EQ(fs::status(root / "game" / tools::kProgramName).permissions(), perms);
    EXPECT_TRUE(fs::exists(root / "game" / "gra.arc")) << "the rest of the installation stays";
    fs::remove_all(root);
}

} // namespace
