// What the menu screens share with play: the surfaces they draw and fade
// on, the interpreter that may have opened them, and the dialog.
#include "game/runtime/interpreter/CGamePlay.h"

#include "game/runtime/app/CAdvApp.h"

MenuScreenServices CGamePlay::MakeScreenServices()
{
    MenuScreenServices services;
    services.back = m_app.GetDraw().GetBackSurface();
    services.work[0] = &m_app.GetWorkSurface(0);
    services.work[1] = &m_app.GetWorkSurface(1);
    services.cross = &m_transitions.cross;
    services.interpreter = &m_game;
    services.isYesNoOpen = [this] { return m_game.IsYesNoOpen(); };
    services.redrawPlay = [this](CDirectDrawSurface* target, int withWindows) { m_game.Redraw(target, withWindows); };
    services.suspendOverlays = [this](int flag) { m_game.SuspendOverlays(flag); };
    return services;
}

std::function<int(std::string_view name, CDirectDrawSurface& surface)> CGamePlay::PictureLoader()
{
    CFileAccess& files = m_app.GetFileAccess();
    return [&files](std::string_view name, CDirectDrawSurface& surface) {
        files.LoadSurface(name, &surface);
        return surface.GetWidth() > 0 ? 1 : 0;
    };
}
