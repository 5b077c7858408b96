// The sample game played in the real application, frame by frame on the
// fake clock, with box glyphs: the first page's window, speaker plate and
// page icon on the back surface, and the whole scenario clicked through.
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/win/WinMessages.h"
#include "tests/support/FrameRunner.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/PlaySteps.h"
#include "tests/support/SamplePlay.h"

#include <gtest/gtest.h>


namespace {

using framerunner::FrameRunner;
using pixelprobe::CountPixels;
using pixelprobe::Lit;
using framerunner::SamplePlay;
using playsteps::MoveTo;

// How many pixels of the rectangle are near white (the text colour).
int White(tools::Picture& p, int x0, int y0, int w, int h)
{
    return CountPixels(p, x0, y0, w, h,
                       [](const std::uint8_t* px) { return px[0] > 200 && px[1] > 200 && px[2] > 200; });
}

// Frames until the condition holds (at most n); whether it does.
template <class Pred>
bool Until(FrameRunner& r, Pred done, int n = 400)
{
    return playsteps::FramesUntil(r, done, n);
}

TEST(SamplePlay, FirstPageShowsWindowSpeakerTextAndPageIcon)
{
    SamplePlay sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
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
    SamplePlay sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CGameMain& game = play.GetGameMain();
        CVariableTable& vars = runner.App().GetVariableTable();
        game.GetSettings()[SettingsBlock::kTextRate] = 10;
        // The first page began typing at the default rate: let it finish.
        r.Frames(100);
        int clicks = 0;
        while (clicks < 400) {
            for (int i = 0; i < 200 && !game.GetPageWait() && !game.IsChoiceOpen() && !game.IsMaskChoiceOpen(); ++i)
                r.Frame();
            if (vars.GetValue("g_clear") != 0)
                break;
            // Menus on the way take their first row, or the middle door.
            if (game.IsChoiceOpen()) {
                r.Key(VK_DOWN);
                r.Key(VK_RETURN);
                r.Frames(30);
                continue;
            }
            if (game.IsMaskChoiceOpen()) {
                MoveTo(r, 400, 200);
                r.Click(400, 200);
                continue;
            }
            r.Click(400, 300);
            ++clicks;
        }
        EXPECT_EQ(vars.GetValue("g_clear"), 1);
        // Every page of the scenes the hub reaches in turn (a movie skipped
        // by a click or played out, by how the frames fall, takes a click
        // more or less); the ending then returns to the title.
        EXPECT_GE(clicks, 95);
        EXPECT_LE(clicks, 110);
        EXPECT_EQ(vars.GetValue("big"), 1234567);
        EXPECT_EQ(vars.GetValue("c"), 13);
        EXPECT_EQ(game.GetScriptState().returns.depth, 0);
        EXPECT_STREQ(game.GetScriptState().scriptName, "main.txt");
        // Every cleared window went into the backlog.
        EXPECT_GE(game.GetBacklogCount(), 75);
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

TEST(SamplePlay, TheChoiceSceneTakesEveryKindOfChoice)
{
    SamplePlay sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CGameMain& game = play.GetGameMain();
        CVariableTable& vars = runner.App().GetVariableTable();
        game.GetSettings()[SettingsBlock::kTextRate] = 10;
        // The hub's next scene is the choices.
        vars.SetValue("scene_no", 7);
        const auto waiting = [&] { return game.GetPageWait() || game.IsChoiceOpen() || game.IsMaskChoiceOpen(); };
        const auto page = [&] {
            EXPECT_TRUE(Until(r, [&] { return game.GetPageWait() != 0; }));
            r.Click(400, 300);
            EXPECT_TRUE(Until(r, waiting));
        };
        MoveTo(r, 400, 300);
        r.Frames(100);
        page(); // the tour's first page
        page(); // the scene's first page

        // The two-way choice: two rows, the one under the mouse lit.
        ASSERT_EQ(game.IsChoiceOpen(), 1);
        EXPECT_STREQ(game.GetScriptState().scriptName, "choices.txt");
        MoveTo(r, 400, 180);
        r.Frame();
        EXPECT_EQ(game.GetChoiceState().menu.hoveredRow, 1);
        tools::Picture menu = r.BackPicture();
        const std::uint8_t* normal = menu.Pixel(120, 104 + 16);
        const std::uint8_t* lit = menu.Pixel(120, 164 + 16);
        EXPECT_GT(normal[0], normal[2]); // the dark blue band
        EXPECT_GT(lit[2], lit[0]);       // the warm lit band
        EXPECT_EQ(Lit(menu, 0, 224, 800, 32), 0);
        r.Click(400, 180);
        EXPECT_TRUE(Until(r, [&] { return vars.GetValue("answer") != 0; }));
        EXPECT_EQ(vars.GetValue("answer"), 2);
        EXPECT_TRUE(Until(r, waiting));
        page(); // the answer
        page(); // the next question

        // The three-way choice, by keys: row 2 goes into another file.
        ASSERT_EQ(game.IsChoiceOpen(), 1);
        EXPECT_EQ(game.RowCount(), 3);
        EXPECT_EQ(game.GetChoiceState().menu.hoveredRow, 1);
        r.Key(VK_DOWN);
        r.Key(VK_RETURN);
        EXPECT_TRUE(Until(r, [&] { return vars.GetValue("road") != 0; }));
        EXPECT_EQ(vars.GetValue("road"), 3);
        EXPECT_STREQ(game.GetScriptState().scriptName, "choices2.txt");
        EXPECT_TRUE(Until(r, waiting));
        page(); // back in choices.txt
        page(); // the question of the timed choice

        // The five-second choice runs out, its countdown over a tinted screen.
        ASSERT_EQ(game.IsChoiceOpen(), 1);
        ASSERT_EQ(game.IsTimedChoice(), 1);
        EXPECT_TRUE(play.IsTimedChoiceRunning());
        r.Frame();
        tools::Picture timed = r.BackPicture();
        const std::uint8_t* disc = timed.Pixel(400, 275 + 20);
        EXPECT_GT(disc[0], disc[2] + 30);
        const std::uint8_t* tint = timed.Pixel(20, 320);
        EXPECT_GT(tint[0], 100);
        EXPECT_TRUE(Until(r, [&] { return game.IsChoiceOpen() == 0; }, 400));
        EXPECT_TRUE(Until(r, [&] { return vars.GetValue("train") != 0; }));
        EXPECT_EQ(vars.GetValue("train"), 3);
        EXPECT_TRUE(Until(r, waiting));
        page();
        page();

        // The three-second choice, by the mouse in time.
        ASSERT_EQ(game.IsChoiceOpen(), 1);
        ASSERT_EQ(game.IsTimedChoice(), 1);
        MoveTo(r, 400, 110);
        r.Click(400, 110);
        EXPECT_TRUE(Until(r, [&] { return vars.GetValue("ticket") != 0; }));
        EXPECT_EQ(vars.GetValue("ticket"), 1);
        EXPECT_TRUE(Until(r, waiting));
        page();
        page();

        // The doors: the light follows the mouse; a click on black does
        // nothing, one on the middle door opens it.
        ASSERT_EQ(game.IsMaskChoiceOpen(), 1);
        MoveTo(r, 20, 20);
        r.Click(20, 20);
        r.Frames(3);
        EXPECT_EQ(game.IsMaskChoiceOpen(), 1);
        tools::Picture dark = r.BackPicture();
        MoveTo(r, 400, 200);
        r.Frame();
        tools::Picture light = r.BackPicture();
        // (Above the button bar, which stands from y 384.)
        EXPECT_EQ(Lit(dark, 310, 90, 180, 290), 0);
        EXPECT_GT(Lit(light, 310, 90, 180, 290), 180 * 290 / 2);
        EXPECT_EQ(Lit(light, 80, 90, 180, 290), 0);
        r.Click(400, 200);
        EXPECT_TRUE(Until(r, [&] { return vars.GetValue("door") != 0; }));
        EXPECT_EQ(vars.GetValue("door"), 2);
        EXPECT_EQ(game.IsMaskChoiceOpen(), 0);
        EXPECT_TRUE(Until(r, waiting));
        page();
        // Back in the tour, which goes on to its next scene.
        EXPECT_STRNE(game.GetScriptState().scriptName, "choices.txt");
        EXPECT_STRNE(game.GetScriptState().scriptName, "choices2.txt");
        EXPECT_GE(vars.GetValue("scene_no"), 9);
        // Both text choices decided by the player are taken in kidoku.
        CReadState& read = runner.App().GetReadState();
        const ReadStateEntry& entry = read.Entry(read.FindScript("choices.txt"));
        ASSERT_EQ(entry.choiceFlags.size(), 9u);
        const std::vector<std::uint8_t> taken{0, 1, 0, 0, 1, 0, 0, 1, 0};
        EXPECT_EQ(entry.choiceFlags, taken);
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

TEST(SamplePlay, RightClickHidesAndShowsTheWindows)
{
    SamplePlay sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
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
    SamplePlay sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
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
