// The settings-file editor of the real-window tests: it sets a global in a
// file the game wrote and leaves everything else as it was.
#include "game/runtime/save/SystemDataFile.h"
#include "tools/save/OptionEdit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

NumberVariable Number(int row, const char* name, int value, int minimum, int maximum)
{
    // The zeroed record and the byte left out of the copy keep the name terminated; a longer name
    // is cut.
    NumberVariable v{};
    v.row = row;
    std::strncpy(v.name, name, sizeof v.name - 1);
    v.value = value;
    v.minimum = minimum;
    v.maximum = maximum;
    return v;
}

std::vector<std::uint8_t> File()
{
    SystemData data;
    data.numbers = {Number(0, "trust", 50, 0, 100), Number(1, "g_clear", 0, 0, 1)};
    // The voice mode and the seen entry 5 are markers that an edit of the numbers has to bring
    // through unchanged.
    data.settings[SettingsBlock::kVoiceMode] = 1;
    data.cgSeen.Set(5);
    return SystemDataFile::Write(data);
}

TEST(OptionEdit, SetsTheNamedGlobalsAndKeepsTheRest)
{
    struct Case {
        std::vector<std::pair<std::string, int>> values;
        bool ok;
        int clear, trust;
    };
    // G_CLEAR shows that letter case does not matter in a name. The value 9 becomes 1, the maximum
    // that File gives g_clear, and this still counts as success.
    const Case cases[] = {
        {{{"g_clear", 1}}, true, 1, 50},
        {{{"G_CLEAR", 1}, {"trust", 70}}, true, 1, 70},
        {{{"g_clear", 9}}, true, 1, 50}, // held to its range
        {{{"g_none", 1}}, false, 0, 50},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = File();
        std::string why;
        EXPECT_EQ(tools::SetOptionNumbers(bytes, c.values, why), c.ok) << why;
        SystemData back;
        // This also runs after the refused edit, which has to leave readable bytes with the old
        // values.
        ASSERT_TRUE(SystemDataFile::Read(bytes.data(), bytes.size(), back, why)) << why;
        EXPECT_EQ(back.numbers[1].value, c.clear);
        EXPECT_EQ(back.numbers[0].value, c.trust);
        EXPECT_EQ(back.settings[SettingsBlock::kVoiceMode], 1);
        EXPECT_TRUE(back.cgSeen.IsSet(5));
        EXPECT_EQ(bytes.size(), File().size());
    }
}

TEST(OptionEdit, ADamagedFileIsRefused)
{
    // The global asked for below exists in this file, so the lost last byte is the one reason to
    // refuse.
    std::vector<std::uint8_t> bytes = File();
    bytes.pop_back();
    std::string why;
    EXPECT_FALSE(tools::SetOptionNumbers(bytes, {{"g_clear", 1}}, why));
    EXPECT_FALSE(why.empty());
}

} // namespace
