// The flow chart as a screen, in a task list of its own on the fake clock
// (33 ms a frame) with the real cross-fade: the chips lit from the flags
// (pixel probes of the back surface), the page moves from the title and
// from play, leaving in each mode, the refused opening on a bad flow_flg,
// and the mouse and buttons while a question is open.
//
// Every page's pictures are made here: its background one grey of its
// own, its chip picture the colour key with each chip's dark look blue and
// its lit look red, so a probe at a chip's middle tells its look.
#include "engine/util/CMouse.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/runtime/script/CVariableTable.h"
#include "game/screens/flowchart/CFlowChart.h"
#include "game/screens/flowchart/FlowChartPages.h"
#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "tests/game/screens/flowchart/FlowChartVariables.h"
#include "tests/game/screens/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using flowcharttest::VariableCsv;
using screentest::kFrameMs;
using screentest::Opener;

// What a probe sees at a chip's middle.
enum class Look { kDark, kLit, kAbsent };

std::uint8_t BackgroundGrey(int page) { return static_cast<std::uint8_t>(40 + 20 * page); }

int PageOfPicture(std::string_view name, bool& isChips)
{
    for (int p = 0; p < FlowChartPages::kPageCount; ++p) {
        if (name == FlowChartPages::Page(p).background) {
            isChips = false;
            return p;
        }
        if (name == FlowChartPages::Page(p).chipPicture) {
            isChips = true;
            return p;
        }
    }
    return -1;
}

struct World : screentest::MenuWorld {
    CMouse mouse;
    Opener title;
    CVariableTable vars;
    CFlowChart chart;
    bool picturesMissing = false;
    std::vector<std::string> loaded;

