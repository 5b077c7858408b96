// Saves and loads of a play through real files: round trips, refusals that
// leave the play as it was, failed writes that keep the old file, and the
// globals that a load takes from memory.
#include "game/runtime/save/SaveFileFormat.h"
#include "tests/game/runtime/interpreter/PlayFixture.h"
#include "tests/game/runtime/save/SaveTestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

using play_test::Play;
using save_test::Folder;

// Four one-letter pages, each ended by a wait, so a test can move forward several times and see
// both the text and the read position change.
const char kScript[] = "A<KW>B<KW>C<KW>D<KW>\r\n";

// Each instance has its own folder and play. The folder is declared first, so it is built before
// the play and destroyed after it.
struct SavePlay {
    Folder folder;
    Play play{{"main.txt", kScript}, {"sub.txt", "S<KW>\r\n"}};

    SavePlay()
    {
        play.game->SetInstallPath(folder.Install());
        // A fixed clock makes two saves of the same state equal byte for byte, so a difference
        // between files comes from the play and not from the time.
        play.game->GetSaveState().localTime = [] { return SaveTime{1, 2, 3, 4, 5, 106, 6, 7, 0}; };
        play.game->GetSettings()[SettingsBlock::kTextRate] = 10;
    }
    CGameMain& Game() { return *play.game; }
    // The next page: the first decide shows the page whole, the second
    // ends its wait.
    void NextPage()
    {
        Game().Decide(0);
        play.Frame();
        Game().Decide(0);
        // These frames carry the script on to the next page; callers rely on the read position
        // having moved when this returns.
        play.Frame(2);
    }
};

TEST(GameMainSave, APageWaitSaveLoadsBackAtTheSamePage)
{
    SavePlay p;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame(2);
    p.NextPage();
    ASSERT_EQ(p.Game().GetPageWait(), 1);
    p.play.vars.SetValue("a", 5);
    p.play.vars.SetString("s", "saved");
    p.play.vars.SetValue("g_auto_id", 3);
    const std::string chars = p.play.Chars();
    const std::int32_t pos = p.Game().GetReadPosition();
    ASSERT_EQ(p.Game().SaveGame("save1.sav"), 1);
    // There are no pictures in this play, so the size depends on the variables alone. Adding a
    // variable to the play fixture changes these counts.
    EXPECT_EQ(p.folder.Read("save/save1.sav").size(), save_layout::FileSize(0, 0, 6, 3));

    // Page, variables and global all move away from the saved values, so each check after the load
    // can tell a restored value from an untouched one.
    p.NextPage();
    p.play.vars.SetValue("a", 9);
    p.play.vars.SetString("s", "later");
    p.play.vars.SetValue("g_auto_id", 8);
    ASSERT_NE(p.Game().GetReadPosition(), pos);

    ASSERT_EQ(p.Game().LoadGame("save1.sav"), 1);
    EXPECT_EQ(p.Game().GetReadPosition(), pos);
    EXPECT_EQ(p.play.Chars(), chars);
    EXPECT_EQ(p.Game().GetPageWait(), 1);
    EXPECT_EQ(p.play.Value("a"), 5);
    EXPECT_EQ(p.play.String("s"), "saved");
    EXPECT_EQ(p.play.Value("g_auto_id"), 8) << "a global keeps its value of today";
    EXPECT_EQ(p.Game().GetBacklogCount(), 0);
    EXPECT_TRUE(p.Game().IsLinked());
    // The settings file was written at the start of the load.
    EXPECT_TRUE(p.folder.Exists("sys/option.dat"));
    // And the play goes on from there.
    p.NextPage();
    // Moving on once more shows that the restored wait can be ended and the script still runs,
    // beyond the restored values merely looking right.
    EXPECT_NE(p.Game().GetReadPosition(), pos);
}

TEST(GameMainSave, AnOpenChoiceLoadsOpenWithoutPageWait)
{
    SavePlay p;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame(2);
    // The script has no choice in it, so the flag is set directly. It is cleared again after the
    // save, and the open state seen later must then come from the file.
    p.Game().GetChoiceState().menu.open = 1;
    ASSERT_EQ(p.Game().SaveGame("c.sav"), 1);
    p.Game().GetChoiceState().menu.open = 0;
    ASSERT_EQ(p.Game().LoadGame("c.sav"), 1);
    EXPECT_EQ(p.Game().IsChoiceOpen(), 1);
    EXPECT_EQ(p.Game().GetPageWait(), 0);

    // The menu is closed first so that m.sav holds the mask choice alone.
    p.Game().GetChoiceState().menu.open = 0;
    p.Game().GetChoiceState().mask.open = 1;
    ASSERT_EQ(p.Game().SaveGame("m.sav"), 1);
    p.Game().GetChoiceState().mask.open = 0;
    ASSERT_EQ(p.Game().LoadGame("m.sav"), 1);
    EXPECT_EQ(p.Game().IsMaskChoiceOpen(), 1);
    EXPECT_EQ(p.Game().GetPageWait(), 0);
}

