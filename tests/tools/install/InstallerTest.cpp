/*
 * Installs the sample game into a temporary folder and reads the result back through the game's
 * own archive class and the registry file reader. The main test installs twice before it looks, so
 * its checks hold for an installation laid over an earlier one. The other test gives a target that
 * cannot be created and expects a refusal with a message.
 */
#include "tools/install/Installer.h"

#include "engine/archive/CArchive.h"
#include "game/runtime/files/ArchiveConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class InstallerTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/moriha2-install-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string m_dir;
};

// Every archive opens with its key (the ones the sample lacks are empty),
// the folders exist and the key names them all.
TEST_F(InstallerTest, LaysOutTheSampleAndWritesItsKey)
{
    tools::InstallOptions options;
    options.sampleDir = MORIHA2_SAMPLE_DIR;
    options.targetDir = m_dir + "/game";
    // The test does not make the cfg folder: the installer has to.
    options.registryFile = m_dir + "/cfg/MORIHA2.reg";
    std::string error;
    ASSERT_TRUE(tools::InstallSample(options, &error)) << error;
    ASSERT_TRUE(tools::InstallSample(options, &error)) << "again over itself: " << error;

    for (const char* folder : {"movie", "save", "sys"})
        EXPECT_TRUE(fs::is_directory(fs::path(options.targetDir) / folder)) << folder;
    // The sample's movies, the plain one and the disguised one.
    for (const char* movie : {"op.mpg", "ed.bmp"}) {
        const fs::path from = fs::path(MORIHA2_SAMPLE_DIR) / "movie" / movie;
        const fs::path to = fs::path(options.targetDir) / "movie" / movie;
        ASSERT_TRUE(fs::exists(to)) << movie;
        // Only the sizes are compared, not the contents.
        EXPECT_EQ(fs::file_size(to), fs::file_size(from)) << movie;
    }
    for (const ArchiveInfo& a : kArchives) {
        CArchive archive;
        archive.SetKey(a.key);
        EXPECT_EQ(archive.Open(options.targetDir + "/" + a.file), 1) << a.file;
        const bool sampleHasIt = fs::exists(fs::path(MORIHA2_SAMPLE_DIR) / a.file);
        // The directory must be empty exactly when the sample folder has no archive of that name;
        // a missing archive still has to open, as an empty one.
        EXPECT_EQ(archive.GetDirectory().empty(), !sampleHasIt) << a.file;
    }
    CArchive system;
    system.SetKey(kSystemArchiveKey);
    ASSERT_EQ(system.Open(options.targetDir + "/system.arc"), 1);
    // Starting from 0, a size above 0 shows that the call filled it in.
    std::uint32_t size = 0;
    EXPECT_EQ(system.GetFileSize("system2.lib", size), 1);
    EXPECT_GT(size, 0u);

    platform::RegistryFile key;
    ASSERT_TRUE(key.Load(options.registryFile));
    EXPECT_TRUE(key.Problems().empty());
    // INSTALL_PATH ends in a slash, so the archive names follow it directly: a target of
    // /tmp/x/game gives /tmp/x/game/msg.arc.
    const std::string folder = fs::absolute(options.targetDir).string() + "/";
    EXPECT_EQ(key.GetString("INSTALL_PATH"), folder);
    EXPECT_EQ(key.GetString("SCRIPT_ARC"), folder + "msg.arc");
    EXPECT_EQ(key.GetString("PICT_ARC"), folder + "gra.arc");
    EXPECT_EQ(key.GetString("SOUND_ARC"), folder + "snd.arc");
    EXPECT_EQ(key.GetString("DATA_ARC"), folder + "dat.arc");
    EXPECT_EQ(key.GetString("LIB_ARC"), folder + "system.arc");
    EXPECT_EQ(key.GetString("MEDIA_TYPE"), std::optional<std::string>("DVD"));
    EXPECT_EQ(key.GetDword("INSTALL_TYPE"), std::optional<std::uint32_t>(1));
}

TEST_F(InstallerTest, AFolderThatCannotBeMadeFails)
{
    tools::InstallOptions options;
    options.sampleDir = MORIHA2_SAMPLE_DIR;
    // On Linux, /proc takes no new folders even from root, so this fails whoever runs the test.
    options.targetDir = "/proc/moriha2-cannot-be";
    std::string error;
    EXPECT_FALSE(tools::InstallSample(options, &error));
    EXPECT_NE(error.find("cannot"), std::string::npos) << error;
}

} // namespace
