// The flow chart joined to play and the title: opened from play on the
// chart of the current route, from the title's appendix on the route
// selection, lit from the application's variables.
#include "game/runtime/interpreter/CGamePlay.h"

#include "game/runtime/app/CAdvApp.h"

void CGamePlay::WireFlowChart()
{
    m_flowChart.SetServices(MakeScreenServices());
    m_flowChart.SetVariables(&m_app.GetVariableTable());
    m_flowChart.SetPictureLoader(PictureLoader());
    m_game.GetLinks().flowChartOpen = [this] {
        return m_flowChart.Open(&m_game, CBaseTask::Resume(&CGameMain::OnTransitionEnd), 1);
    };
    m_title.GetLinks().openFlowChart = [this](CBaseTask& owner) {
        return m_flowChart.Open(&owner, CBaseTask::Resume(&CBaseTask::OnTransitionEnd), 0);
    };
}
