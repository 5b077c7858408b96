// The sample game played in the real application, frame by frame on the
// fake clock, with box glyphs: the first page's window, speaker plate and
// page icon on the back surface, and the whole scenario clicked through.
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/win/WinMessages.h"
#include "tests/support/FrameRunner.h"

#include <gtest/gtest.h>

namespace {

using framerunner::FrameRunner;

// How many pixels of the rectangle are not black.
int Lit(tools::Picture& p, int x0, int y0, int w, int h)
{
    int lit = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const std::uint8_t* px = p.Pixel(x, y);
            lit += (px[0] | px[1] | px[2]) != 0;
        }
    return lit;
}

// How many pixels of the rectangle are near white (the text colour).
int White(tools::Picture& p, int x0, int y0, int w, int h)
{
    int white = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const std::uint8_t* px = p.Pixel(x, y);
            white += px[0] > 200 && px[1] > 200 && px[2] > 200;
        }
    return white;
}

TEST(SamplePlay, FirstPageShowsWindowSpeakerTextAndPageIcon)
{
    FrameRunner runner;
    platform::FakeGlyphSource glyphs;
    CGamePlay play(runner.App());
    play.SetGlyphSource(&glyphs);
    runner.App().SetPlayServices(&play);
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CGameMain& game = play.GetGameMain();
        ASSERT_TRUE(game.IsLinked());
        r.Frames(2);
        EXPECT_EQ(game.GetPageWait(), 1);
        EXPECT_STREQ(game.GetWindow(0).text.speaker, "案内");
        tools::Picture start = r.BackPicture();
        // The frame is up at once (its fade is used up in one frame); the
        // text types in and the page icon waits for it.
        EXPECT_GT(Lit(start, 20, 420, 760, 160), 760 * 160 / 2);
        EXPECT_EQ(game.IsPageIconShown(), 0);
        r.Frames(80);
        tools::Picture page = r.BackPicture();
        // Speaker plate at (x + 26, y + 6), text from the home position on,
        // the page icon at (x + 684, y + 86).
        EXPECT_GT(White(page, 46, 426, 2 * 24, 24), 50);
        EXPECT_GT(White(page, 60, 470, 600, 30), 1000);
        EXPECT_EQ(game.IsPageIconShown(), 1);
        EXPECT_GT(White(page, 704, 506, 32, 32), 50);
        EXPECT_EQ(White(start, 704, 506, 32, 32), 0);
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

TEST(SamplePlay, ClickingThroughTheWholeScenario)
{
    FrameRunner runner;
    platform::FakeGlyphSource glyphs;
    CGamePlay play(runner.App());
    play.SetGlyphSource(&glyphs);
    runner.App().SetPlayServices(&play);
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CGameMain& game = play.GetGameMain();
        CVariableTable& vars = runner.App().GetVariableTable();
        game.GetSettings()[SettingsBlock::kTextRate] = 10;
        // The first page began typing at the default rate: let it finish.
        r.Frames(100);
        int clicks = 0;
        while (clicks < 100) {
            for (int i = 0; i < 200 && !game.GetPageWait(); ++i)
                r.Frame();
            if (vars.GetValue("g_clear") != 0)
                break;
            r.Click(400, 300);
            ++clicks;
        }
        EXPECT_EQ(vars.GetValue("g_clear"), 1);
        // Every page of the tour: 1 + 8 + 4 + 5 + 1 + 5 + 12 + 1; the
        // tour then starts over.
        EXPECT_EQ(clicks, 37);
        EXPECT_EQ(vars.GetValue("big"), 1234567);
        EXPECT_EQ(vars.GetValue("c"), 13);
        EXPECT_EQ(game.GetScriptState().returns.depth, 0);
        EXPECT_STREQ(game.GetScriptState().scriptName, "main.txt");
        // Every page was cleared into the backlog.
        EXPECT_EQ(game.GetBacklogCount(), 37);
        // Every page on the way was read; the branch not taken (page 10 of
        // main.txt) was not.
        CReadState& read = runner.App().GetReadState();
        const ReadStateEntry& main = read.Entry(read.FindScript("main.txt"));
        ASSERT_EQ(main.pageFlags.size(), 25u);
        for (std::size_t i = 0; i < main.pageFlags.size(); ++i)
            EXPECT_EQ(main.pageFlags[i], i == 10 ? 0 : 1) << i;
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

TEST(SamplePlay, RightClickHidesAndShowsTheWindows)
{
    FrameRunner runner;
    platform::FakeGlyphSource glyphs;
    CGamePlay play(runner.App());
    play.SetGlyphSource(&glyphs);
    runner.App().SetPlayServices(&play);
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CGameMain& game = play.GetGameMain();
        r.Frames(5);
        r.Post(WM_RBUTTONDOWN);
        r.Settle();
        r.Post(WM_RBUTTONUP);
        r.Settle();
        EXPECT_EQ(game.IsWindowsHidden(), 1);
        r.Frames(2);
        tools::Picture hidden = r.BackPicture();
        EXPECT_EQ(Lit(hidden, 20, 420, 760, 160), 0);
        r.Post(WM_RBUTTONDOWN);
        r.Settle();
        r.Post(WM_RBUTTONUP);
        r.Settle();
        EXPECT_EQ(game.IsWindowsHidden(), 0);
    }));
}

} // namespace
