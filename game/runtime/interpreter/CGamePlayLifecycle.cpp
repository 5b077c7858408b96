// Play's start and end and the title, joined to the application: the
// cross-fades and waits, the logo movie, the title music, the overlays and
// the files play writes when it ends.
#include "game/runtime/interpreter/CGamePlay.h"

#include "engine/app/CEngineGlobals.h"
#include "engine/util/CLogFile.h"
#include "game/presentation/button/CSystemButtonManager.h"
#include "game/runtime/app/CAdvApp.h"
#include "game/runtime/script/ArchiveFileReader.h"

void CGamePlay::WireLifecycle()
{
    CFileAccess& files = m_app.GetFileAccess();

    GameMainLinks& links = m_game.GetLinks();
    links.readSystemData = [this] { m_game.ReadSystemData(kSystemDataFile); };
    links.writeSystemData = [this] { m_game.WriteSystemData(kSystemDataFile); };
    // The overlays: the message display and the system-button bar.
    links.startOverlays = [this] {
        m_drawMessage.Start(m_app.GetDraw().GetBackSurface());
        m_app.StartSystemButtons();
        if (m_game.GetLinks().showSystemBar)
            m_game.GetLinks().showSystemBar(m_game.GetSystemBar());
    };
    links.endOverlays = [this] {
        m_drawMessage.Suspend(1);
        m_app.EndSystemButtons();
    };
    links.suspendOverlays = [this](int flag) {
        m_drawMessage.Suspend(flag);
        m_app.GetSystemButtons().Suspend(flag);
    };
    links.startCrossFade = [this](std::uint32_t ms, CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture) {
        m_transitions.cross.Start(ms, m_app.GetDraw().GetBackSurface(), oldPicture, newPicture, nullptr, &m_game,
                                  CBaseTask::Resume(&CGameMain::OnTransitionEnd));
    };
    // The application's question, unless the dialog is joined to play
    // directly. Without a dialog a question counts as answered YES, as the
    // application's own questions do.
    if (!links.isDialogOpen)
        links.isDialogOpen = [this] {
            CYesNoServices* yesNo = m_app.GetYesNoServices();
            return yesNo && yesNo->IsOpen() ? 1 : 0;
        };
    if (!links.openDialog)
        links.openDialog = [this](int kind) {
            if (CYesNoServices* yesNo = m_app.GetYesNoServices())
                yesNo->Show(kind);
        };
    if (!links.dialogAnswer)
        links.dialogAnswer = [this] {
            CYesNoServices* yesNo = m_app.GetYesNoServices();
            return yesNo ? yesNo->GetResult() : 1;
        };
    links.workSurface = [this](int index) { return &m_app.GetWorkSurface(index); };
    links.reloadVariables = [this] { m_app.LoadVariables(); };
    links.saveReadState = [this] { m_app.SaveReadState(); };
    links.returnToTitle = [this] { m_game.ReturnToTitle(); };
    links.openSaveScreen = [this] { return m_game.OpenSaveScreen(); };
    links.openConfigScreen = [this] { m_game.OpenConfig(); };
    links.showReturnScreen = [this](int mode) {
        // A replay comes back to the screen that started it; a screen that
        // cannot take it back, and every other mode, to the title's menu.
        int shown = 0;
        switch (mode) {
        case 1:
            shown = m_modeCg.Resume();
            break;
        case 2:
            shown = m_modeScene.Resume();
            break;
        case 3:
            shown = m_musicRoom.Resume();
            break;
        default:
            break;
        }
        if (shown)
            return;
        if (mode != 0)
            EngineLog().Printf("CGamePlay::ReturnToTitle モード %d の画面に戻れないのでタイトルに戻ります", mode);
        m_title.Start(1);
    };

    TitleLinks title;
    title.loadPicture = PictureLoader();
    title.loadLayout = [&files](ScreenLayout& layout, std::string_view name) { layout.Load(files, name); };
    title.variable = [this](std::string_view name) { return m_app.GetVariableTable().GetValue(name); };
    title.playMovie = [this](std::string_view path) {
        m_movie.SetBackSurface(m_app.GetDraw().GetBackSurface());
        const bool started = m_movie.Play(path, 1, nullptr);
        m_movie.SetSkippable(1);
        return started;
    };
    title.isMovieFinished = [this] { return m_movie.GetFinished(); };
    title.isMusicPlaying = [this] {
        CSoundProcess* channel = GetSoundChannels().GetSystemChannel(0);
        return channel ? channel->IsPlaying() : 0;
    };
    title.playMusic = [this](std::string_view name) { GetSoundChannels().PlaySystemSound(0, name, 1, 0); };
    title.stopMusic = [this] { GetSoundChannels().StopSystemChannel(0, 0); };
    title.setGameMode = [this](int mode) { m_game.SetGameMode(mode); };
    title.startGame = [this](std::string_view script, std::string_view saveFile) {
        return m_game.StartGame(script, saveFile);
    };
    title.isYesNoOpen = [this] { return m_game.IsYesNoOpen(); };
    title.requestQuit = [this] { m_app.RequestQuit(1); };
    title.enableTitleMenu = [this](int enabled) { m_app.EnableTitleMenu(enabled); };
    // The screens (each wired in its own CGamePlay*.cpp).
    title.openConfig = [this](CBaseTask& owner) {
        return m_config.Open(&owner, CBaseTask::Resume(&CBaseTask::OnTransitionEnd));
    };
    title.openMusicRoom = [this](CBaseTask& owner) {
        return m_musicRoom.Start(&owner, CBaseTask::Resume(&CBaseTask::OnTransitionEnd));
    };
    m_title.SetLinks(std::move(title));
}

void CGamePlay::PrepareTargets()
{
    CDirectDrawSurface* back = m_app.GetDraw().GetBackSurface();
    m_game.SetTarget(back);
    m_game.SetSurfaceFormat(back->GetPixelFormat());
    m_title.SetServices(back, &m_transitions.cross, &m_transitions.timeWait);
}

void CGamePlay::StartFirstScreen()
{
    // The circle transitions read the tables the engine built for the
    // screen's size.
    if (CFxTables* fx = EngineFxTables())
        m_transitions.circle.SetTables(fx);
    PrepareTargets();
    m_game.ReadHighlightList(kHighlightFile);
    if (m_firstScreen == FirstScreen::kTitle) {
        m_title.Start(0);
        return;
    }
    if (!m_game.StartScript(kFirstScript)) {
        EngineLog().Printf("CGamePlay::StartFirstScreen %s を始められません", kFirstScript);
        return;
    }
    m_game.GetLinks().startOverlays();
}
