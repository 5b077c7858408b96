/*
 * Puts the flow-chart board on screen and turns mouse input into page changes. The board decides
 * what a click or a right release means and answers with an action; Act then carries it out,
 * either by setting a page and entering again or by leaving. The board's current page names the
 * two pictures, so the board has to be set before LoadPictures runs.
 */
#include "game/screens/flowchart/CFlowChart.h"

#include "engine/util/CLogFile.h"
#include "engine/util/CMouse.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

} // namespace

CFlowChart::CFlowChart() : CMenuScreen("CFlowChart", "CFlowChart::【フローチャート】")
{
    SetPhase(0, &CFlowChart::Update);
}

CFlowChart::~CFlowChart() = default;

int CFlowChart::Open(CBaseTask* owner, Callback callback, int mode)
{
    if (Running())
        return 0;
    // flow_flg comes from scripts and saves: a value that names no route
    // is refused before anything starts, so play goes on where it was.
    if (!m_board.Open(mode, Variables()))
        return 0;
    return CMenuScreen::Open(owner, std::move(callback));
}

void CFlowChart::LoadResources() { LoadPictures(); }

void CFlowChart::ReleaseResources()
{
    m_background.Release();
    m_chips.Release();
}

void CFlowChart::LoadPictures()
{
    // Released first, so that a picture that fails to load does not leave the former page's
    // picture on screen.
    ReleaseResources();
    if (!m_loadPicture)
        return;
    // A missing picture leaves the page empty; its chips still react.
    if (!m_loadPicture(m_board.GetBackgroundName(), m_background))
        EngineLog().Printf("CFlowChart::SetPage %s がありません", m_board.GetBackgroundName());
    if (!m_loadPicture(m_board.GetChipPictureName(), m_chips))
        EngineLog().Printf("CFlowChart::SetPage %s がありません", m_board.GetChipPictureName());
}

void CFlowChart::SetPage(int page)
{
    m_board.SetPage(page, Variables());
    LoadPictures();
}

void CFlowChart::MousePosition(int& x, int& y) const
{
    if (DialogOpen()) {
        // (0, 0) lies outside every button of the page tables; the leftmost one starts at x 51.
        x = y = 0;
        return;
    }
    x = CMouse::GetX();
    y = CMouse::GetY();
}

int CFlowChart::HitButton(int chip) const
{
    int x = 0, y = 0;
    MousePosition(x, y);
    return m_board.HitButton(chip, x, y);
}

void CFlowChart::DrawChart(CDirectDrawSurface* target)
{
    if (!target)
        return;
    int x = 0, y = 0;
    MousePosition(x, y);
    target->Blt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
    for (int i = 0; i < m_board.GetChipCount(); ++i) {
        const FlowChip& chip = m_board.GetChip(i);
        if (!chip.shown)
            continue;
        // Both looks share the chip's size, so only the source corner changes: the first route
        // button comes from (400, 0) when dark and from (0, 0) when lit.
        const bool lit = m_board.IsLit(i, x, y, Variables());
        target->Blt(chip.x, chip.y, chip.w, chip.h, &m_chips, lit ? chip.litX : chip.normalX,
                    lit ? chip.litY : chip.normalY, 1);
    }
}

void CFlowChart::Act(const FlowChartBoard::Action& action)
{
    switch (action.kind) {
    case FlowChartBoard::Action::kOpenPage:
        SetPage(action.page);
        m_state = kEnter;
        break;
    case FlowChartBoard::Action::kLeave:
        m_state = kLeave;
        break;
    case FlowChartBoard::Action::kNone:
        break;
    }
}

void CFlowChart::Update()
{
    if (m_click && m_state == kInteract) {
        int x = 0, y = 0;
        MousePosition(x, y);
        Act(m_board.OnClick(x, y, OpenedFromPlay(), Variables()));
    }
    // Dropped in every state, so a click made outside the interact state is not acted on later.
    m_click = 0;
}

void CFlowChart::OnBack() { Act(m_board.OnRightRelease()); }