    World()
    {
        CMouse::ResetPos();
        vars.LoadText(VariableCsv());
        chart.SetServices(RecordedServices());
        chart.SetVariables(&vars);
        chart.SetPictureLoader([this](std::string_view name, CDirectDrawSurface& surface) {
            loaded.emplace_back(name);
            bool isChips = false;
            const int page = PageOfPicture(name, isChips);
            if (picturesMissing || page < 0)
                return 0;
            surface.Create(800, 1400, CDirectDrawSurface::kCapsSystemMemory, 8888);
            if (!isChips) {
                surface.Fill(BackgroundGrey(page), BackgroundGrey(page), BackgroundGrey(page));
                return 1;
            }
            surface.Fill(0, 255, 0);
            for (const FlowChipEntry& c : FlowChartPages::Page(page).chips) {
                surface.FillRect(c.normalX, c.normalY, c.w, c.h, 0, 0, 200);
                surface.FillRect(c.litX, c.litY, c.w, c.h, 200, 0, 0);
            }
            return 1;
        });
    }
    // Opened by owner, which ends itself as the openers do.
    int OpenBy(Opener& owner, int mode)
    {
        owner.Start(CBaseTask::kDefaultPriority);
        const int answer = chart.Open(&owner, CBaseTask::Resume(&Opener::Resume), mode);
        if (answer)
            owner.End();
        return answer;
    }
    bool Interacting() const { return chart.IsLinked() && chart.GetState() == CMenuScreen::kInteract; }
    void UntilInteracting()
    {
        for (int i = 0; i < 100 && !Interacting(); ++i)
            Frame();
        ASSERT_TRUE(Interacting());
        Frame(); // drawn once with everything settled
    }
    void MoveTo(int x, int y) { mouse.OnMessage(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    LRESULT Send(UINT msg) { return host.receivers.Dispatch(nullptr, msg, 0, 0); }
    void ClickAt(int x, int y)
    {
        MoveTo(x, y);
        Send(WM_LBUTTONDOWN);
        Send(WM_LBUTTONUP);
        Frame();
    }
    void ClickChip(int chip)
    {
        const FlowChip& c = chart.GetBoard().GetChip(chip);
        ClickAt(c.x + c.w / 2, c.y + c.h / 2);
    }
    void HoverChip(int chip)
    {
        const FlowChip& c = chart.GetBoard().GetChip(chip);
        MoveTo(c.x + c.w / 2, c.y + c.h / 2);
        Frame();
    }
    const std::uint8_t* Pixel(int x, int y)
    {
        const std::uint8_t* bits = back.Lock();
        const std::uint8_t* px = bits + static_cast<std::ptrdiff_t>(y) * back.GetPitch() + 4 * x;
        back.Unlock();
        return px;
    }
    Look LookOf(int chip)
    {
        const FlowChip& c = chart.GetBoard().GetChip(chip);
        const std::uint8_t* px = Pixel(c.x + c.w / 2, c.y + c.h / 2);
        if (px[2] == 200 && px[0] == 0)
            return Look::kLit;
        if (px[0] == 200 && px[2] == 0)
            return Look::kDark;
        return Look::kAbsent;
    }
    bool ShowsBackgroundOf(int page)
    {
        const std::uint8_t* px = Pixel(2, 2);
        return px[0] == BackgroundGrey(page) && px[1] == BackgroundGrey(page) && px[2] == BackgroundGrey(page);
    }
};

// flow_flg for each chart page.
int FlowFlgFor(int page)
{
    for (int f = 0; f <= 5; ++f)
        if (FlowChartPages::PageForFlowFlg(f) == page)
            return f;
    return -1;
}

TEST(FlowChartScreen, ChipsLitFromTheFlags)
{
    struct Case {
        int page;
        std::vector<const char*> set;
        std::vector<int> lit; // every other shown chip is dark
        int hovered = -1;     // the chip under the mouse, or none
    };
    const std::vector<Case> cases = {
        {1, {}, {}},
        {1, {"g_Prologue-02", "g_Prologue-zap07", "g_alive-st"}, {1, 13, 20}},
        // A button lights under the mouse only; a flag chip does not care.
        {1, {"g_Prologue-01"}, {0, 21}, 21},
        {1, {}, {}, 5},
        {3, {"g_West2-01", "g_West2-divide", "g_West2-bad03"}, {0, 4, 15}},
        {4, {"g_kur-NED", "g_kur-zap03"}, {6, 12}},
        {5, {"g_miya-TED"}, {4, 10}, 10},
        {6, {"g_Alive-confusion", "g_Alive-bad04"}, {15, 16}},
    };
    for (const Case& c : cases) {
        World w;
        for (const char* flag : c.set)
            w.vars.SetValue(flag, 1);
        w.vars.SetValue("flow_flg", FlowFlgFor(c.page));
        ASSERT_EQ(w.OpenBy(w.interpreter, 1), 1);
        w.UntilInteracting();
        ASSERT_EQ(w.chart.GetPage(), c.page);
        if (c.hovered >= 0)
            w.HoverChip(c.hovered);
        EXPECT_TRUE(w.ShowsBackgroundOf(c.page)) << "page " << c.page;
        for (int chip = 0; chip < w.chart.GetBoard().GetChipCount(); ++chip) {
            const bool lit = std::find(c.lit.begin(), c.lit.end(), chip) != c.lit.end();
            EXPECT_EQ(w.LookOf(chip), lit ? Look::kLit : Look::kDark) << "page " << c.page << " chip " << chip;
        }
    }
}

TEST(FlowChartScreen, EveryFlagLightsEveryChipOfEveryChart)
{
    World w;
    for (int p = 1; p < FlowChartPages::kPageCount; ++p)
        for (const FlowChipEntry& c : FlowChartPages::Page(p).chips)
            if (*c.flag)
                w.vars.SetValue(c.flag, 1);
    for (int p = 1; p < FlowChartPages::kPageCount; ++p) {
        w.vars.SetValue("flow_flg", FlowFlgFor(p));
        ASSERT_EQ(w.OpenBy(w.interpreter, 1), 1);
        w.UntilInteracting();
        ASSERT_EQ(w.chart.GetPage(), p);
        for (int chip = 0; chip < w.chart.GetBoard().GetChipCount(); ++chip) {
            const bool button = w.chart.GetBoard().GetChip(chip).kind == FlowChip::kButton;
            EXPECT_EQ(w.LookOf(chip), button ? Look::kDark : Look::kLit) << "page " << p << " chip " << chip;
        }
        w.Send(WM_RBUTTONUP);
        for (int i = 0; i < 20 && w.interpreter.resumed < p; ++i)
            w.Frame();
        ASSERT_EQ(w.interpreter.resumed, p);
    }
}

TEST(FlowChartScreen, RouteSelectionLightsAndOpensOnlyUnlockedRoutes)
{
    World w;
    w.vars.SetValue("g_flow_prologue", 1);
    ASSERT_EQ(w.OpenBy(w.title, 0), 1);
    w.UntilInteracting();
    EXPECT_EQ(w.chart.GetPage(), 0);
    EXPECT_TRUE(w.ShowsBackgroundOf(0));
    EXPECT_EQ(w.calls, std::vector<std::string>{}) << "the title's screen keeps no overlays to suspend";
    for (int chip = 0; chip <= 5; ++chip)
        EXPECT_EQ(w.LookOf(chip), Look::kDark) << chip;
    w.HoverChip(0);
    EXPECT_EQ(w.LookOf(0), Look::kLit);
    for (int chip = 1; chip <= 4; ++chip) {
        w.HoverChip(chip);
        EXPECT_EQ(w.LookOf(chip), Look::kDark) << "locked route " << chip;
        w.ClickChip(chip);
        EXPECT_EQ(w.chart.GetPage(), 0) << "locked route " << chip << " does nothing";
        EXPECT_TRUE(w.Interacting());
    }
    w.HoverChip(5);
    EXPECT_EQ(w.LookOf(5), Look::kLit) << "the leave button";
}

TEST(FlowChartScreen, FromTheTitleARouteAndBackThenLeaveWithoutAFade)
{
    World w;
    w.vars.SetValue("g_flow_prologue", 1);
    w.vars.SetValue("g_flow_westtown", 1);
    w.vars.SetValue("g_West2-01", 1);
    ASSERT_EQ(w.OpenBy(w.title, 0), 1);
    w.UntilInteracting();

    // A route: the chart fades in over the route selection.
    w.ClickChip(1);
    EXPECT_EQ(w.chart.GetPage(), 2);
    EXPECT_FALSE(w.chart.IsLinked()) << "out of the list during the fade";
    w.UntilInteracting();
    EXPECT_TRUE(w.ShowsBackgroundOf(2));
    // The two West-town charts link to each other.
    w.ClickChip(17);
    EXPECT_EQ(w.chart.GetPage(), 3);
    w.UntilInteracting();
    w.ClickChip(16);
    EXPECT_EQ(w.chart.GetPage(), 2);
    w.UntilInteracting();
    // Back, then a right click on a chart: the route selection each time.
    w.ClickChip(18);
    EXPECT_EQ(w.chart.GetPage(), 0);
    w.UntilInteracting();
    EXPECT_TRUE(w.ShowsBackgroundOf(0));
    w.ClickChip(0);
    w.UntilInteracting();
    ASSERT_EQ(w.chart.GetPage(), 1);
    EXPECT_EQ(w.Send(WM_RBUTTONDOWN), 1);
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 1);
    w.Frame();
    EXPECT_EQ(w.chart.GetPage(), 0);
    w.UntilInteracting();
    EXPECT_EQ(w.title.resumed, 0);

    // A right click on the route selection leaves in the same frame.
    w.Send(WM_RBUTTONUP);
    w.Frame();
    EXPECT_FALSE(w.chart.IsLinked());
    EXPECT_EQ(w.title.resumed, 1);
    EXPECT_TRUE(w.calls.empty()) << "no fade back to play";

    // So does the leave button.
    ASSERT_EQ(w.OpenBy(w.title, 0), 1);
    w.UntilInteracting();
    w.ClickChip(5);
    EXPECT_FALSE(w.chart.IsLinked());
    EXPECT_EQ(w.title.resumed, 2);
}

TEST(FlowChartScreen, FromPlayTheRouteOfFlowFlgAndLeavingFadesBackToPlay)
{
    for (bool byButton : {true, false}) {
        World w;
        w.vars.SetValue("flow_flg", 5);
        ASSERT_EQ(w.OpenBy(w.interpreter, 1), 1);
        EXPECT_EQ(w.chart.GetPage(), 3);
        EXPECT_EQ(w.loaded, (std::vector<std::string>{"Westtown2_BG.bmp", "Westtown2チップ.bmp"}));
        w.UntilInteracting();
        EXPECT_EQ(w.calls, std::vector<std::string>{"overlays 1"});
        EXPECT_TRUE(w.ShowsBackgroundOf(3));
        // The link to the first West-town chart is locked.
        w.ClickChip(16);
        EXPECT_EQ(w.chart.GetPage(), 3);
        if (byButton) {
            w.ClickChip(17);
        } else {
            w.Send(WM_RBUTTONUP);
            w.Frame();
        }
        EXPECT_EQ(w.calls.back(), "redraw play 1") << "play with its windows and buttons";
        EXPECT_EQ(w.chart.GetPage(), 3) << "never the route selection";
        EXPECT_EQ(w.interpreter.resumed, 0) << "play resumes after the fade";
        for (int i = 0; i < 20 && !w.interpreter.resumed; ++i)
            w.Frame();
        EXPECT_EQ(w.interpreter.resumed, 1);
        w.Frame(5);
        EXPECT_EQ(w.interpreter.resumed, 1);
        EXPECT_FALSE(w.chart.IsLinked());
    }
}

TEST(FlowChartScreen, FromPlayTheFirstWestTownChartHidesItsLinkUntilReached)
{
    for (int reached : {0, 1}) {
        World w;
        w.vars.SetValue("flow_flg", 1);
        w.vars.SetValue("g_West2-01", reached);
        ASSERT_EQ(w.OpenBy(w.interpreter, 1), 1);
        w.UntilInteracting();
        ASSERT_EQ(w.chart.GetPage(), 2);
        EXPECT_EQ(w.LookOf(17), reached ? Look::kDark : Look::kAbsent);
        w.ClickChip(17);
        EXPECT_EQ(w.chart.GetPage(), reached ? 3 : 2);
        if (reached) {
            w.UntilInteracting();
            w.ClickChip(17);
            EXPECT_EQ(w.chart.GetState(), CMenuScreen::kEnd) << "back leaves to play";
        }
    }
}

TEST(FlowChartScreen, AFlowFlgThatNamesNoRouteIsRefusedWithNothingChanged)
{
    for (int bad : {-1, 6, 100}) {
        World w;
        w.vars.SetValue("flow_flg", bad);
        EXPECT_EQ(w.OpenBy(w.interpreter, 1), 0) << bad;
        EXPECT_FALSE(w.chart.IsLinked());
        EXPECT_TRUE(w.interpreter.IsLinked()) << "play goes on";
        EXPECT_TRUE(w.loaded.empty());
        w.Frame(20);
        EXPECT_EQ(w.interpreter.resumed, 0);
        EXPECT_TRUE(w.calls.empty());
    }
    // After a use, a refusal leaves the last opening's page and mode.
    World w;
    w.vars.SetValue("flow_flg", 3);
    ASSERT_EQ(w.OpenBy(w.interpreter, 1), 1);
    w.UntilInteracting();
    w.Send(WM_RBUTTONUP);
    for (int i = 0; i < 20 && !w.interpreter.resumed; ++i)
        w.Frame();
    w.vars.SetValue("flow_flg", 9);
    EXPECT_EQ(w.OpenBy(w.interpreter, 1), 0);
    EXPECT_EQ(w.chart.GetPage(), 5);
    w.Frame(20);
    EXPECT_EQ(w.interpreter.resumed, 1);
    // The title's opening does not read flow_flg.
    EXPECT_EQ(w.OpenBy(w.title, 0), 1);
    EXPECT_EQ(w.chart.GetPage(), 0);
}

TEST(FlowChartScreen, ASecondOpeningWhileItRunsIsRefused)
{
    World w;
    ASSERT_EQ(w.OpenBy(w.title, 0), 1);
    w.UntilInteracting();
    const std::size_t loads = w.loaded.size();
    w.vars.SetValue("flow_flg", 4);
    EXPECT_EQ(w.chart.Open(&w.interpreter, CBaseTask::Resume(&Opener::Resume), 1), 0);
    EXPECT_EQ(w.chart.GetPage(), 0);
    EXPECT_EQ(w.chart.GetMode(), 0);
    EXPECT_EQ(w.chart.GetOwner(), &w.title);
    EXPECT_EQ(w.loaded.size(), loads);
}

TEST(FlowChartScreen, WhileAQuestionIsOpenNothingLightsOrIsClicked)
{
    World w;
    w.vars.SetValue("g_flow_prologue", 1);
    ASSERT_EQ(w.OpenBy(w.title, 0), 1);
    w.UntilInteracting();
    w.HoverChip(0);
    ASSERT_EQ(w.LookOf(0), Look::kLit);
    ASSERT_EQ(w.chart.HitButton(0), 1);
    w.dialog = 1;
    w.Frame();
    EXPECT_EQ(w.LookOf(0), Look::kDark) << "the mouse counts as at (0, 0)";
    EXPECT_EQ(w.chart.HitButton(0), 0);
    // A press is not taken; a release lets go all the same and clicks
    // nothing.
    w.chart.OnMessage(nullptr, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(w.chart.GetHeld(), 0);
    w.dialog = 0;
    w.Send(WM_LBUTTONDOWN);
    EXPECT_EQ(w.chart.GetHeld(), 1);
    w.dialog = 1;
    w.Send(WM_LBUTTONUP);
    EXPECT_EQ(w.chart.GetHeld(), 0);
    w.Frame();
    EXPECT_EQ(w.chart.GetPage(), 0);
    EXPECT_TRUE(w.Interacting());
    // The right release neither leaves nor is kept from later receivers;
    // the right press always is.
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 0);
    EXPECT_EQ(w.Send(WM_RBUTTONDOWN), 1);
    w.Frame();
    EXPECT_TRUE(w.Interacting());
    EXPECT_EQ(w.title.resumed, 0);
    w.dialog = 0;
    w.ClickChip(0);
    EXPECT_EQ(w.chart.GetPage(), 1);
}

TEST(FlowChartScreen, MissingPicturesLeaveThePageEmptyButItsChipsReact)
{
    World w;
    w.picturesMissing = true;
    w.vars.SetValue("flow_flg", 0);
    ASSERT_EQ(w.OpenBy(w.interpreter, 1), 1);
    w.UntilInteracting();
    EXPECT_EQ(w.LookOf(21), Look::kAbsent);
    w.ClickChip(21);
    for (int i = 0; i < 20 && !w.interpreter.resumed; ++i)
        w.Frame();
    EXPECT_EQ(w.interpreter.resumed, 1);
}

TEST(FlowChartScreen, FromPlayARightClickOnTheLinkedChartLeavesToPlay)
{
    // From play the two West-town charts link to each other, but a right
    // click on either goes back to play: never to the other chart or to
    // the route selection.
    for (int firstChart : {2, 3}) {
        World w;
        w.vars.SetValue("g_West2-01", 1);
        w.vars.SetValue("flow_flg", FlowFlgFor(firstChart));
        ASSERT_EQ(w.OpenBy(w.interpreter, 1), 1);
        w.UntilInteracting();
        w.ClickChip(firstChart == 2 ? 17 : 16);
        const int other = firstChart == 2 ? 3 : 2;
        EXPECT_EQ(w.chart.GetPage(), other);
        w.UntilInteracting();
        EXPECT_TRUE(w.ShowsBackgroundOf(other));
        EXPECT_EQ(w.Send(WM_RBUTTONUP), 1);
        EXPECT_EQ(w.chart.GetState(), CMenuScreen::kLeave);
        for (int i = 0; i < 20 && !w.interpreter.resumed; ++i)
            w.Frame();
        EXPECT_EQ(w.interpreter.resumed, 1) << "from chart " << firstChart;
        EXPECT_EQ(w.chart.GetPage(), other);
        EXPECT_FALSE(w.chart.IsLinked());
    }
}

} // namespace
