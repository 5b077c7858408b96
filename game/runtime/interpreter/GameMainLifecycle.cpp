// How a play starts and ends, and what the interpreter offers the screens:
// the openers with their refusals, the yes/no questions and the overlays.
#include "game/runtime/interpreter/CGameMain.h"

#include "engine/util/CLogFile.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/runtime/script/CVariableTable.h"

namespace {

// Releasing first lets a surface that already exists be made again, and the fill keeps the last
// play's picture from showing in the next one.
void MakeBlack(CDirectDrawSurface& surface, int format)
{
    surface.Release();
    surface.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, format);
    surface.Fill(0, 0, 0);
}

} // namespace

// Modes 0 and 1 write 0 to the script's g_scene_mode, modes 2 and 3 write 1. A mode outside 0..3,
// say 7, leaves the variable alone, yet m_gameMode still takes it.
void CGameMain::SetGameMode(int mode)
{
    if (mode >= 0 && mode < 4 && m_variables)
        m_variables->SetValue("g_scene_mode", mode >= 2 ? 1 : 0);
    m_gameMode = mode;
}

int CGameMain::InitScreen(std::string_view script)
{
    m_animationRunning = 0;
    MakeBlack(m_life.frame, m_surfaceFormat);
    MakeBlack(m_life.oldFrame, m_surfaceFormat);
    // An empty name means kFirstScript. StartGame takes a 0 from here as a script that cannot be
    // played.
    return StartScript(script.empty() ? std::string_view(kFirstScript) : script);
}

int CGameMain::StartGame(std::string_view script, std::string_view saveFile)
{
    // The task is started before the script is tried, which is why the failure path below has to
    // suspend it again.
    Start(kDefaultPriority);
    m_request = kRequestNone;
    if (!InitScreen(script)) {
        EngineLog().Printf("CGameMain::StartGame %.*s から始められません", static_cast<int>(script.size()),
                           script.data());
        Suspend(1);
        return 0;
    }
    if (m_links.startOverlays)
        m_links.startOverlays();
    m_reinitRequest = 0;

    // A save that does not load leaves the play untouched; the play then
    // starts fresh instead of from nothing.
    bool loaded = false;
    if (!saveFile.empty()) {
        // Only an exact 1 counts as loaded; an absent link or another result falls through to the
        // fresh start.
        loaded = m_links.loadGame && m_links.loadGame(saveFile) == 1;
        if (!loaded)
            EngineLog().Printf("CGameMain::StartGame %.*s を読めないので最初から始めます",
                               static_cast<int>(saveFile.size()), saveFile.data());
    }
    // Skipped after a load, because rereading here could overwrite the values the save brought in.
    // The variables are reloaded before the system data is read, so the stored values land on the
    // fresh table.
    if (!loaded) {
        if (m_links.reloadVariables)
            m_links.reloadVariables();
        if (m_links.readSystemData)
            m_links.readSystemData();
    }

    StopSkip();
    StopAuto();
    m_bar.skipLamp = m_bar.autoLamp = 0;
    if (m_variables)
        m_variables->SetValue("g_scene_mode", 0);
    m_gameMode = 0;
    UpdateSceneTitle();
    m_letterboxOn = 0;
    m_letterboxLevel = 0;
    // Only a fresh play hides the group; a loaded one keeps the visibility its save asked for.
    if (!loaded)
        SetGroupVisible(0);

    // The first composed frame fades in over what the screen showed; the
    // first command runs once the fade calls back.
    Redraw(&m_life.frame, 0);
    UpdateZoomObjects(&m_life.frame);
    if (m_target)
        m_life.oldFrame.Blt(0, 0, 800, 600, m_target, 0, 0, 0);
    // Without a fade play goes on at once: a task ended in this pass could
    // not be listed again before the pass is over.
    if (m_links.startCrossFade) {
        End();
        m_links.startCrossFade(kStartFadeMs, &m_life.oldFrame, &m_life.frame);
    }
    return 1;
}

// Frees what one play holds but leaves the task's own state alone: Close suspends it afterwards
// and ReturnToTitle ends it. The object can be started again, since InitScreen makes both frames
// anew.
void CGameMain::Release()
{
    for (WindowFramePair& pair : m_frames) {
        pair.picture.Release();
        pair.textLayer.Release();
    }
    m_nameSurface.Release();
    m_pageIcon.Release();
    m_life.frame.Release();
    m_life.oldFrame.Release();
    // No menu outlives its play.
    m_choices.menu = ChoiceMenu{};
    m_choices.mask = MaskMenu{};
    m_choices.decided = DecidedChoice{};
    m_choices.timed = TimedChoice{};
    ReleaseSoundChannels();
    EndWeather();
    if (m_links.saveReadState)
        m_links.saveReadState();
    m_script.text.clear();
    // Clearing alone keeps the capacity, so the string is also asked to give its memory back.
    m_script.text.shrink_to_fit();
    if (m_links.endOverlays)
        m_links.endOverlays();
}

