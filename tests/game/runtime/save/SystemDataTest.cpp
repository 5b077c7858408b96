// The settings file: its bytes, the globals it brings back, the CG-seen
// bits and the settings words, and damaged files that change nothing.
#include "game/runtime/data/CEventCgList.h"
#include "game/runtime/save/SystemDataFile.h"
#include "tests/game/runtime/interpreter/PlayFixture.h"
#include "tests/game/runtime/save/SaveTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using play_test::Play;
using save_test::Folder;

// Writes the settings file through a real game object, inspects or patches its bytes, and reads it
// back. The layout checked here is two counts (numbers N, strings S), N records of 48 bytes, S
// records of 292 bytes, then a 218-byte tail of 23 settings words and 126 bytes of CG-seen bits.
// At and Put access little-endian words in such a buffer and throw when the offset is out of
// range. Reading is all or nothing: a file whose size or contents don't fit its counts must leave
// variables and settings untouched.
std::int32_t At(const std::vector<std::uint8_t>& b, std::size_t off)
{
    // The top byte is made unsigned before the shift, since a value of 0x80 or more would not fit
    // a signed int when moved up 24 bits.
    return static_cast<std::int32_t>(b.at(off) | b.at(off + 1) << 8 | b.at(off + 2) << 16 |
                                     static_cast<std::uint32_t>(b.at(off + 3)) << 24);
}

void Put(std::vector<std::uint8_t>& b, std::size_t off, std::int32_t v)
{
    // Lowest byte first: 999 is 0x3E7 and is stored as E7 03 00 00.
    for (int i = 0; i < 4; ++i)
        b.at(off + i) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// The folder is declared before the game, so it outlives the game that was given its path.
struct SystemPlay {
    Folder folder;
    Play play;
    explicit SystemPlay(std::string variables = play_test::kVariables)
        : play({{"main.txt", "A<KW>\r\n"}}, std::move(variables))
    {
        play.game->SetInstallPath(folder.Install());
    }
    CGameMain& Game() { return *play.game; }
};

TEST(SystemData, AFreshRunWritesTheDefaults)
{
    // A table with only its header line has no variables, so both counts are 0 and the file is 8 +
    // 218 = 226 bytes.
    SystemPlay p("type,name,value,min,max\r\n");
    p.Game().SetDefaultSettings();
    ASSERT_EQ(p.Game().WriteSystemData("option.dat"), 1);
    const std::vector<std::uint8_t> b = p.folder.Read("sys/option.dat");
    ASSERT_EQ(b.size(), 226u);
    EXPECT_EQ(At(b, 0), 0);
    EXPECT_EQ(At(b, 4), 0);
    const std::int32_t defaults[23] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 8, 8, 10, 9, 10, 10, 0, 0, 1, 1};
    // The 23 words fill bytes 8 to 99; the CG-seen bits take the remaining 126.
    for (int w = 0; w < 23; ++w)
        EXPECT_EQ(At(b, 8 + 4 * w), defaults[w]) << "word " << w;
    for (std::size_t i = 100; i < 226; ++i)
        EXPECT_EQ(b[i], 0) << i;
}

TEST(SystemData, TheFileHoldsEveryRecordAndItsSizeFollowsTheCounts)
{
    SystemPlay p;
    ASSERT_EQ(p.Game().WriteSystemData("option.dat"), 1);
    const std::vector<std::uint8_t> b = p.folder.Read("sys/option.dat");
    EXPECT_EQ(b.size(), 8u + 48 * 6 + 292 * 3 + 218);
    EXPECT_EQ(At(b, 0), 6);
    EXPECT_EQ(At(b, 4), 3);
    // The sixth number record starts at 8 + 5 * 48 = 248, and its name lies 4 bytes in, at 252.
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 8 + 5 * 48 + 4), "g_auto_id");
}