TEST(GameMainSave, SectionsOfPicturesSoundAndWeatherComeBack)
{
    SavePlay p;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame(2);
    // The two draw positions are 1 and 0 because the positions of the saved images must form an
    // order without repeats; leaving both at 0 would make the file unreadable.
    std::vector<SavedImageObject> images(2);
    std::strcpy(images[0].pictureName, "bg.bmp");
    images[0].inUse = 1;
    images[0].drawPosition = 1;
    images[1].x = 33;
    std::vector<SavedZoomView> zooms(1);
    zooms[0].dest[2] = 200;
    // The apply functions that a load uses also serve here to put the state into the play without
    // a script that shows pictures or plays sounds.
    p.Game().ApplySavedImages(images, zooms);
    std::array<SoundRecord, 10> sounds{};
    std::strcpy(sounds[0].fileName, "bgm.ogg");
    sounds[0].loop = 1;
    p.Game().ApplySavedSounds(sounds);
    WeatherSettings weather{};
    weather.snow.on = 1;
    weather.snow.amount = 40;
    p.Game().ApplySavedWeather(weather);
    ASSERT_EQ(p.Game().SaveGame("x.sav"), 1);

    // A new play starts without them.
    ASSERT_TRUE(p.play.Start());
    std::vector<SavedImageObject> noImages;
    std::vector<SavedZoomView> noZooms;
    // Confirms that the restart dropped the images, so those found after the load come from the
    // file.
    p.Game().FillSavedImages(noImages, noZooms);
    EXPECT_TRUE(noImages.empty());

    ASSERT_EQ(p.Game().LoadGame("x.sav"), 1);
    std::vector<SavedImageObject> backImages;
    std::vector<SavedZoomView> backZooms;
    p.Game().FillSavedImages(backImages, backZooms);
    ASSERT_EQ(backImages.size(), 2u);
    EXPECT_STREQ(backImages[0].pictureName, "bg.bmp");
    EXPECT_EQ(backImages[1].x, 33);
    ASSERT_EQ(backZooms.size(), 1u);
    EXPECT_EQ(backZooms[0].dest[2], 200);
    std::array<SoundRecord, 10> backSounds{};
    p.Game().FillSavedSounds(backSounds);
    EXPECT_STREQ(backSounds[0].fileName, "bgm.ogg");
    WeatherSettings backWeather{};
    p.Game().FillSavedWeather(backWeather);
    EXPECT_EQ(backWeather.snow.amount, 40);
}

TEST(GameMainSave, OutsidePlayModeNothingIsSavedOrLoaded)
{
    SavePlay p;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame(2);
    // This save gives the loads below an existing file, so their 0 is due to the mode and not to a
    // missing save.
    ASSERT_EQ(p.Game().SaveGame("a.sav"), 1);
    for (int mode : {1, 2, 3}) {
        p.Game().SetGameMode(mode);
        EXPECT_EQ(p.Game().SaveGame("b.sav"), 0);
        EXPECT_FALSE(p.folder.Exists("save/b.sav"));
        EXPECT_EQ(p.Game().LoadGame("a.sav"), 0);
        EXPECT_EQ(p.Game().QuickLoad(), 0);
    }
    p.Game().SetGameMode(0);
    // Back in mode 0 saving is allowed again, so here the name is the reason for the refusal: it
    // would lead out of the save folder.
    EXPECT_EQ(p.Game().SaveGame("../escape.sav"), 0);

    // This second play is never started.
    SavePlay idle;
    EXPECT_EQ(idle.Game().SaveGame("idle.sav"), 0) << "no script, nothing a load could resume";
    EXPECT_FALSE(idle.folder.Exists("save/idle.sav"));
}