void CGameMain::Close()
{
    Release();
    Suspend(1);
}

// The screens are closed before the surfaces go. Release leaves m_gameMode as it is, so the return
// screen still learns which mode was played.
int CGameMain::ReturnToTitle()
{
    if (m_links.closeScreens)
        m_links.closeScreens();
    Release();
    End();
    if (m_links.showReturnScreen)
        m_links.showReturnScreen(m_gameMode);
    if (m_links.writeSystemData)
        m_links.writeSystemData();
    return 0;
}

// Uses the two work surfaces only as a pair: if either is missing, both are replaced by the play's
// own frames. The new picture goes into one and the present content of m_target into the other,
// and the fade runs between them.
void CGameMain::FadeIn()
{
    CDirectDrawSurface* fresh = m_links.workSurface ? m_links.workSurface(1) : nullptr;
    CDirectDrawSurface* old = m_links.workSurface ? m_links.workSurface(0) : nullptr;
    if (!fresh || !old) {
        fresh = &m_life.frame;
        old = &m_life.oldFrame;
    }
    Redraw(fresh, 1);
    UpdateZoomObjects(fresh);
    if (m_target)
        old->Blt(0, 0, 800, 600, m_target, 0, 0, 0);
    if (m_links.startCrossFade) {
        // The task is suspended here, where StartGame ends it; without a fade it simply keeps
        // running.
        Suspend(1);
        m_links.startCrossFade(kStartFadeMs, old, fresh);
    }
}

// Shared path of the openers. The title menu is disabled before the screen is tried and enabled
// again if it refuses, so a refusal leaves both menu and play as they were. The caller's name
// serves only the log.
int CGameMain::OpenFromPlay(const char* caller, const std::function<int()>& open)
{
    if (!open) {
        EngineLog().Printf("CGameMain::%s その画面はありません", caller);
        return 0;
    }
    if (m_links.enableTitleMenu)
        m_links.enableTitleMenu(0);
    // Play ends only when the screen opened and will call it back; ending
    // it otherwise would leave nothing to start it again.
    if (open() != 1) {
        if (m_links.enableTitleMenu)
            m_links.enableTitleMenu(1);
        return 0;
    }
    End();
    return 1;
}

int CGameMain::OpenConfig()
{
    if (!IsLinked() || m_animationRunning)
        return 0;
    return OpenFromPlay("OpenConfig", m_links.configOpen);
}

// Refuses during a dialog or a listed movie as well, but does not look at m_gameMode, unlike the
// save, load and flow chart openers.
int CGameMain::OpenBacklog()
{
    if (!IsLinked() || DialogOpen() || (m_links.isMovieListed && m_links.isMovieListed()) || m_animationRunning)
        return 0;
    return OpenFromPlay("OpenBacklog", m_links.backlogOpen);
}

// Only mode 0 may open this screen, matching SaveGame and LoadGame, which refuse in the other
// modes.
int CGameMain::OpenSaveScreen()
{
    if (m_gameMode != 0 || m_animationRunning || !IsLinked())
        return 0;
    return OpenFromPlay("OpenSaveScreen", m_links.saveOpen);
}

int CGameMain::OpenLoadScreen()
{
    if (m_gameMode != 0 || m_animationRunning || !IsLinked())
        return 0;
    return OpenFromPlay("OpenLoadScreen", m_links.loadOpen);
}

int CGameMain::OpenFlowChart()
{
    if (m_gameMode != 0 || m_animationRunning || !IsLinked())
        return 0;
    return OpenFromPlay("OpenFlowChart", m_links.flowChartOpen);
}

// Only asks the question and notes that an answer is due; nothing is released or ended here.
// ReturnToTitle does that work.
int CGameMain::RequestReturnToTitle()
{
    if (m_animationRunning || !IsLinked())
        return 0;
    if (m_links.openDialog)
        m_links.openDialog(1);
    m_returnToTitlePending = 1;
    return 1;
}

int CGameMain::RequestQuickSave()
{
    if (m_links.openDialog)
        m_links.openDialog(3);
    m_quickSavePending = 1;
    return 1;
}

// A non-zero flag also records a reinit request. Passing 0 later does not withdraw it; StartGame
// clears it for a new play.
void CGameMain::SuspendOverlays(int flag)
{
    if (m_links.suspendOverlays)
        m_links.suspendOverlays(flag);
    if (flag)
        m_reinitRequest = 1;
}

void CGameMain::UpdateSceneTitle()
{
    if (!m_links.setSceneText)
        return;
    // Zeroed so that without a variable table the title goes out with an empty date.
    char date[256] = {};
    if (m_variables)
        m_variables->GetString("DATE", date, sizeof date);
    m_links.setSceneText(m_sceneTitle, date);
}