TEST(SystemData, OnlyGlobalsComeBackByNameAndClamped)
{
    const char variables[] =
        "type,name,value,min,max\r\n"
        "NUM,G_a,0,0,100\r\n"
        "NUM,g_b,0,0,10\r\n"
        "NUM,c,3,0,100\r\n"
        "NUM,G_new,4,0,100\r\n"
        "STR,G_s,old\r\n";
    SystemPlay writer(variables);
    writer.play.vars.SetValue("G_a", 5);
    // Changed in the writer only, so that the reader's value of 3 proves the file's record for c
    // was ignored.
    writer.play.vars.SetValue("c", 7);
    ASSERT_EQ(writer.Game().WriteSystemData("option.dat"), 1);
    std::vector<std::uint8_t> b = writer.folder.Read("sys/option.dat");
    // Values the table's ranges no longer allow, and a name it no longer has.
    Put(b, 8 + 48 + 36, 999);
    // Renames the fourth number record, G_new, in the file; the ten bytes include the terminator.
    // The reader must then skip the unknown name without adding a variable, and leave its own
    // G_new at 4.
    std::memcpy(b.data() + 8 + 3 * 48 + 4, "G_missing", 10);
    // The string records follow the four number records, so G_s starts at 8 + 192 = 200 and its
    // value at 236.
    std::memcpy(b.data() + 8 + 4 * 48 + 36, "new", 4);

    SystemPlay reader(variables);
    reader.folder.Write("sys/option.dat", b);
    reader.play.vars.SetValue("c", 3);
    ASSERT_EQ(reader.Game().ReadSystemData("option.dat"), 1);
    EXPECT_EQ(reader.play.Value("G_a"), 5);
    EXPECT_EQ(reader.play.Value("g_b"), 10) << "clamped to today's range";
    EXPECT_EQ(reader.play.Value("c"), 3) << "a play variable is not taken from the settings file";
    EXPECT_EQ(reader.play.Value("G_new"), 4) << "a variable the file lacks keeps its list value";
    EXPECT_EQ(reader.play.String("G_s"), "new");
    EXPECT_EQ(reader.play.vars.NumberCount(), 4);
}

TEST(SystemData, CgSeenBitsInTheirOrder)
{
    SystemPlay p;
    CEventCgList list;
    const char csv[] = "h1\r\nh2\r\nh3\r\nev00\r\nev01\r\n";
    list.LoadFromBuffer(csv, sizeof csv - 1);
    p.Game().SetEventCgList(&list);
    // Entry n is bit n % 8 of byte n / 8, lowest bit first: 0 and 7 give 0x81 in byte 0, 8 gives
    // 0x01 in byte 1, and 999 gives 0x80 in byte 124.
    for (int entry : {0, 7, 8, 999})
        p.Game().GetCgSeen().Set(entry);
    ASSERT_EQ(p.Game().WriteSystemData("option.dat"), 1);
    const std::vector<std::uint8_t> b = p.folder.Read("sys/option.dat");
    const std::size_t bits = b.size() - 126;
    EXPECT_EQ(b[bits + 0], 0x81);
    EXPECT_EQ(b[bits + 1], 0x01);
    EXPECT_EQ(b[bits + 124], 0x80);
    EXPECT_EQ(b[bits + 125], 0x00);

    // Cleared first, so that a bit found set afterwards can only have come from the file.
    p.Game().GetCgSeen().Clear();
    ASSERT_EQ(p.Game().ReadSystemData("option.dat"), 1);
    EXPECT_EQ(p.Game().GetCgSeen().IsSet(999), 1);
    ASSERT_GE(list.GetCount(), 2);
    EXPECT_EQ(p.Game().IsCgSeen(list.GetName(0)), 1);
    EXPECT_EQ(p.Game().IsCgSeen(list.GetName(1)), 0);
    p.Game().MarkCgSeen(list.GetName(1));
    EXPECT_EQ(p.Game().IsCgSeen(list.GetName(1)), 1);
    EXPECT_EQ(p.Game().IsCgSeen("not-listed.bmp"), 0);
}

