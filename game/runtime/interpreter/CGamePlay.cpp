/*
 * Joins one game session to the application around it: the constructor hands the game object a
 * table of callbacks and pointers to shared services, so the game reaches files, dialogs, movies
 * and the system bar without holding the application itself. InitSystem is a second stage that
 * loads variables and settings, prepares text and sound, and then wires the individual screens.
 * The remaining methods are small queries and commands that forward to the game, the application
 * or the task manager. Many callbacks capture this object's address, so it must stay in place for
 * as long as they can be called.
 */
#include "game/runtime/interpreter/CGamePlay.h"

#include "engine/app/CEngineGlobals.h"
#include "engine/util/CLogFile.h"
#include "game/presentation/button/CSystemButtonManager.h"
#include "game/runtime/app/CAdvApp.h"
#include "game/runtime/script/CReadState.h"
#include "game/runtime/script/ArchiveFileReader.h"

CGamePlay::CGamePlay(CAdvApp& app)
    : m_app(app), m_formatter(&m_renderer), m_anime(app.GetFileAccess()), m_images(app.GetFileAccess(), m_anime),
      m_drawMessage(m_game)
{
    CFileAccess& files = m_app.GetFileAccess();
    auto loadPicture = PictureLoader();
    // The loader is captured by value because the local variable ends with the constructor, while
    // the formatter keeps calling the closure later.
    m_formatter.SetPictureLoader([loadPicture](const char* name, CDirectDrawSurface& surface) {
        return loadPicture(name, surface);
    });
    GameMainLinks links;
    links.loadPicture = loadPicture;
    // LoadDib's own result is not used here; success is judged by the width afterwards, so a
    // bitmap still 0 wide reports 0.
    links.loadDib = [&files](std::string_view name, CDIB& dib) {
        files.LoadDib(name, &dib);
        return dib.GetWidth() > 0 ? 1 : 0;
    };
    links.requestClose = [this] { m_app.OnCloseRequest(); };
    links.enableTitleMenu = [this](int enabled) { m_app.EnableTitleMenu(enabled); };
    links.scriptError = [this](std::string_view line) { m_app.GetErrorLog().Report(line); };
    links.isVoicePlaying = [this] { return m_game.IsVoicePlaying(); };
    links.stopVoices = [this] { m_game.StopVoiceChannels(); };
    links.isMovieListed = [this] { return IsMovieListed(); };
    links.isMovieFinished = [this] { return m_movie.GetFinished(); };
    links.isPanicMode = [this] { return m_app.IsPanicMode(); };
    links.loadAlphaPlane = [&files](std::string_view name, CAlphaPlane& plane) {
        files.LoadAlphaPlane(name, &plane);
        return plane.GetWidth() > 0 ? 1 : 0;
    };
    links.saveGame = [this](std::string_view file) { return m_game.SaveGame(file); };
    links.loadGame = [this](std::string_view file) { return m_game.LoadGame(file); };
    links.saveExists = [this](std::string_view file) { return m_game.SaveFileExists(file); };
    links.readDataFile = [data = FileAccessReader(files, kArchiveData)](std::string_view name, std::string& out) {
        return data(std::string(name), out);
    };
    // The dialog is looked up at each call: a test may install its own.
    links.isDialogOpen = [this] {
        CYesNoServices* dialog = m_app.GetYesNoServices();
        return dialog && dialog->IsOpen() ? 1 : 0;
    };
    links.openDialog = [this](int kind) {
        if (CYesNoServices* dialog = m_app.GetYesNoServices())
            dialog->Show(kind);
    };
    // With no dialog available the answer is 0, the same value a dialog could itself return, so
    // callers cannot tell the two apart from this result.
    links.dialogAnswer = [this] {
        CYesNoServices* dialog = m_app.GetYesNoServices();
        return dialog ? dialog->GetResult() : 0;
    };
    links.showSystemBar = [this](const SystemBarState& state) {
        CSystemButtonManager& bar = m_app.GetSystemButtons();
        bar.SetGroupVisible(0, state.groupVisible);
        bar.SetSkipLit(state.skipLamp);
        bar.SetAutoLit(state.autoLamp);
    };
    links.drawSystemBar = [this](CDirectDrawSurface* target) { m_app.GetSystemButtons().Draw(target); };
    links.suspendOverlays = [this](int suspend) {
        m_drawMessage.Suspend(suspend);
        m_app.GetSystemButtons().Suspend(suspend);
    };
    // The table is moved away here, so every callback has to be filled in before this line.
    m_game.SetLinks(std::move(links));
    m_game.SetPictureServices({&files, &m_anime, &m_images, &m_transitions});
    m_game.SetMediaTasks(&m_movie, &m_rain, &m_snow, &m_leaf);
    m_drawMessage.SetMovieListed([this] { return IsMovieListed(); });
    m_movie.SetFileAccess(&files);
    // The movie asks through the game's current link table at each call instead of copying the
    // callback, so links replaced later are followed; an empty callback counts as no dialog open.
    m_movie.SetDialogQuery([this] {
        const GameMainLinks& l = m_game.GetLinks();
        return l.isDialogOpen ? l.isDialogOpen() : 0;
    });
    m_game.SetVariables(&m_app.GetVariableTable());
    m_game.SetReadState(&m_app.GetReadState());
    m_game.SetFormatter(&m_formatter);
    m_game.SetScriptReader(FileAccessReader(files, kArchiveScript));
    WireLifecycle();
    m_game.SetEventCgList(&m_app.GetEventCgList());
}