TEST(GameMainSave, ExistsDeleteAndQuickLoad)
{
    SavePlay p;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame(2);
    EXPECT_EQ(p.Game().SaveFileExists("saveq.sav"), 0);
    EXPECT_EQ(p.Game().QuickLoad(), 0);
    // The position is taken before the save. NextPage then moves away from it, so the quick load
    // must bring it back from saveq.sav.
    const std::int32_t pos = p.Game().GetReadPosition();
    ASSERT_EQ(p.Game().SaveGame("saveq.sav"), 1);
    EXPECT_EQ(p.Game().SaveFileExists("saveq.sav"), 1);
    p.NextPage();
    EXPECT_EQ(p.Game().QuickLoad(), 1);
    EXPECT_EQ(p.Game().GetReadPosition(), pos);
    p.Game().DeleteSaveFile("saveq.sav");
    EXPECT_EQ(p.Game().SaveFileExists("saveq.sav"), 0);

    // The quick-save request asks first, and saves on YES.
    std::vector<int> asked;
    // The play reaches the dialog and the save through these links. The answer is 1 at once, and
    // the save link leads back to the same game object.
    p.Game().GetLinks().openDialog = [&](int kind) { asked.push_back(kind); };
    p.Game().GetLinks().dialogAnswer = [] { return 1; };
    p.Game().GetLinks().saveGame = [&](std::string_view file) { return p.Game().SaveGame(file); };
    p.Game().RequestQuickSave();
    // The question is asked within the request itself, but the save is looked for only after the
    // next frame, in which the answer is taken.
    EXPECT_EQ(asked, std::vector<int>{3});
    p.play.Frame();
    EXPECT_EQ(p.Game().SaveFileExists("saveq.sav"), 1);
}

// What the play looks like from outside, to see that a refused load left
// it alone.
struct Picture {
    std::int32_t pos;
    std::string chars;
    int pageWait;
    int a;
    // The defaulted comparison covers each member, so a field added here joins the check without
    // further code.
    bool operator==(const Picture&) const = default;
};

TEST(GameMainSave, ADamagedSaveIsRefusedWithThePlayUnchanged)
{
    SavePlay p;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame(2);
    p.NextPage();
    ASSERT_EQ(p.Game().SaveGame("good.sav"), 1);
    const std::vector<std::uint8_t> good = p.folder.Read("save/good.sav");
    // The play moves past the saved page and changes a variable, so even a partly applied load
    // would show up in the picture.
    p.NextPage();
    p.play.vars.SetValue("a", 42);
    const auto picture = [&] {
        return Picture{p.Game().GetReadPosition(), p.play.Chars(), p.Game().GetPageWait(), p.play.Value("a")};
    };
    const Picture before = picture();

    // Overwrites four bytes with the value, low byte first: 3 becomes 03 00 00 00 and -1 becomes
    // FF FF FF FF. It works on a copy, so good stays intact for the next case.
    auto patched = [&](std::size_t off, std::int32_t v) {
        std::vector<std::uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[off + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
        return b;
    };
    std::vector<std::uint8_t> unknownScript = good;
    // 11 bytes are the ten characters of the name and its terminator, without which the rest of
    // the old name could follow.
    std::memcpy(unknownScript.data() + save_layout::kScriptName, "nosuch.txt", 11);
    std::vector<std::uint8_t> shortFile(good.begin(), good.end() - 1);
    // The first four cases break the file itself. The last two hold well-formed values that are
    // wrong only for this play: its scripts are far shorter than 100000 bytes, and none is called
    // nosuch.txt.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte short", shortFile},
        {"window index 3", patched(save_layout::kCurrentWindow, 3)},
        {"image count -1", patched(save_layout::kImageCount, -1)},
        {"read position past the script", patched(save_layout::kReadPosition, 100000)},
        {"a script that is not there", unknownScript},
    };
    for (const auto& c : cases) {
        p.folder.Write("save/bad.sav", c.bytes);
        EXPECT_EQ(p.Game().LoadGame("bad.sav"), 0) << c.name;
        EXPECT_EQ(picture(), before) << c.name;
        EXPECT_TRUE(p.Game().IsLinked()) << c.name;
    }
    EXPECT_EQ(p.Game().LoadGame("missing.sav"), 0);
    // A load that goes through writes the settings file at its start, so the absence of the file
    // shows that the checks come before that write.
    EXPECT_FALSE(p.folder.Exists("sys/option.dat")) << "a refused load touches nothing, not even the settings file";
    // After all the refusals the intact save must still load, which also shows that the cases
    // failed because of their damage.
    EXPECT_EQ(p.Game().LoadGame("good.sav"), 1);
}