TEST(SystemData, SettingsWordsAreHeldToTheirRanges)
{
    SystemPlay p;
    SettingsBlock& s = p.Game().GetSettings();
    s.SetDefaults();
    // Out-of-range values on both sides; after the round trip each must sit at the nearer limit,
    // for example 13 becomes 10 and -3 becomes 0. The last save slot is the exception, as 17 comes
    // back unchanged.
    s[SettingsBlock::kTextRate] = 13;
    s[SettingsBlock::kAutoDelay] = 40;
    s[SettingsBlock::kMasterVolume] = -3;
    s[SettingsBlock::kRightClick] = 5;
    s[SettingsBlock::kVoiceMode] = -1;
    s[SettingsBlock::kLastSaveSlot] = 17;
    ASSERT_EQ(p.Game().WriteSystemData("option.dat"), 1);
    // Resets the words in memory, so that the results below come from the file.
    s.SetDefaults();
    ASSERT_EQ(p.Game().ReadSystemData("option.dat"), 1);
    EXPECT_EQ(s[SettingsBlock::kTextRate], 10);
    EXPECT_EQ(s[SettingsBlock::kAutoDelay], 10);
    EXPECT_EQ(s[SettingsBlock::kMasterVolume], 0);
    EXPECT_EQ(s[SettingsBlock::kRightClick], 2);
    EXPECT_EQ(s[SettingsBlock::kVoiceMode], 0);
    EXPECT_EQ(s[SettingsBlock::kLastSaveSlot], 17);
    p.Game().SetLastSaveSlot(2, 3);
    EXPECT_EQ(s[SettingsBlock::kLastSavePage], 2);
    EXPECT_EQ(s[SettingsBlock::kLastSaveSlot], 3);
}

TEST(SystemData, ADamagedFileKeepsTheDefaults)
{
    SystemPlay p;
    // The good file holds 9 and 2, while the loop resets to -1 and the default 8, so even a partly
    // applied file would be noticed.
    p.play.vars.SetValue("g_auto_id", 9);
    p.Game().GetSettings()[SettingsBlock::kTextRate] = 2;
    ASSERT_EQ(p.Game().WriteSystemData("option.dat"), 1);
    const std::vector<std::uint8_t> good = p.folder.Read("sys/option.dat");
    // Offset of the settings words: everything after the records is 218 bytes. Cutting 40 bytes
    // further on leaves ten whole words.
    const std::size_t settings = good.size() - 218;
    const struct {
        const char* name;
        std::size_t size;
        std::size_t patchAt;
        std::int32_t value;
    } cases[] = {
        {"empty", 0, 0, 0},
        {"counts only", 8, 0, 0},
        {"cut in the records", 100, 0, 0},
        {"cut in the settings", settings + 40, 0, 0},
        {"cut in the CG bits", good.size() - 1, 0, 0},
        {"one byte long", good.size() + 1, 0, 0},
        {"N = -1", good.size(), 0, -1},
        {"N = 1e9", good.size(), 0, 1000000000},
        {"S = 0x7FFFFFFF", good.size(), 4, 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> b = good;
        // Shortens the copy, or adds one zero byte for the case that is too long.
        b.resize(c.size);
        // A value of 0 marks a case that changes only the size. The others put an impossible count
        // at offset 0 (N) or 4 (S); 1e9 records of 48 bytes would overflow a 32-bit size.
        if (c.value)
            Put(b, c.patchAt, c.value);
        p.folder.Write("sys/option.dat", b);
        p.Game().SetDefaultSettings();
        p.play.vars.SetValue("g_auto_id", -1);
        EXPECT_EQ(p.Game().ReadSystemData("option.dat"), 0) << c.name;
        EXPECT_EQ(p.Game().GetSettings()[SettingsBlock::kTextRate], 8) << c.name;
        EXPECT_EQ(p.play.Value("g_auto_id"), -1) << c.name;
    }
    // An unterminated name.
    std::vector<std::uint8_t> b = good;
    // Fills all 32 name bytes of the first record, leaving no terminator before the value that
    // follows at offset 36 of the record.
    std::memset(b.data() + 8 + 4, 'x', 32);
    p.folder.Write("sys/option.dat", b);
    EXPECT_EQ(p.Game().ReadSystemData("option.dat"), 0);
    // No file at all: defaults.
    EXPECT_EQ(p.Game().ReadSystemData("none.dat"), 0);
}

TEST(SystemData, ATableThatNeverLoadedDoesNotWipeTheFile)
{
    SystemPlay p;
    ASSERT_EQ(p.Game().WriteSystemData("option.dat"), 1);
    const std::vector<std::uint8_t> before = p.folder.Read("sys/option.dat");
    // With the flag at 0 the write must refuse and leave the earlier file byte for byte as it was;
    // otherwise the globals stored there could be lost.
    p.Game().GetSaveState().variablesLoaded = 0;
    EXPECT_EQ(p.Game().WriteSystemData("option.dat"), 0);
    EXPECT_EQ(p.folder.Read("sys/option.dat"), before);
}

} // namespace
