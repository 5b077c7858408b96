// The settings file our tool writes is one the game reads back: the
// default settings, nothing seen, the named globals with their values.
#include "game/runtime/save/SystemDataFile.h"
#include "tools/sysdata/SystemDataWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

TEST(SystemDataWriter, TheGameReadsBackDefaultsAndTheNamedGlobals)
{
    std::vector<std::uint8_t> bytes;
    std::string why;
    // The second name has no g_ prefix and is still taken; the order given here is the order read
    // back.
    ASSERT_TRUE(tools::MakeSystemData({{"g_clear", 1}, {"フラグ", -3}}, bytes, why)) << why;
    EXPECT_EQ(bytes.size(), SystemDataFile::FileSize(2, 0));
    SystemData read;
    ASSERT_TRUE(SystemDataFile::Read(bytes.data(), bytes.size(), read, why)) << why;
    ASSERT_EQ(read.numbers.size(), 2u);
    EXPECT_STREQ(read.numbers[0].name, "g_clear");
    EXPECT_EQ(read.numbers[0].value, 1);
    EXPECT_STREQ(read.numbers[1].name, "フラグ");
    EXPECT_EQ(read.numbers[1].value, -3);
    // The expected settings come from the game's own defaults, so no value is repeated here and
    // the test follows when a default changes.
    SettingsBlock defaults;
    defaults.SetDefaults();
    for (int w = 0; w < SettingsBlock::kWordCount; ++w)
        EXPECT_EQ(read.settings[w], defaults[w]) << w;
    for (int e = 0; e < CgSeenBits::kEntries; ++e)
        ASSERT_EQ(read.cgSeen.IsSet(e), 0) << e;

    // Both refusals come after a good call with the same buffer, so success there must not carry
    // over.
    EXPECT_FALSE(tools::MakeSystemData({{std::string(32, 'a'), 1}}, bytes, why)) << "a name must fit its field";
    EXPECT_FALSE(tools::MakeSystemData({{"", 1}}, bytes, why));
}

TEST(SystemDataWriter, IntoTheInstallationsSettingsFolder)
{
    // mkdtemp writes the final name into this array. The new folder is empty, so the writer has to
    // make sys itself.
    char pattern[] = "/tmp/moriha2-sysdata-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    std::string why;
    ASSERT_TRUE(tools::WriteSystemData(dir.string(), {{"g_clear", 1}}, why)) << why;
    std::ifstream f(dir / "sys" / "option.dat", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.size(), SystemDataFile::FileSize(1, 0));
    // A writer that goes through a temporary file has to rename or remove it; a leftover beside
    // the settings file would fail here.
    EXPECT_FALSE(std::filesystem::exists(dir / "sys" / "option.dat.tmp"));
    std::filesystem::remove_all(dir);
}

} // namespace
