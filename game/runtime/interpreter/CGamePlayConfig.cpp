// The configuration screen joined to play and the title: it edits the
// interpreter's settings, switches the application's display, applies the
// volumes to the sound channels and writes the settings file.
#include "game/runtime/interpreter/CGamePlay.h"

#include "game/runtime/app/CAdvApp.h"

void CGamePlay::WireConfig()
{
    m_config.SetServices(MakeScreenServices());
    ConfigLinks links;
    links.loadPicture = PictureLoader();
    links.settings = &m_game.GetSettings();
    links.setFullScreen = [this](int flag) { m_app.SetFullScreen(flag); };
    links.applyVolumes = [this] { m_game.ApplyVolumes(); };
    links.writeSystemData = [this] { return m_game.WriteSystemData(kSystemDataFile); };
    m_config.SetLinks(std::move(links));

    GameMainLinks& game = m_game.GetLinks();
    game.configOpen = [this] { return m_config.Open(&m_game, CBaseTask::Resume(&CGameMain::OnTransitionEnd)); };
    // Going back to the title closes the screen without calling play back;
    // the other screens that close then keep their turn.
    game.closeScreens = [this, others = std::move(game.closeScreens)] {
        if (others)
            others();
        m_config.Close();
    };
}