CGamePlay::~CGamePlay() = default;

void CGamePlay::InitSystem()
{
    m_game.SetInstallPath(m_app.GetInstallPath());
    // Defaults go in before the system data is read, so that stored values can replace them, and
    // the window mode is consulted only after both steps.
    m_game.SetDefaultSettings();
    m_game.GetSaveState().variablesLoaded = m_app.LoadVariables();
    m_game.ReadSystemData(kSystemDataFile);
    // The setting is inverted on the way: a stored 1 passes 0 to SetFullScreen, and any other
    // value passes 1.
    m_app.SetFullScreen(m_game.GetSettings()[SettingsBlock::kWindowMode] == 1 ? 0 : 1);
    m_renderer.Init(m_glyphSource);
    m_formatter.LoadIconList(m_app.GetFileAccess());
    // The sound manager is handed over before ApplyVolumes, which then has a target for the
    // volumes just read.
    m_game.SetSoundServices(&m_app.GetSoundManager(), FileAccessReader(m_app.GetFileAccess(), kArchiveSound));
    m_game.ApplyVolumes();
    WireConfig();
    WireHistory();
    WireFlowChart();
    WireMusicRoom();
    WireSaveLoad();
    WireExtras();
}

int CGamePlay::IsMovieListed() { return m_app.GetTaskManager().Contains(&m_movie) ? 1 : 0; }

void CGamePlay::Close()
{
    m_title.Suspend(1);
    m_game.Close();
}

bool CGamePlay::IsMouseOverSystemButton()
{
    CSystemButtonManager& bar = m_app.GetSystemButtons();
    // Hover index 0 is a valid button, so only negative values mean that none is under the mouse.
    return bar.IsLinked() && bar.GetHoverButton() >= 0;
}

bool CGamePlay::IsMoviePlaying()
{
    const GameMainLinks& links = m_game.GetLinks();
    // The callback is tested first because calling an empty std::function throws.
    return links.isMovieListed && links.isMovieListed();
}

bool CGamePlay::IsCurrentPageRead() { return m_app.GetReadState().IsPageRead() != 0; }

void CGamePlay::StopSkipAndAuto()
{
    if (!m_game.IsLinked())
        return;
    m_game.StopSkip();
    m_game.StopAuto();
}

std::int32_t CGamePlay::GetSettingsWord(int index)
{
    // An index outside 0 to kWordCount - 1 reads as 0, which looks the same as a stored 0.
    if (index < 0 || index >= SettingsBlock::kWordCount)
        return 0;
    return m_game.GetSettings()[index];
}

void CGamePlay::SetSettingsWord(int index, std::int32_t value)
{
    if (index < 0 || index >= SettingsBlock::kWordCount)
        return;
    // The word is stored first so that ApplyVolumes sees the new value. Index 10, for example,
    // falls in 9 to 12 and reapplies the volumes at once; the value itself is not range checked.
    m_game.GetSettings()[index] = value;
    // The voice mode and the sound words take effect at once.
    if (index == SettingsBlock::kVoiceMode || (index >= 9 && index <= 12) || (index >= 15 && index <= 18))
        m_game.ApplyVolumes();
}
