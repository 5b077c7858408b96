/*
 * Keeps the current page of the flow chart as a working copy of its table and answers what is
 * shown, lit and hit. Open picks the start page and passes it to SetPage, which fills the chips
 * the other methods read. Clicks are looked up in a link table keyed by page and chip number and
 * come back as an Action; nothing here changes page by itself, so the caller has to call SetPage.
 */
#include "game/screens/flowchart/FlowChartBoard.h"

#include "engine/util/CLogFile.h"
#include "game/runtime/data/GameUtil.h"
#include "game/runtime/script/CVariableTable.h"

#include <algorithm>

namespace {

// Both West-town charts link to each other once the second part is open.
constexpr const char* kSecondWestTown = "g_West2-01";

// One clickable chip: the page it is on, its row in that page's table, and what a click on it
// does.
struct Link {
    int page;
    int chip;
    enum Kind { kRoute, kLeave, kBack, kToPage } kind;
    int target; // kRoute and kToPage
};

// Chip numbers are row positions in the page tables, so moving a row there means changing it here.
// Page 3 has no route button on page 0; chip 17 of page 2 leads to it.
constexpr Link kLinks[] = {
    {0, 0, Link::kRoute, 1},  {0, 1, Link::kRoute, 2}, {0, 2, Link::kRoute, 4}, {0, 3, Link::kRoute, 5},
    {0, 4, Link::kRoute, 6},  {0, 5, Link::kLeave, 0}, {1, 21, Link::kBack, 0}, {2, 17, Link::kToPage, 3},
    {2, 18, Link::kBack, 0},  {3, 16, Link::kToPage, 2}, {3, 17, Link::kBack, 0}, {4, 13, Link::kBack, 0},
    {5, 10, Link::kBack, 0},  {6, 17, Link::kBack, 0},
};

} // namespace

int FlowChartBoard::StartPage(int mode, CVariableTable& vars)
{
    if (mode != kFromPlay)
        return FlowChartPages::kSelectionPage;
    return FlowChartPages::PageForFlowFlg(vars.GetValue("flow_flg"));
}

int FlowChartBoard::Open(int mode, CVariableTable& vars)
{
    const int page = StartPage(mode, vars);
    // Tested before any member is written, which keeps the former page and mode on refusal.
    if (page < 0) {
        EngineLog().Printf("FlowChartBoard::Open flow_flg %d names no chart", vars.GetValue("flow_flg"));
        return 0;
    }
    m_mode = mode == kFromPlay ? kFromPlay : kFromTitle;
    SetPage(page, vars);
    return 1;
}

void FlowChartBoard::SetPage(int page, CVariableTable& vars)
{
    // Going from 22 chips to the 6 of page 0 would otherwise leave chips 6 to 21 with their old
    // rectangles.
    m_chips.fill(FlowChip{});
    m_page = page >= 0 && page < FlowChartPages::kPageCount ? page : FlowChartPages::kSelectionPage;
    const FlowPageEntry& recipe = FlowChartPages::Page(m_page);
    m_chipCount = static_cast<int>(std::min<std::size_t>(recipe.chips.size(), kMaxChips));
    for (int i = 0; i < m_chipCount; ++i) {
        const FlowChipEntry& s = recipe.chips[static_cast<std::size_t>(i)];
        FlowChip& c = m_chips[static_cast<std::size_t>(i)];
        c.x = s.x;
        c.y = s.y;
        c.w = s.w;
        c.h = s.h;
        c.normalX = s.normalX;
        c.normalY = s.normalY;
        c.litX = s.litX;
        c.litY = s.litY;
        c.kind = s.kind;
        c.flag = s.flag;
        c.shown = 1;
    }
    // Decided once, when the page is set: a later change of the variable shows only after the next
    // SetPage.
    if (m_page == 2 && vars.GetValue(kSecondWestTown) == 0)
        m_chips[17].shown = 0;
}

const FlowChip& FlowChartBoard::GetChip(int chip) const
{
    // Out-of-range numbers are clamped, not refused: -1 gives chip 0 and 30 gives chip 21.
    return m_chips[static_cast<std::size_t>(std::clamp(chip, 0, kMaxChips - 1))];
}

int FlowChartBoard::IsUnlocked(int chip, CVariableTable& vars) const
{
    const FlowChip& c = GetChip(chip);
    // Only the value 1 unlocks; 2 counts as locked.
    return c.flag.empty() || vars.GetValue(c.flag) == 1;
}

int FlowChartBoard::HitButton(int chip, int x, int y) const
{
    const FlowChip& c = GetChip(chip);
    // A chip the page does not fill has no size: it is not there, not even
    // at (0, 0).
    if (c.w == 0 && c.h == 0)
        return 0;
    return IsPointInRect(x, y, c.x, c.y, c.w, c.h);
}

bool FlowChartBoard::IsLit(int chip, int x, int y, CVariableTable& vars) const
{
    const FlowChip& c = GetChip(chip);
    if (!IsUnlocked(chip, vars))
        return false;
    // A locked route stays dark under the mouse too.
    return c.kind == FlowChip::kFlagChip || HitButton(chip, x, y) != 0;
}

FlowChartBoard::Action FlowChartBoard::OnClick(int x, int y, bool ownerIsInterpreter, CVariableTable& vars) const
{
    for (const Link& link : kLinks) {
        if (link.page != m_page || link.chip >= m_chipCount)
            continue;
        // A hidden chip is not there to be clicked.
        if (!GetChip(link.chip).shown || !HitButton(link.chip, x, y))
            continue;
        switch (link.kind) {
        case Link::kRoute:
            if (IsUnlocked(link.chip, vars))
                return {Action::kOpenPage, link.target};
            // Leaves the switch, not the loop: a locked route goes on to the remaining links and
            // normally ends in the empty action.
            break;
        case Link::kToPage:
            if (vars.GetValue(kSecondWestTown) == 1)
                return {Action::kOpenPage, link.target};
            break;
        case Link::kLeave:
            return {Action::kLeave, 0};
        case Link::kBack:
            if (ownerIsInterpreter)
                return {Action::kLeave, 0};
            return {Action::kOpenPage, FlowChartPages::kSelectionPage};
        }
    }
    return {};
}

FlowChartBoard::Action FlowChartBoard::OnRightRelease() const
{
    if (m_mode == kFromTitle && m_page != FlowChartPages::kSelectionPage)
        return {Action::kOpenPage, FlowChartPages::kSelectionPage};
    return {Action::kLeave, 0};
}
