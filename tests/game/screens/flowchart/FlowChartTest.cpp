/*
 * Checks the flow chart's static page tables and the board that turns them into lit chips, clicks
 * and page changes. The tests build a variable table holding the flags the pages name, put a board
 * on a page with Open or SetPage, then ask it what is lit or what a click at a chip's centre
 * means. Lit and click queries are handed the variable table and pointer position on each call, so
 * one board can be questioned under different flags. Answers to clicks come back as an action and
 * a page number, which the tests compare directly.
 */
#include "game/runtime/script/CVariableTable.h"
#include "game/screens/flowchart/FlowChartBoard.h"
#include "game/screens/flowchart/FlowChartPages.h"
#include "tests/game/screens/flowchart/FlowChartVariables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The chart's variables, with an optional list of flags set to 1.
CVariableTable Variables(std::initializer_list<const char*> set = {}, int flowFlg = 0)
{
    CVariableTable vars;
    // The CSV gives every flag a range of 0 to 1 and a start of 0, so flags not listed in `set`
    // read as locked or not reached.
    vars.LoadText(flowcharttest::VariableCsv());
    for (const char* name : set)
        vars.SetValue(name, 1);
    // Set even when 0. The CSV allows -100 to 100 here, so route numbers the board must refuse,
    // such as -1 or 9, can still be stored.
    vars.SetValue("flow_flg", flowFlg);
    return vars;
}

// The middle of a chip, to hover it.
struct Point {
    int x, y;
};
// Reads the page the board is on now, so call it after Open or SetPage; the point is only
// meaningful for a page that has that chip in the same place.
Point Centre(const FlowChartBoard& b, int chip)
{
    const FlowChip& c = b.GetChip(chip);
    return {c.x + c.w / 2, c.y + c.h / 2};
}

TEST(FlowChartPages, TablesFitTheScreenAndTheirPictures)
{
    // Each chip picture is at least this big (its looks must lie inside).
    struct Expect {
        int chips, pictureW, pictureH;
    };
    const Expect expect[FlowChartPages::kPageCount] = {{6, 800, 432},  {22, 384, 800}, {19, 336, 1280}, {18, 192, 1376},
                                                        {14, 288, 800}, {11, 192, 704}, {18, 288, 1184}};
    for (int p = 0; p < FlowChartPages::kPageCount; ++p) {
        const FlowPageEntry& page = FlowChartPages::Page(p);
        // Fatal on a mismatch, because the code below takes the last chip and the spot checks use
        // fixed indices.
        ASSERT_EQ(static_cast<int>(page.chips.size()), expect[p].chips) << "page " << p;
        int maxW = 0, maxH = 0;
        for (std::size_t i = 0; i < page.chips.size(); ++i) {
            const FlowChipEntry& c = page.chips[i];
            EXPECT_GE(c.x, 0);
            EXPECT_LE(c.x + c.w, 800) << "page " << p << " chip " << i;
            EXPECT_LE(c.y + c.h, 600) << "page " << p << " chip " << i;
            // Both looks of a chip share its w and h, so the furthest right and bottom edges over
            // all looks give the extent the picture must cover.
            maxW = std::max({maxW, c.normalX + c.w, c.litX + c.w});
            maxH = std::max({maxH, c.normalY + c.h, c.litY + c.h});
            // Buttons carry no flag on the charts; flag chips always do.
            if (c.kind == FlowChip::kFlagChip) {
                EXPECT_NE(*c.flag, '\0') << "page " << p << " chip " << i;
            }
        }
        // Compared exactly: a look moved past the outermost edge fails, and so does a table whose
        // outermost look has moved inwards.
        EXPECT_EQ(maxW, expect[p].pictureW) << "page " << p;
        EXPECT_EQ(maxH, expect[p].pictureH) << "page " << p;
        // The last chip is the back (or, on page 0, leave) button.
        const FlowChipEntry& last = page.chips.back();
        EXPECT_EQ(last.kind, FlowChip::kButton);
        EXPECT_STREQ(last.flag, "");
    }
    // Spot checks across the tables.
    EXPECT_STREQ(FlowChartPages::Page(1).chips[20].flag, "g_alive-st");
    // The extents above only catch the outermost looks; an entry wrong inside the picture needs
    // its own value checked.
    EXPECT_EQ(FlowChartPages::Page(2).chips[12].normalY, 720);
    EXPECT_STREQ(FlowChartPages::Page(2).chips[12].flag, "g_West-zap04");
    EXPECT_EQ(FlowChartPages::Page(6).chips[9].litY, 768);
    EXPECT_EQ(FlowChartPages::Page(3).chips[15].x, 379);
    EXPECT_EQ(FlowChartPages::Page(0).chips[5].x, 687);
}

