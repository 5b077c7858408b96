// The CG gallery and the scene replay joined to play: the archives they
// read, the flags and seen pictures that unlock their thumbnails, the title
// music, the start of a replay and the window menu's return item.
#include "game/runtime/interpreter/CGamePlay.h"

#include "game/runtime/app/CAdvApp.h"

void CGamePlay::WireExtras()
{
    CFileAccess& files = m_app.GetFileAccess();
    ExtrasScreenLinks links;
    links.loadPicture = PictureLoader();
    links.loadLayout = [&files](ScreenLayout& layout, std::string_view name) { layout.Load(files, name); };
    links.loadList = [&files](ExtraList& list, std::string_view name) { list.Load(files, name); };
    links.variables = &m_app.GetVariableTable();
    links.isCgSeen = [this](std::string_view picture) { return m_game.IsCgSeen(picture); };
    links.isMusicPlaying = [this] {
        CSoundProcess* channel = GetSoundChannels().GetSystemChannel(0);
        return channel ? channel->IsPlaying() : 0;
    };
    links.playMusic = [this](std::string_view name) { GetSoundChannels().PlaySystemSound(0, name, 1, 0); };
    links.stopMusic = [this] { GetSoundChannels().StopSystemChannel(0, 0); };
    links.startGame = [this](std::string_view script) { return m_game.StartGame(script, {}); };
    links.setGameMode = [this](int mode) { m_game.SetGameMode(mode); };
    links.requestQuit = [this] { m_app.RequestQuit(1); };
    links.setTitleMenuText = [this](int which) { m_app.SetTitleMenuText(which); };
    links.enableTitleMenu = [this](int enabled) { m_app.EnableTitleMenu(enabled); };

    m_modeCg.SetLinks(links);
    m_modeCg.SetServices(MakeScreenServices());
    m_modeScene.SetLinks(std::move(links));
    m_modeScene.SetServices(MakeScreenServices());

    // The pictures the interpreter shows count as seen for the gallery.
    m_game.GetLinks().markCgSeen = [this](std::string_view picture) { m_game.MarkCgSeen(picture); };

    TitleLinks& title = m_title.GetLinks();
    title.openCgGallery = [this](CBaseTask& owner) {
        return m_modeCg.Start(&owner, CBaseTask::Resume(&CBaseTask::OnTransitionEnd));
    };
    title.openSceneReplay = [this](CBaseTask& owner) {
        return m_modeScene.Start(&owner, CBaseTask::Resume(&CBaseTask::OnTransitionEnd));
    };
}
