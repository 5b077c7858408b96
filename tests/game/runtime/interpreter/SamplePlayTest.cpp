// The sample game played in the real application, frame by frame on the
// fake clock, with box glyphs: the first page's window, speaker plate and
// page icon on the back surface, and the whole scenario clicked through.
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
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
        // Every page of the scenes the hub reaches in turn; the tour then
        // starts over.
        EXPECT_EQ(clicks, 89);
        EXPECT_EQ(vars.GetValue("big"), 1234567);
        EXPECT_EQ(vars.GetValue("c"), 13);
        EXPECT_EQ(game.GetScriptState().returns.depth, 0);
        EXPECT_STREQ(game.GetScriptState().scriptName, "main.txt");
        // Every cleared window went into the backlog.
        EXPECT_EQ(game.GetBacklogCount(), 62);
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

namespace {

// The colour of pixel (x, y) of a picture as 0xRRGGBB.
std::uint32_t Colour(tools::Picture& p, int x, int y)
{
    const std::uint8_t* px = p.Pixel(x, y);
    return (std::uint32_t{px[2]} << 16) | (std::uint32_t{px[1]} << 8) | px[0];
}

// The picture scene: every Update type runs as a transition in the real
// application and ends on its new picture; the scene's characters stand
// where their pictures put them and the scene cleans up after itself.
TEST(SamplePlay, PictureSceneRunsEachTransition)
{
    FrameRunner runner;
    platform::FakeGlyphSource glyphs;
    CGamePlay play(runner.App());
    play.SetGlyphSource(&glyphs);
    runner.App().SetPlayServices(&play);
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CGameMain& game = play.GetGameMain();
        CVariableTable& vars = runner.App().GetVariableTable();
        CTransitionSet& set = play.GetTransitions();
        CTaskManager& tasks = GetTaskHost()->GetTaskManager();
        game.GetSettings()[SettingsBlock::kTextRate] = 10;
        r.Frames(100);
        // The hub counts on from here to the picture scene.
        vars.SetValue("scene_no", 6);
        struct Seen {
            const char* name;
            CBaseTask* task;
            int frames = 0;
        };
        Seen seen[] = {{"cross", &set.cross},           {"circle", &set.circle},
                       {"blind", &set.blind},           {"water", &set.water},
                       {"noise", &set.noise},           {"rule cross", &set.imageCross},
                       {"sweep", &set.imageCrossDirection}, {"threshold", &set.imageBlind},
                       {"pattern", &set.pattern}};
        int midTransitionShots = 0;
        bool sawThree = false;
        for (int clicks = 0; clicks < 60 && vars.GetValue("scene_no") != 8; ++clicks) {
            r.Click(400, 300);
            for (int i = 0; i < 200 && !game.GetPageWait(); ++i) {
                r.Frame();
                for (Seen& s : seen)
                    if (tasks.Contains(s.task)) {
                        ++s.frames;
                        // Halfway through, the water's screen is neither
                        // the room nor the street.
                        if (s.task == &set.water && s.frames == 45) {
                            tools::Picture mid = r.BackPicture();
                            EXPECT_NE(Colour(mid, 10, 10), 0u);
                            ++midTransitionShots;
                        }
                    }
            }
            PictureLayer& layer = game.GetPictures();
            if (layer.Count() == 4 && layer.images[1].visible && layer.images[2].visible &&
                layer.images[3].visible && !game.IsAnimationRunning() && !sawThree) {
                sawThree = true;
                // Stand positions of the three characters: 300, 241 and 187
                // pixels wide.
                EXPECT_EQ(layer.images[1].x, 200 - 150);
                EXPECT_EQ(layer.images[2].x, 400 - 120);
                EXPECT_EQ(layer.images[3].x, 600 - 93);
                EXPECT_EQ(layer.images[3].y, 600 - 433);
            }
        }
        EXPECT_TRUE(sawThree);
        for (const Seen& s : seen)
            EXPECT_GT(s.frames, 0) << s.name;
        EXPECT_EQ(midTransitionShots, 1);
        // Water lasts its 3,000 ms (its steps end a little early) although
        // the script gives it 0.
        const Seen& water = seen[3];
        EXPECT_GE(water.frames, 80);
        EXPECT_LE(water.frames, 92);
        // Back in the hub, the picture layer is empty again: black.
        EXPECT_EQ(vars.GetValue("scene_no"), 8);
        tools::Picture end = r.BackPicture();
        EXPECT_EQ(Colour(end, 400, 100), 0u);
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

} // namespace