TEST(FlowChartBoard, OpensFromTheTitleOnTheSelectionAndFromPlayOnTheRouteOfFlowFlg)
{
    struct Row {
        int mode, flowFlg, opened, page;
    };
    // From play the page is not simply flow_flg + 1: values 0 to 5 lead to pages 1, 2, 4, 5, 6 and
    // 3. Mode 0 opens page 0 even with flow_flg 77, while in mode 1 both -1 and 6 are refused.
    const Row rows[] = {{0, 0, 1, 0},  {0, 77, 1, 0}, {1, 0, 1, 1}, {1, 1, 1, 2},  {1, 2, 1, 4},
                        {1, 3, 1, 5},  {1, 4, 1, 6},  {1, 5, 1, 3}, {1, -1, 0, 0}, {1, 6, 0, 0}};
    for (const Row& r : rows) {
        CVariableTable vars = Variables({}, r.flowFlg);
        // Makes sure the table kept the value as given; a clamped -1 would test another row's
        // case.
        ASSERT_EQ(vars.GetValue("flow_flg"), r.flowFlg);
        // A new board for each row, so a refused open is seen to leave the initial page 0 and not
        // the page of the row before.
        FlowChartBoard board;
        EXPECT_EQ(board.Open(r.mode, vars), r.opened) << "mode " << r.mode << " flow_flg " << r.flowFlg;
        EXPECT_EQ(board.GetPage(), r.page) << "mode " << r.mode << " flow_flg " << r.flowFlg;
    }
    // A refused open changes nothing of a board already in use.
    CVariableTable vars = Variables({}, 4);
    FlowChartBoard board;
    ASSERT_EQ(board.Open(FlowChartBoard::kFromPlay, vars), 1);
    vars.SetValue("flow_flg", 9);
    EXPECT_EQ(board.Open(FlowChartBoard::kFromPlay, vars), 0);
    // Page 6 comes from the first open with flow_flg 4; the chip count and picture names below
    // must still belong to it too.
    EXPECT_EQ(board.GetPage(), 6);
    EXPECT_EQ(board.GetMode(), FlowChartBoard::kFromPlay);
    EXPECT_EQ(board.GetChipCount(), 18);
    EXPECT_STREQ(board.GetBackgroundName(), "Easttownflow_BG.bmp");
    EXPECT_STREQ(board.GetChipPictureName(), "Easttownチップ.bmp");
}

TEST(FlowChartBoard, LightsFlagChipsFromTheirVariablesAndButtonsOnHover)
{
    CVariableTable vars = Variables({"g_Prologue-02", "g_Prologue-zap07"});
    FlowChartBoard board;
    board.SetPage(1, vars);
    ASSERT_EQ(board.GetChipCount(), 22);
    // Stops before chip 21, the back button, which lights by hover and is checked separately.
    for (int chip = 0; chip < 21; ++chip) {
        const bool lit = chip == 1 || chip == 13;
        EXPECT_EQ(board.IsLit(chip, 0, 0, vars), lit) << "chip " << chip;
        // Hovering a flag chip changes nothing.
        const Point c = Centre(board, chip);
        EXPECT_EQ(board.IsLit(chip, c.x, c.y, vars), lit) << "chip " << chip;
    }
    const Point back = Centre(board, 21);
    EXPECT_FALSE(board.IsLit(21, 0, 0, vars));
    EXPECT_TRUE(board.IsLit(21, back.x, back.y, vars));
    // Edges belong to the chip.
    const FlowChip& b = board.GetChip(21);
    EXPECT_EQ(board.HitButton(21, b.x, b.y), 1);
    // The right and bottom edges count as inside: x + w hits and x + w + 1 misses.
    EXPECT_EQ(board.HitButton(21, b.x + b.w, b.y + b.h), 1);
    EXPECT_EQ(board.HitButton(21, b.x + b.w + 1, b.y), 0);

    // A flag the variable table does not hold reads 0: the chip stays dark.
    CVariableTable none;
    none.LoadText("type,name,value,min,max\r\nNUM,other,1,0,1\r\n");
    board.SetPage(1, none);
    EXPECT_FALSE(board.IsLit(0, 0, 0, none));
}

TEST(FlowChartBoard, RouteSelectionOpensOnlyUnlockedRoutes)
{
    CVariableTable vars = Variables({"g_flow_prologue"});
    FlowChartBoard board;
    ASSERT_EQ(board.Open(FlowChartBoard::kFromTitle, vars), 1);
    const Point prologue = Centre(board, 0);
    EXPECT_TRUE(board.IsLit(0, prologue.x, prologue.y, vars));
    EXPECT_FALSE(board.IsLit(0, 0, 0, vars)) << "a button lights on hover only";
    EXPECT_EQ(board.OnClick(prologue.x, prologue.y, false, vars), (FlowChartBoard::Action{FlowChartBoard::Action::kOpenPage, 1}));
    // Page for each route chip. Page 3 is absent because the selection has no button for it; it is
    // reached from play or by the link on page 2.
    const int targets[] = {1, 2, 4, 5, 6};
    for (int chip = 1; chip <= 4; ++chip) {
        const Point c = Centre(board, chip);
        EXPECT_FALSE(board.IsLit(chip, c.x, c.y, vars)) << "locked route " << chip << " stays dark";
        EXPECT_EQ(board.OnClick(c.x, c.y, false, vars).kind, FlowChartBoard::Action::kNone) << "chip " << chip;
    }
    // The board is not reopened for this table: the lock is read from the variables passed with
    // the click.
    CVariableTable all = Variables({"g_flow_prologue", "g_flow_westtown", "g_flow_kurodo", "g_flow_miyase", "g_flow_alive"});
    for (int chip = 0; chip <= 4; ++chip) {
        const Point c = Centre(board, chip);
        EXPECT_EQ(board.OnClick(c.x, c.y, false, all), (FlowChartBoard::Action{FlowChartBoard::Action::kOpenPage, targets[chip]}));
    }
    const Point leave = Centre(board, 5);
    EXPECT_EQ(board.OnClick(leave.x, leave.y, false, vars).kind, FlowChartBoard::Action::kLeave);
    EXPECT_EQ(board.OnClick(5, 5, false, vars).kind, FlowChartBoard::Action::kNone) << "a click on nothing";
}

