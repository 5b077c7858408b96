/*
 * Draws the picture animations, the zoom views and then the remaining layers in one phase, and
 * turns a left click into a decision while the interpreter is unlinked.
 */
#include "game/presentation/message/CDrawMessage.h"

#include "game/runtime/interpreter/CGameMain.h"
#include "platform/win/WinMessages.h"

CDrawMessage::CDrawMessage(CGameMain& game) : m_game(game)
{
    SetNames("CDrawMessage", "CDrawMessage::【メッセージ表示を管理】");
    SetPhase(1, &CDrawMessage::Process);
}

std::uint32_t CDrawMessage::Start(CDirectDrawSurface* target)
{
    m_target = target;
    return CBaseTask::Start(kPriority);
}

int CDrawMessage::Suspend(int flag)
{
    CBaseTask::Suspend(flag);
    return 1;
}

void CDrawMessage::Process()
{
    m_game.DrawImageAnimations(m_target);
    m_game.UpdateZoomObjects(m_target);
    // Tested after the first two calls, which therefore go on in game mode 1; an unset callback
    // counts as no movie.
    if ((m_movieListed && m_movieListed()) || m_game.GetGameMode() == 1)
        return;
    m_game.DrawAll(m_target);
}

LRESULT CDrawMessage::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN && !m_game.IsLinked() && m_game.Decide(1)) {
        m_game.StopSkip();
        m_game.StopAuto();
    }
    return CBaseTask::OnMessage(hwnd, msg, wParam, lParam);
}
