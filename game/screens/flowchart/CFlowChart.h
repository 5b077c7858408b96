// The flow chart: the route selection and the six route charts, each scene,
// branch and ending a chip lit once the player has passed it. The title
// opens it on the route selection (mode 0); play opens it on the chart of
// the current route, chosen by flow_flg (mode 1).
//
// It follows the menu screens' life cycle, with its clicks taken in phase
// 0: a page change is the new page followed by state 0, so the new page
// fades in over the old one in the same frame's phase 1.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/runtime/script/CVariableTable.h"
#include "game/screens/flowchart/FlowChartBoard.h"
#include "game/screens/layout/CMenuScreen.h"

#include <functional>
#include <string_view>

class CFlowChart : public CMenuScreen {
public:
    // A picture of the picture archive into surface; 1 loaded.
    using PictureLoader = std::function<int(std::string_view name, CDirectDrawSurface& surface)>;

    CFlowChart();
    ~CFlowChart() override;

    // The variables the chips are lit from and flow_flg is read from, and
    // where the pages' pictures come from (neither owned).
    void SetVariables(CVariableTable* variables) { m_variables = variables; }
    void SetPictureLoader(PictureLoader loader) { m_loadPicture = std::move(loader); }

    // 1 opened; 0 when the screen already runs or, from play, when
    // flow_flg names no route: then nothing changes and the opener stays.
    int Open(CBaseTask* owner, Callback callback, int mode);

    // The page, its chips and its pictures.
    void SetPage(int page);
    // 1 when the mouse lies in the chip's rectangle, edges included.
    int HitButton(int chip) const;
    void DrawChart(CDirectDrawSurface* target);
    // Phase 0: the click of the interact state.
    void Update();

    const FlowChartBoard& GetBoard() const { return m_board; }
    int GetMode() const { return m_board.GetMode(); }
    int GetPage() const { return m_board.GetPage(); }

protected:
    void LoadResources() override;
    void ReleaseResources() override;
    void DrawScreen(CDirectDrawSurface* target) override { DrawChart(target); }
    void OnBack() override;
    Overlays OverlayRule() const override { return Overlays::kWhenOpenedFromPlay; }
    InputRules Rules() const override { return {true, true, true}; }

private:
    // The mouse as the chart sees it: nowhere while a question is open, so
    // no button lights up under it.
    void MousePosition(int& x, int& y) const;
    void Act(const FlowChartBoard::Action& action);
    void LoadPictures();
    CVariableTable& Variables() { return m_variables ? *m_variables : m_noVariables; }

    CVariableTable* m_variables = nullptr;
    // Without a table every flag reads 0.
    CVariableTable m_noVariables;
    PictureLoader m_loadPicture;
    FlowChartBoard m_board;
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_chips;
};
