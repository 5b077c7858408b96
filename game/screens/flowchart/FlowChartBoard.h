// What the flow chart shows and where its links lead: the page, its 22
// chips and their looks, lit from the global variables. The screen task
// loads the page's pictures, draws the chips as told and carries out the
// actions answered here.
#pragma once

#include "game/screens/flowchart/FlowChip.h"
#include "game/screens/flowchart/FlowChartPages.h"

#include <array>

class CVariableTable;

class FlowChartBoard {
public:
    static constexpr int kMaxChips = FlowChartPages::kMaxChips;

    enum Mode { kFromTitle = 0, kFromPlay = 1 };

    struct Action {
        enum Kind { kNone, kOpenPage, kLeave };
        Kind kind = kNone;
        int page = 0; // for kOpenPage
        friend bool operator==(const Action&, const Action&) = default;
    };

    // The page the chart opens on: 0 from the title; from play the chart of
    // flow_flg, or -1 when flow_flg names no route.
    static int StartPage(int mode, CVariableTable& vars);
    // Remembers the mode and sets the start page; 0 with nothing changed
    // when there is none, so a bad flow_flg leaves play running.
    int Open(int mode, CVariableTable& vars);

    // Clears all 22 chips (shown, everything else 0), stores the page and
    // fills its chips; on the first West-town chart the link to the second
    // is hidden until its first scene has been reached.
    void SetPage(int page, CVariableTable& vars);

    int GetMode() const { return m_mode; }
    int GetPage() const { return m_page; }
    int GetChipCount() const { return m_chipCount; }
    const FlowChip& GetChip(int chip) const;
    const char* GetBackgroundName() const { return FlowChartPages::Page(m_page).background; }
    const char* GetChipPictureName() const { return FlowChartPages::Page(m_page).chipPicture; }

    // Empty flag, or a variable of that name at 1 (an unknown name reads 0).
    int IsUnlocked(int chip, CVariableTable& vars) const;
    // 1 when (x, y) lies in the chip's rectangle, edges included; a chip
    // the page does not fill is never hit.
    int HitButton(int chip, int x, int y) const;
    // Whether the chip is drawn from its lit look with the mouse at (x, y):
    // an unlocked flag chip always, an unlocked button when hovered.
    bool IsLit(int chip, int x, int y, CVariableTable& vars) const;

    // A left click at (x, y) in the interact state: the first link of the
    // page, in chip order, that applies. Back leaves when play opened the
    // chart and otherwise returns to the route selection.
    Action OnClick(int x, int y, bool ownerIsInterpreter, CVariableTable& vars) const;
    // A right click: from the title a chart returns to the route
    // selection; otherwise the screen is left.
    Action OnRightRelease() const;

private:
    int m_mode = kFromTitle;
    int m_page = 0;
    int m_chipCount = 0;
    std::array<FlowChip, kMaxChips> m_chips{};
};
