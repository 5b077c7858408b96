// The flow chart of the sample game in the real application, frame by frame
// on the fake clock: opened from the title's appendix on the route
// selection, a route and back, left to the title; opened from play by its
// key on the chart of flow_flg and left back to play; refused from play
// when flow_flg names no route, play going on.
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/win/WinMessages.h"
#include "tests/game/runtime/app/FakeServices.h"
#include "tests/support/FrameRunner.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/PlaySteps.h"
#include "tests/support/SampleGame.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using framerunner::FrameRunner;
using pixelprobe::Near;
using framerunner::SamplePlay;
using framerunner::SampleGame;
using playsteps::ClickAt;
using playsteps::FramesUntil;
using playsteps::MoveTo;
using playsteps::RightClick;

// The sample's title layout: the appendix item (4) of the main menu and
// the flow-chart item (10) of the appendix.
constexpr int kAppendixX = 400, kAppendixY = 408;
constexpr int kFlowChartX = 400, kFlowChartY = 453;
// The sample's chip looks: route buttons and the prologue's flag chips.
constexpr int kRouteDark[] = {0x28, 0x30, 0x48};
constexpr int kRouteLit[] = {0x48, 0x68, 0xB0};
constexpr int kChipDark[] = {0x30, 0x38, 0x48};
constexpr int kChipLit[] = {0xF0, 0xC0, 0x60};

bool Looks(tools::Picture& p, int x, int y, const int (&rgb)[3]) { return Near(p.Pixel(x, y), rgb[0], rgb[1], rgb[2]); }

bool Interacting(CFlowChart& chart) { return chart.IsLinked() && chart.GetState() == CMenuScreen::kInteract; }

TEST(FlowChartPlay, FromTheTitlesAppendixARouteAndBackToTheTitle)
{
    SampleGame sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CTitle& title = play.GetTitle();
        CFlowChart& chart = play.GetFlowChart();
        // What the sample's ending sets: the appendix, the prologue route
        // and the scenes passed on it.
        CVariableTable& vars = runner.App().GetVariableTable();
        for (const char* flag : {"g_clear", "g_flow_prologue", "g_Prologue-01", "g_Prologue-ED"})
            vars.SetValue(flag, 1);
        r.Frames(3);
        r.Click(400, 200);
        ASSERT_TRUE(FramesUntil(r, [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        ClickAt(r, kAppendixX, kAppendixY);
        ASSERT_TRUE(FramesUntil(r, [&] {
            return title.IsLinked() && title.GetState() == CTitle::kMenu && title.GetSubMenu() == CTitle::kAppendix;
        }));
        ClickAt(r, kFlowChartX, kFlowChartY);
        ASSERT_TRUE(FramesUntil(r, [&] { return Interacting(chart); }));
        EXPECT_FALSE(title.IsLinked());
        EXPECT_EQ(chart.GetMode(), 0);
        EXPECT_EQ(chart.GetPage(), 0);

        // The route selection: the prologue lights under the mouse, a
        // locked route stays dark.
        MoveTo(r, 356, 130);
        r.Frames(2);
        tools::Picture routes = r.BackPicture();
        EXPECT_TRUE(Looks(routes, 356, 130, kRouteLit));
        EXPECT_TRUE(Looks(routes, 356, 220, kRouteDark));
        MoveTo(r, 356, 220);
        r.Click(356, 220);
        r.Frames(2);
        EXPECT_EQ(chart.GetPage(), 0) << "a locked route";

        // The prologue chart: the chips passed are lit.
        ClickAt(r, 356, 130);
        ASSERT_TRUE(FramesUntil(r, [&] { return Interacting(chart); }));
        EXPECT_EQ(chart.GetPage(), 1);
        r.Frames(2);
        tools::Picture prologue = r.BackPicture();
        EXPECT_TRUE(Looks(prologue, 316, 114, kChipLit)) << "g_Prologue-01";
        EXPECT_TRUE(Looks(prologue, 316, 181, kChipDark)) << "g_Prologue-02";

        // A right click goes back to the route selection, another leaves
        // to the title's appendix.
        RightClick(r);
        ASSERT_TRUE(FramesUntil(r, [&] { return Interacting(chart); }));
        EXPECT_EQ(chart.GetPage(), 0);
        RightClick(r);
        ASSERT_TRUE(FramesUntil(r, [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        EXPECT_FALSE(chart.IsLinked());
        EXPECT_EQ(title.GetSubMenu(), CTitle::kAppendix);
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

TEST(FlowChartPlay, FromPlayTheChartOfFlowFlgAndBackToPlay)
{
    SamplePlay sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CGameMain& game = play.GetGameMain();
        CFlowChart& chart = play.GetFlowChart();
        CVariableTable& vars = runner.App().GetVariableTable();
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() == 1; }));

        // A flow_flg that names no route, as a save file may bring it
        // past the variable's bounds: refused, play goes on.
        NumberVariable* flowFlg = vars.FindNumber("flow_flg");
        ASSERT_NE(flowFlg, nullptr);
        flowFlg->value = 6;
        r.Key(VK_F8);
        r.Frames(3);
        EXPECT_TRUE(game.IsLinked());
        EXPECT_FALSE(chart.IsLinked());

        // The prologue's chart, with play's overlays taken out.
        vars.SetValue("flow_flg", 0);
        vars.SetValue("g_Prologue-02", 1);
        r.Key(VK_F8);
        EXPECT_FALSE(game.IsLinked());
        ASSERT_TRUE(FramesUntil(r, [&] { return Interacting(chart); }));
        EXPECT_EQ(chart.GetMode(), 1);
        EXPECT_EQ(chart.GetPage(), 1);
        EXPECT_FALSE(play.GetDrawMessage().IsLinked());
        MoveTo(r, 10, 10);
        r.Frames(2);
        tools::Picture prologue = r.BackPicture();
        EXPECT_TRUE(Looks(prologue, 316, 114, kChipDark));
        EXPECT_TRUE(Looks(prologue, 316, 181, kChipLit));

        // Its back button fades back to play, which resumes where it was.
        ClickAt(r, 748, 566);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked(); }));
        EXPECT_FALSE(chart.IsLinked());
        EXPECT_STREQ(game.GetScriptState().scriptName, "main.txt");
        r.Frames(3);
        EXPECT_TRUE(play.GetDrawMessage().IsLinked()) << "the overlays come back";
        EXPECT_EQ(game.GetPageWait(), 1);
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

} // namespace
