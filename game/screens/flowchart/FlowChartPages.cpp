/*
 * Holds the fixed layout of the seven flow-chart pages and finds a page by its number or by a
 * flow_flg value. Each page joins a background, a chip picture and a table of chips, and each chip
 * row gives its place on screen, its two looks in the chip picture, its kind and its flag. Page
 * and PageForFlowFlg treat bad input differently: the first falls back to the route selection, the
 * second answers -1 so that the caller can refuse. Everything is constant data, so the references,
 * names and spans handed out stay valid for the whole run.
 */
#include "game/screens/flowchart/FlowChartPages.h"

#include "game/screens/flowchart/FlowChip.h"

#include <iterator>

namespace {

// Marks the rows that light up only under the mouse. The first five buttons of page 0 carry a flag
// and stay dark until it is set; the other buttons have an empty flag and are always unlocked. A
// row's position is its chip number, and the board's links refer to buttons by it: on page 2, row
// 17 leads to page 3 and row 18 goes back. A row inserted above them would move those links to the
// wrong chips.
constexpr std::int32_t kButton = FlowChip::kButton;
// Marks the rows that are lit by their flag alone, with or without the mouse. Their two looks are
// stacked in the chip picture, the lit one 48 pixels above the dark one: the first chip of page 1
// is dark at (0, 48) and lit at (0, 0). One flag may serve several chips: g_West2-01 lights row 14
// of page 2 and row 0 of page 3.
constexpr std::int32_t kFlagChip = FlowChip::kFlagChip;

// x, y, w, h, normal source, lit source, kind, flag.
// Page 0: route selection.
constexpr FlowChipEntry kPage0[] = {
    {156, 90, 400, 80, 400, 0, 0, 0, kButton, "g_flow_prologue"},
    {156, 180, 400, 80, 400, 80, 0, 80, kButton, "g_flow_westtown"},
    {156, 275, 400, 80, 400, 160, 0, 160, kButton, "g_flow_kurodo"},
    {156, 370, 400, 80, 400, 240, 0, 240, kButton, "g_flow_miyase"},
    {156, 465, 400, 80, 400, 320, 0, 320, kButton, "g_flow_alive"},
    {687, 554, 96, 32, 96, 400, 0, 400, kButton, ""},
};
// Page 1: prologue.
constexpr FlowChipEntry kPage1[] = {
    {292, 90, 48, 48, 0, 48, 0, 0, kFlagChip, "g_Prologue-01"},
    {292, 157, 48, 48, 48, 48, 48, 0, kFlagChip, "g_Prologue-02"},
    {292, 223, 48, 48, 96, 48, 96, 0, kFlagChip, "g_Prologue-03"},
    {292, 288, 48, 48, 144, 48, 144, 0, kFlagChip, "g_Prologue-04"},
    {292, 354, 48, 48, 192, 48, 192, 0, kFlagChip, "g_Prologue-05"},
    {292, 421, 48, 48, 240, 48, 240, 0, kFlagChip, "g_Prologue-06"},
    {292, 487, 48, 48, 288, 48, 288, 0, kFlagChip, "g_Prologue-07"},
    {385, 100, 64, 48, 0, 144, 0, 96, kFlagChip, "g_Prologue-zap01"},
    {385, 165, 64, 48, 64, 144, 64, 96, kFlagChip, "g_Prologue-zap02"},
    {385, 229, 64, 48, 128, 144, 128, 96, kFlagChip, "g_Prologue-zap03"},
    {385, 292, 64, 48, 192, 144, 192, 96, kFlagChip, "g_Prologue-zap04"},
    {385, 364, 64, 48, 256, 144, 256, 96, kFlagChip, "g_Prologue-zap05"},
    {385, 429, 64, 48, 320, 144, 320, 96, kFlagChip, "g_Prologue-zap06"},
    {460, 165, 64, 48, 0, 240, 0, 192, kFlagChip, "g_Prologue-zap07"},
    {464, 364, 64, 48, 64, 240, 64, 192, kFlagChip, "g_Prologue-zap08"},
    {545, 364, 64, 48, 0, 336, 0, 288, kFlagChip, "g_Prologue-zap09"},
    {623, 364, 64, 48, 0, 432, 0, 384, kFlagChip, "g_Prologue-zap10"},
    {703, 364, 64, 48, 0, 528, 0, 480, kFlagChip, "g_Prologue-zap11"},
    {534, 437, 88, 48, 64, 336, 64, 288, kFlagChip, "g_Prologue-bad01"},
    {400, 509, 88, 48, 0, 624, 0, 576, kFlagChip, "g_Prologue-ED"},
    {510, 509, 88, 48, 0, 720, 0, 672, kFlagChip, "g_alive-st"},
    {700, 550, 96, 32, 96, 768, 0, 768, kButton, ""},
};
// Page 2: west town.
constexpr FlowChipEntry kPage2[] = {
    {292, 90, 48, 48, 0, 48, 0, 0, kFlagChip, "g_West-01"},
    {292, 157, 48, 48, 48, 48, 48, 0, kFlagChip, "g_West-02"},
    {292, 223, 48, 48, 96, 48, 96, 0, kFlagChip, "g_West-03"},
    {292, 288, 48, 48, 144, 48, 144, 0, kFlagChip, "g_West-04"},
    {292, 354, 48, 48, 192, 48, 192, 0, kFlagChip, "g_West-05"},
    {292, 421, 48, 48, 240, 48, 240, 0, kFlagChip, "g_West-06"},
    {292, 487, 48, 48, 288, 48, 288, 0, kFlagChip, "g_West1-ED"},
    {384, 92, 64, 48, 0, 144, 0, 96, kFlagChip, "g_West-zap01"},
    {384, 159, 64, 48, 0, 240, 0, 192, kFlagChip, "g_West-zap02"},
    {384, 292, 64, 48, 0, 432, 0, 384, kFlagChip, "g_West-zap03"},
    {384, 360, 64, 48, 0, 528, 0, 480, kFlagChip, "g_West-zap05"},
    {384, 422, 64, 48, 0, 624, 0, 576, kFlagChip, "g_West-zap06"},
    {464, 360, 64, 48, 0, 720, 0, 672, kFlagChip, "g_West-zap04"},
    {463, 422, 64, 48, 0, 816, 0, 768, kFlagChip, "g_West-zap07"},
    {400, 508, 88, 48, 0, 912, 0, 864, kFlagChip, "g_West2-01"},
    {83, 225, 88, 48, 0, 1008, 0, 960, kFlagChip, "g_West-bad01"},
    {179, 225, 88, 48, 0, 1104, 0, 1056, kFlagChip, "g_West-bad02"},
    {532, 550, 128, 48, 0, 1200, 0, 1152, kButton, ""},
    {700, 550, 96, 32, 96, 1248, 0, 1248, kButton, ""},
};
// Page 3: west town, second part.
constexpr FlowChipEntry kPage3[] = {
    {292, 90, 48, 48, 0, 48, 0, 0, kFlagChip, "g_West2-01"},
    {292, 157, 48, 48, 48, 48, 48, 0, kFlagChip, "g_West2-02"},
    {292, 223, 48, 48, 96, 48, 96, 0, kFlagChip, "g_West2-03"},
    {292, 288, 48, 48, 144, 48, 144, 0, kFlagChip, "g_West2-04"},
    {268, 356, 88, 48, 0, 144, 0, 96, kFlagChip, "g_West2-divide"},
    {247, 430, 56, 48, 0, 240, 0, 192, kFlagChip, "g_West2-A"},
    {334, 430, 56, 48, 0, 336, 0, 288, kFlagChip, "g_West2-B"},
    {375, 90, 88, 48, 0, 432, 0, 384, kFlagChip, "g_West2-bad01"},
    {385, 159, 64, 48, 0, 528, 0, 480, kFlagChip, "g_West2-zap01"},
    {385, 224, 64, 48, 0, 624, 0, 576, kFlagChip, "g_West2-zap02"},
    {385, 292, 64, 48, 0, 720, 0, 672, kFlagChip, "g_West2-zap03"},
    {465, 159, 64, 48, 0, 912, 0, 864, kFlagChip, "g_West2-zap04"},
    {465, 224, 64, 48, 0, 1008, 0, 960, kFlagChip, "g_West2-zap05"},
    {465, 292, 64, 48, 0, 1104, 0, 1056, kFlagChip, "g_West2-zap06"},
    {546, 159, 88, 48, 0, 1200, 0, 1152, kFlagChip, "g_West2-bad02"},
    {379, 371, 88, 48, 0, 816, 0, 768, kFlagChip, "g_West2-bad03"},
    {51, 551, 128, 48, 0, 1296, 0, 1248, kButton, ""},
    {700, 550, 96, 32, 96, 1344, 0, 1344, kButton, ""},
};
// Page 4: kurodo.
constexpr FlowChipEntry kPage4[] = {
    {292, 90, 48, 48, 0, 48, 0, 0, kFlagChip, "g_kur-01"},
    {292, 157, 48, 48, 48, 48, 48, 0, kFlagChip, "g_kur-02"},
    {292, 223, 48, 48, 96, 48, 96, 0, kFlagChip, "g_kur-03"},
    {292, 288, 48, 48, 144, 48, 144, 0, kFlagChip, "g_kur-04"},
    {292, 354, 48, 48, 192, 48, 192, 0, kFlagChip, "g_kur-05"},
    {292, 421, 48, 48, 240, 48, 240, 0, kFlagChip, "g_kur-06"},
    {272, 486, 88, 48, 0, 144, 0, 96, kFlagChip, "g_kur-NED"},
    {384, 94, 64, 48, 0, 240, 0, 192, kFlagChip, "g_kur-zap01"},
    {375, 156, 88, 48, 0, 336, 0, 288, kFlagChip, "g_kur-bad01"},
    {383, 225, 64, 48, 0, 432, 0, 384, kFlagChip, "g_kur-zap02"},
    {377, 291, 88, 48, 0, 528, 0, 480, kFlagChip, "g_kur-bad02"},
    {376, 353, 88, 48, 0, 624, 0, 576, kFlagChip, "g_kur-TED"},
    {385, 423, 64, 48, 0, 720, 0, 672, kFlagChip, "g_kur-zap03"},
    {700, 550, 96, 32, 96, 768, 0, 768, kButton, ""},
};
// Page 5: miyase.
constexpr FlowChipEntry kPage5[] = {
    {292, 90, 48, 48, 0, 48, 0, 0, kFlagChip, "g_miya-01"},
    {292, 157, 48, 48, 48, 48, 48, 0, kFlagChip, "g_miya-02"},
    {292, 223, 48, 48, 96, 48, 96, 0, kFlagChip, "g_miya-03"},
    {292, 288, 48, 48, 144, 48, 144, 0, kFlagChip, "g_miya-04"},
    {279, 346, 88, 48, 0, 144, 0, 96, kFlagChip, "g_miya-TED"},
    {374, 90, 88, 48, 0, 240, 0, 192, kFlagChip, "g_miya-bad01"},
    {383, 162, 64, 48, 0, 336, 0, 288, kFlagChip, "g_miya-zap01"},
    {393, 223, 88, 48, 0, 432, 0, 384, kFlagChip, "g_miya-NED"},
    {383, 293, 64, 48, 0, 528, 0, 480, kFlagChip, "g_miya-zap02"},
    {478, 90, 88, 48, 0, 624, 0, 576, kFlagChip, "g_miya-bad02"},
    {700, 550, 96, 32, 96, 672, 0, 672, kButton, ""},
};
// Page 6: east town.
constexpr FlowChipEntry kPage6[] = {
    {292, 90, 48, 48, 0, 48, 0, 0, kFlagChip, "g_Alive-01"},
    {292, 157, 48, 48, 48, 48, 48, 0, kFlagChip, "g_Alive-02"},
    {292, 223, 48, 48, 96, 48, 96, 0, kFlagChip, "g_Alive-03"},
    {292, 288, 48, 48, 144, 48, 144, 0, kFlagChip, "g_Alive-04"},
    {292, 354, 48, 48, 192, 48, 192, 0, kFlagChip, "g_Alive-05"},
    {292, 421, 48, 48, 240, 48, 240, 0, kFlagChip, "g_Alive-06"},
    {240, 175, 48, 48, 0, 144, 0, 96, kFlagChip, "g_Alive-A"},
    {343, 175, 48, 48, 0, 240, 0, 192, kFlagChip, "g_Alive-B"},
    {383, 229, 64, 48, 0, 336, 0, 288, kFlagChip, "g_Alive-zap01"},
    {463, 229, 64, 48, 0, 816, 0, 768, kFlagChip, "g_Alive-zap02"},
    {543, 229, 64, 48, 0, 912, 0, 864, kFlagChip, "g_Alive-zap03"},
    {376, 288, 88, 48, 0, 432, 0, 384, kFlagChip, "g_Alive-bad01"},
    {376, 359, 88, 48, 0, 528, 0, 480, kFlagChip, "g_Alive-bad02"},
    {376, 420, 88, 48, 0, 624, 0, 576, kFlagChip, "g_Alive-bad03"},
    {226, 482, 72, 48, 0, 1008, 0, 960, kFlagChip, "g_Alive-ED1"},
    {314, 482, 72, 48, 0, 1104, 0, 1056, kFlagChip, "g_Alive-confusion"},
    {376, 93, 88, 48, 0, 720, 0, 672, kFlagChip, "g_Alive-bad04"},
    {700, 550, 96, 32, 96, 1152, 0, 1152, kButton, ""},
};

// The position in this array is the page number used by the links and by PageForFlowFlg, so the
// order must not change on its own. The file names go to the picture loader exactly as written;
// the third background begins with full-width letters, and plain ones would make a different name.
// Each span takes its length from its table, so a page's chip count follows when rows are added.
// With fewer entries than kPageCount the code would still compile, but the last pages would have
// null names.
constexpr FlowPageEntry kPages[FlowChartPages::kPageCount] = {
    {"flowChart選択画面BG.bmp", "flowChart選択画面ボタン.bmp", kPage0},
    {"Prologue_BG.bmp", "Prologueチップ.bmp", kPage1},
    {"Ｗｅｓｔtown_BG.bmp", "Westtownチップ.bmp", kPage2},
    {"Westtown2_BG.bmp", "Westtown2チップ.bmp", kPage3},
    {"kurodo_BG.bmp", "kurodoチップ.bmp", kPage4},
    {"miyase_BG.bmp", "miyaseチップ.bmp", kPage5},
    {"Easttownflow_BG.bmp", "Easttownチップ.bmp", kPage6},
};

// Page 1 is the longest page and fills the board's chip array exactly. Adding a row to it stops
// the build until kMaxChips is raised too; without this check SetPage would silently cut off the
// extra row. The other tables are not checked here, so a page that outgrows page 1 needs the same
// care.
static_assert(std::size(kPage1) == FlowChartPages::kMaxChips);

} // namespace

// Never fails: both -1 and 7 give the route selection, so callers can use the names and chips
// without a test of their own.
const FlowPageEntry& FlowChartPages::Page(int page)
{
    return kPages[page >= 0 && page < kPageCount ? page : kSelectionPage];
}

// Translates a route number into a page number through a small table, because the two orders
// differ. Routes 0 and 1 give pages 1 and 2, but route 2 gives page 4, since page 3 is the second
// part of the west town.
int FlowChartPages::PageForFlowFlg(int flowFlg)
{
    // The second West-town chart is route 5: play can open it directly.
    static constexpr int kChartOfRoute[] = {1, 2, 4, 5, 6, 3};
    // Both ends are tested before the lookup, so only 0 to 5 reach the table. The size is cast to
    // int to keep the comparison signed.
    if (flowFlg < 0 || flowFlg >= static_cast<int>(std::size(kChartOfRoute)))
        return -1;
    // Page 0 is not among the results, so a route never opens the route selection.
    return kChartOfRoute[flowFlg];
}