TEST(FlowChartBoard, BackAndRightClickByOwnerModeAndPage)
{
    using A = FlowChartBoard::Action;
    CVariableTable vars = Variables({}, 5);
    // From play on the second West-town chart: back and right click leave.
    FlowChartBoard play;
    ASSERT_EQ(play.Open(FlowChartBoard::kFromPlay, vars), 1);
    ASSERT_EQ(play.GetPage(), 3);
    const Point back3 = Centre(play, 17);
    // The click's third argument matters for the back button: with true it answers kLeave, and
    // with false, as tested from the title below, it opens page 0.
    EXPECT_EQ(play.OnClick(back3.x, back3.y, true, vars), (A{A::kLeave, 0}));
    EXPECT_EQ(play.OnRightRelease(), (A{A::kLeave, 0}));

    // From the title a chart goes back to the selection; page 0 leaves.
    FlowChartBoard title;
    ASSERT_EQ(title.Open(FlowChartBoard::kFromTitle, vars), 1);
    EXPECT_EQ(title.OnRightRelease(), (A{A::kLeave, 0}));
    // The back button is the last chip, so each index is the page's chip count less one, such as
    // 22 - 1 = 21 on page 1. Entry 0 is unused, as the loop starts at 1.
    const int backChip[FlowChartPages::kPageCount] = {0, 21, 18, 17, 13, 10, 17};
    for (int p = 1; p < FlowChartPages::kPageCount; ++p) {
        title.SetPage(p, vars);
        const Point b = Centre(title, backChip[p]);
        EXPECT_EQ(title.OnClick(b.x, b.y, false, vars), (A{A::kOpenPage, 0})) << "page " << p;
        // The same point can be clicked again because OnClick only reports the action; the board
        // stays on page p until SetPage is called.
        EXPECT_EQ(title.OnClick(b.x, b.y, true, vars), (A{A::kLeave, 0})) << "page " << p;
        // The right click takes no such argument and goes by mode and page alone.
        EXPECT_EQ(title.OnRightRelease(), (A{A::kOpenPage, 0})) << "page " << p;
    }
}

TEST(FlowChartBoard, WestTownChartsLinkOnlyOnceTheSecondPartIsReached)
{
    using A = FlowChartBoard::Action;
    CVariableTable vars = Variables();
    FlowChartBoard board;
    board.SetPage(2, vars);
    ASSERT_EQ(board.GetChipCount(), 19);
    const Point link2 = Centre(board, 17);
    EXPECT_EQ(board.GetChip(17).shown, 0) << "the link is not drawn";
    EXPECT_EQ(board.OnClick(link2.x, link2.y, false, vars).kind, A::kNone) << "nor clickable";
    board.SetPage(3, vars);
    const Point link3 = Centre(board, 16);
    // Unlike its counterpart on page 2, this link is shown while locked, so only the click is
    // refused.
    EXPECT_EQ(board.GetChip(16).shown, 1);
    EXPECT_EQ(board.OnClick(link3.x, link3.y, false, vars).kind, A::kNone) << "locked link does nothing";

    vars.SetValue("g_West2-01", 1);
    // The page is set again after the flag changes, since GetChip takes no variables and `shown`
    // has to be worked out beforehand.
    board.SetPage(2, vars);
    EXPECT_EQ(board.GetChip(17).shown, 1);
    // link2 was measured while the link was hidden; a hidden chip keeps its rectangle, so the
    // point still fits. Passing true does not turn a link into a leave.
    EXPECT_EQ(board.OnClick(link2.x, link2.y, true, vars), (A{A::kOpenPage, 3}));
    board.SetPage(3, vars);
    EXPECT_EQ(board.OnClick(link3.x, link3.y, true, vars), (A{A::kOpenPage, 2}));
    // A page change clears what the last page left in the other chips.
    board.SetPage(5, vars);
    EXPECT_EQ(board.GetChipCount(), 11);
    // Page 5 uses chips 0 to 10, so 17 is a slot left over from the West-town pages; it can still
    // be read and must be blank.
    EXPECT_EQ(board.GetChip(17).w, 0);
    EXPECT_EQ(board.GetChip(17).shown, 1);
    // The cleared chip has no rectangle: nothing hits it, not even (0, 0).
    EXPECT_EQ(board.HitButton(17, 0, 0), 0);
    EXPECT_EQ(board.HitButton(10, 0, 0), 0);
}

} // namespace