// Makes one step of the atomic write fail.
platform::FileWriteSteps FailAt(const std::string& step)
{
    // Steps left unset do their normal work, so each name breaks one step alone. An unknown name
    // breaks nothing, and the write would succeed.
    platform::FileWriteSteps s;
    if (step == "open")
        s.open = [](const char*, int, int) {
            errno = EACCES;
            return -1;
        };
    if (step == "write")
        s.write = [](int, const void*, std::size_t) -> long {
            errno = EIO;
            return -1;
        };
    // Takes 10000 bytes and then reports a full disk. The count sits behind a shared pointer so
    // that copies of the function go on from the same total; each FailAt call starts a new one.
    if (step == "full disk")
        s.write = [written = std::make_shared<std::size_t>(0)](int fd, const void* b, std::size_t n) -> long {
            if (*written >= 10000) {
                errno = ENOSPC;
                return -1;
            }
            // Gives a short write at the limit: with 8192 bytes stored, a request for 4096 takes
            // only 1808, and the next call fails.
            const std::size_t take = std::min<std::size_t>(n, 10000 - *written);
            const long done = ::write(fd, b, take);
            *written += static_cast<std::size_t>(done > 0 ? done : 0);
            return done;
        };
    if (step == "fsync")
        s.fsync = [](int) {
            errno = EIO;
            return -1;
        };
    // The descriptor is really closed before the failure is reported; otherwise each run of this
    // case would leak one.
    if (step == "close")
        s.close = [](int fd) {
            ::close(fd);
            errno = EIO;
            return -1;
        };
    // By this step the new content has been written completely under another name, so this case
    // also tests that the leftover file is removed.
    if (step == "rename")
        s.rename = [](const char*, const char*) {
            errno = EXDEV;
            return -1;
        };
    return s;
}

TEST(GameMainSave, AFailedWriteKeepsTheOldFileAndAnswersZero)
{
    SavePlay p;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame(2);
    ASSERT_EQ(p.Game().SaveGame("slot.sav"), 1);
    ASSERT_EQ(p.Game().WriteSystemData("option.dat"), 1);
    const std::vector<std::uint8_t> oldSave = p.folder.Read("save/slot.sav");
    const std::vector<std::uint8_t> oldOption = p.folder.Read("sys/option.dat");
    // The play and a setting change, so a write that got through would produce different bytes
    // from the old files.
    p.NextPage();
    p.play.vars.SetValue("a", 77);
    p.Game().GetSettings()[SettingsBlock::kAutoDelay] = 2;
    for (const char* step : {"open", "write", "full disk", "fsync", "close", "rename"}) {
        p.Game().GetSaveState().writeSteps = FailAt(step);
        // The save comes before the settings file on purpose: it is larger than 10000 bytes and
        // uses up the "full disk" count, so the settings write then fails whatever its size.
        EXPECT_EQ(p.Game().SaveGame("slot.sav"), 0) << step;
        EXPECT_EQ(p.folder.Read("save/slot.sav"), oldSave) << step;
        // Exactly one name in the folder means that no temporary file is left behind.
        EXPECT_EQ(p.folder.List("save"), std::vector<std::string>{"slot.sav"}) << step;
        EXPECT_EQ(p.Game().WriteSystemData("option.dat"), 0) << step;
        EXPECT_EQ(p.folder.Read("sys/option.dat"), oldOption) << step;
        EXPECT_EQ(p.folder.List("sys"), std::vector<std::string>{"option.dat"}) << step;
    }
    p.Game().GetSaveState().writeSteps = {};
    EXPECT_EQ(p.Game().SaveGame("slot.sav"), 1);
    // The bytes differ once writing works, which proves that the comparisons in the loop could
    // have failed.
    EXPECT_NE(p.folder.Read("save/slot.sav"), oldSave);
}

TEST(GameMainSave, ALoadTakesGlobalsSettingsAndCgBitsFromMemory)
{
    SavePlay p;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame(2);
    ASSERT_EQ(p.Game().SaveGame("slot.sav"), 1);
    // An older settings file on disk ...
    p.play.vars.SetValue("g_auto_id", 1);
    ASSERT_EQ(p.Game().WriteSystemData("option.dat"), 1);
    // ... and newer values in memory, which the load cannot write out.
    p.play.vars.SetValue("g_auto_id", 7);
    p.Game().GetSettings()[SettingsBlock::kTextRate] = 3;
    p.Game().GetSettings()[SettingsBlock::kSkip] = 1;
    p.Game().GetCgSeen().Set(5);
    // With writing broken, the disk keeps the value 1 for the global. A load that read the
    // settings file back would bring up that 1 instead of 7.
    p.Game().GetSaveState().writeSteps = FailAt("open");
    // The load still answers 1: failing to write the settings file does not stop it.
    ASSERT_EQ(p.Game().LoadGame("slot.sav"), 1);
    EXPECT_EQ(p.play.Value("g_auto_id"), 7);
    EXPECT_EQ(p.Game().GetSettings()[SettingsBlock::kTextRate], 3);
    EXPECT_EQ(p.Game().IsSkipMode(), 0) << "skip ends with a load";
    EXPECT_EQ(p.Game().GetCgSeen().IsSet(5), 1);
}

} // namespace
