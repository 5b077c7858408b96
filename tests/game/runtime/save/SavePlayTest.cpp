// Saves of the sample game in the real application: a quick save and load
// through save/ of the installation, and the settings file in sys/ that
// carries a configuration change into the next run.
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "tests/support/FrameRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using framerunner::FrameRunner;

// Plays the sample game twice through FrameRunner. The first run saves a waiting page, clicks on,
// loads the save and compares read position, speaker and back picture with what was noted before;
// then it changes one setting. The bytes of the option file that run leaves are held in memory and
// written into the second runner's folder before its game starts, which must then show the changed
// setting. A file that can't be opened reads as empty, so the test checks for that before going
// on.
std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pixels that differ outside the page icon, whose animation runs on its own
// clock.
int DifferingPixels(const tools::Picture& a, const tools::Picture& b)
{
    // Counts pixels, not channels, and indexes both pictures by a's size, so b has to have the
    // same dimensions.
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // The skipped square is 32x32: x 704 to 735 and y 506 to 537.
            if (x >= 704 && x < 736 && y >= 506 && y < 538)
                continue;
            const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 3;
            n += std::memcmp(&a.bgr[at], &b.bgr[at], 3) != 0;
        }
    return n;
}

TEST(SavePlay, QuickSaveAndLoadThroughTheInstallation)
{
    // Declared ahead of both CGamePlay objects, which are handed its address, so it is destroyed
    // after them.
    platform::FakeGlyphSource glyphs;
    std::vector<char> option;
    {
        FrameRunner runner;
        CGamePlay play(runner.App());
        play.SetGlyphSource(&glyphs);
        runner.App().SetPlayServices(&play);
        // An ASSERT inside the callback leaves only the callback; the checks after Run still
        // execute.
        ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
            CGameMain& game = play.GetGameMain();
            game.GetSettings()[SettingsBlock::kTextRate] = 10;
            r.Frames(80);
            ASSERT_EQ(game.GetPageWait(), 1);
            // Taken once the page waits for a click, so that the comparison after the load is
            // between two finished pages.
            const tools::Picture saved = r.BackPicture();
            EXPECT_NE(game.FindHighlight("chara_a.bmp"), nullptr) << "the sample's highlight.csv is read";
            const std::int32_t pos = game.GetReadPosition();
            const std::string speaker = game.GetWindow(0).text.speaker;
            ASSERT_EQ(game.SaveGame("saveq.sav"), 1);
            EXPECT_TRUE(std::filesystem::exists(runner.Folder() + "/save/saveq.sav"));
            EXPECT_EQ(game.SaveFileExists("saveq.sav"), 1);

            for (int i = 0; i < 3; ++i) {
                r.Click(400, 300);
                r.Frames(30);
            }
            // If the clicks had not moved the position, the equality check after the load would
            // prove nothing.
            ASSERT_NE(game.GetReadPosition(), pos);
            r.Frames(80);
            EXPECT_GT(DifferingPixels(r.BackPicture(), saved), 0) << "a later page looks different";
            ASSERT_EQ(game.QuickLoad(), 1);
            EXPECT_EQ(game.GetReadPosition(), pos);
            EXPECT_EQ(game.GetPageWait(), 1);
            EXPECT_EQ(game.GetWindow(0).text.speaker, speaker);
            r.Frames(80);
            EXPECT_EQ(DifferingPixels(r.BackPicture(), saved), 0) << "the loaded page looks as it did when saved";
            EXPECT_EQ(game.IsPageIconShown(), 1);
            EXPECT_TRUE(std::filesystem::exists(runner.Folder() + "/sys/option.dat"));
            r.Frames(5);
            EXPECT_TRUE(game.IsLinked());

            // A configuration change, kept at the end of the run.
            game.GetSettings()[SettingsBlock::kAutoDelay] = 3;
        }));
        // Read after Run has returned, because the setting is changed in the callback's last
        // statement.
        option = ReadAll(runner.Folder() + "/sys/option.dat");
        ASSERT_FALSE(option.empty());
        EXPECT_TRUE(runner.Boxes().empty());
    }

    // The next run, with that settings file in its installation.
    FrameRunner next;
    CGamePlay nextPlay(next.App());
    nextPlay.SetGlyphSource(&glyphs);
    next.App().SetPlayServices(&nextPlay);
    std::filesystem::create_directories(next.Folder() + "/sys");
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before Run.
    std::ofstream(next.Folder() + "/sys/option.dat", std::ios::binary).write(option.data(),
                                                                            static_cast<std::streamsize>(option.size()));
    ASSERT_TRUE(next.Run([&](FrameRunner& r) {
        r.Frames(2);
        EXPECT_EQ(nextPlay.GetGameMain().GetSettings()[SettingsBlock::kAutoDelay], 3);
    }));
}

} // namespace
