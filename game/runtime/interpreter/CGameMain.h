// The game task that plays the scenario: it reads the script frame by
// frame, runs its commands and obeys their results, keeps the waits, the
// skip and auto modes and the player's requests, and owns the message
// windows and the backlog.
//
// One class over several sources, each beside its own group of commands:
//   CGameMain.cpp          state, the per-frame step, reading, waits, modes
//   GameMainInput.cpp      the input listener, Decide, window toggles
//   GameMainDispatch.cpp   the command table and the argument helpers
//   GameMainFlow.cpp       variables and control flow
//   GameMainWindows.cpp    message windows, text runs, backlog, drawing
//   GameMainMedia.cpp      sound, movie and weather
//   GameMainImages.cpp     image objects, zoom views, Update and the
//                          picture layer's composition
//   GameMainCompose.cpp    the composition of the play screen
#pragma once

#include "game/presentation/message/CNamePlateTable.h"
#include "game/runtime/interpreter/GameMainMedia.h"
//   GameMainChoices.cpp    text and mask choices
#pragma once

#include "game/presentation/message/CNamePlateTable.h"
#include "game/runtime/interpreter/ChoiceState.h"
//   GameMainSave.cpp       save files, the settings file, CG-seen bits
//   GameMainSaveJoins.cpp  the saved sections of images, sound, weather, choices
#pragma once

#include "game/presentation/message/CNamePlateTable.h"
#include "game/runtime/interpreter/GameSaveState.h"
#include "game/runtime/interpreter/MessageState.h"
#include "game/runtime/interpreter/PictureLayer.h"
#include "game/runtime/interpreter/SettingsBlock.h"
#include "game/runtime/script/CScriptText.h"
#include "game/runtime/script/ScriptState.h"
#include "game/runtime/task/CBaseTask.h"

#include "engine/graphics/CDirectDrawSurface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CReadState;
class CTextFormatter;
class CVariableTable;
struct SystemData;
struct SystemBarState;

// What the interpreter asks of the objects around it. Each link may stay
// empty: the interpreter then acts as if the neighbour were absent (no
// dialog open, no voice playing, nothing saved).
struct GameMainLinks {
    // Reads a picture of the picture archive into the surface; 1 loaded.
    std::function<int(std::string_view name, CDirectDrawSurface& surface)> loadPicture;
    // The yes/no dialog: listed, open of a kind, and its last answer (1 YES).
    std::function<int()> isDialogOpen;
    std::function<void(int kind)> openDialog;
    std::function<int()> dialogAnswer;
    // The application's close request (the window's close): asks, and
    // quits on YES.
    std::function<void()> requestClose;
    std::function<int()> isVoicePlaying;
    std::function<void()> stopVoices;
    std::function<int()> isMovieListed;
    std::function<int()> isMovieFinished;
    std::function<void()> returnToTitle;
    std::function<int()> openSaveScreen;
    std::function<void()> openConfigScreen;
    std::function<int(std::string_view file)> saveGame;
    std::function<int(std::string_view file)> loadGame;
    std::function<int(std::string_view file)> saveExists;
    std::function<void(int enabled)> enableTitleMenu;
    std::function<void(int suspend)> suspendOverlays;
    // A fault of the script (an index out of range, a refused call): the
    // game's error log.
    std::function<void(std::string_view line)> scriptError;
    // The panic mode of the application (every channel muted).
    std::function<int()> isPanicMode;

    // Play lifecycle and the screens opened from play.
    // The overlays (message display, system-button bar): started on the
    // back surface at the start of play, ended with it.
    std::function<void()> startOverlays;
    std::function<void()> endOverlays;
    // A cross-fade of ms from the old to the new picture into the back
    // surface that calls CGameMain::OnTransitionEnd when it is over.
    std::function<void(std::uint32_t ms, CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture)>
        startCrossFade;
    // The pictures of the play screen (images and zoom views) into target;
    // without it the play screen is black under the windows.
    std::function<void(CDirectDrawSurface* target)> renderPictures;
    // The application's work surfaces 0 and 1.
    std::function<CDirectDrawSurface*(int index)> workSurface;
    // variable.csv again; option.dat read and written; kidoku.dat written.
    std::function<void()> reloadVariables;
    std::function<void()> readSystemData;
    std::function<void()> writeSystemData;
    std::function<void()> saveReadState;
    // The screen that play returns to, by game mode (0: the title's menu).
    std::function<void(int mode)> showReturnScreen;
    // Closes the configuration and save/load screens without callbacks.
    std::function<void()> closeScreens;
    // The screens' Open with CGameMain as owner and OnTransitionEnd as
    // callback: 1 opened (the callback will come), 0 refused. Empty: the
    // screen is not part of the game, and opening it is refused.
    std::function<int()> configOpen;
    std::function<int()> backlogOpen;
    std::function<int()> saveOpen;
    std::function<int()> loadOpen;
    std::function<int()> flowChartOpen;
    // The system-button bar's scene text (title, date).
    std::function<void(const char* title, const char* date)> setSceneText;
    // Images: a rule picture of the picture archive read as an alpha plane
    // (1 loaded), and a picture shown, for the CG-seen set.
    std::function<int(std::string_view name, CAlphaPlane& plane)> loadAlphaPlane;
    std::function<void(std::string_view picture)> markCgSeen;
    // Reads a picture of the picture archive into the DIB (the hit colours
    // of a mask choice); 1 loaded, 0 missing or refused (logged).
    std::function<int(std::string_view name, CDIB& dib)> loadDib;
    // Reads a named file of the data archive (highlight.csv); 1 read.
    std::function<int(std::string_view name, std::string& out)> readDataFile;
    // The system-button bar: group 0's visibility and the lamps, handed on
    // whenever one of them changes.
    std::function<void(const SystemBarState& bar)> showSystemBar;
    // The system-button bar drawn into a still of the play screen.
    std::function<void(CDirectDrawSurface* target)> drawSystemBar;
};

// The system-button bar as the interpreter drives it: group 0's visibility
// and the two lamps.
struct SystemBarState {
    int groupVisible = 0;
    int skipLamp = 0;
    int autoLamp = 0;
};

// Both surfaces of one message window.
struct WindowFramePair {
    CDirectDrawSurface picture;
    CDirectDrawSurface textLayer;
};

class CGameMain : public CBaseTask {
public:
    // Command results, obeyed by ExecLines.
    enum Result : int {
        kDone = 0,
        kShow = 1,
        kStop = 2,
        kChoices = 3,
        kMaskChoices = 4,
        kStyleChanged = 5,
        kMovie = 6,
    };
    enum Request : int { kRequestNone = 0, kRequestSeen = 1, kRequestDecide = 2, kRequestClick = 3 };
    static constexpr int kWindowCount = 3;
    static constexpr int kBacklogSize = 100;
    static constexpr int kBacklogMaxCount = 99;
    static constexpr int kVoiceNameSize = 32;
    static constexpr int kNameWidth = 312;
    static constexpr int kNameHeight = 36;
    static constexpr int kMinFontSize = 1;
    static constexpr int kMaxFontSize = 128;
    static constexpr int kMaxCoordinate = 32767;

    CGameMain();
    ~CGameMain() override;

    // The objects the interpreter works with; they outlive it.
    void SetVariables(CVariableTable* variables) { m_variables = variables; }
    void SetReadState(CReadState* readState) { m_readState = readState; }
    void SetFormatter(CTextFormatter* formatter) { m_formatter = formatter; }
    void SetScriptReader(CScriptText::FileReader reader) { m_reader.SetFileReader(std::move(reader)); }
    void SetLinks(GameMainLinks links) { m_links = std::move(links); }
    GameMainLinks& GetLinks() { return m_links; }
    // The surface the play screen is drawn into (the back surface).
    void SetTarget(CDirectDrawSurface* target) { m_target = target; }
    // The pixel format of the surfaces the interpreter makes.
    void SetSurfaceFormat(int code) { m_surfaceFormat = code; }

    // The part of a start of play that the script needs: the windows reset
    // and cleared, their layers made, window 0's picture and the page icon
    // loaded, the backlog emptied, the script loaded at its start and the
    // task started.
    int StartScript(std::string_view name);

    // Phase 0 and phase 1.
    void Update();
    void Draw();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The resume operation of the transitions and screens the interpreter
    // opens: listed again, with the request that started them dropped.
    void OnTransitionEnd();

    int Decide(int kind);
    int SetSkipMode(int on);
    void StopSkip();
    int SetAutoMode(int on);
    void StopAuto();
    void ToggleWindow();
    void HideWindow();
    void SetWindowsHidden(int hidden);
    void OnRightClick();
    void EndPageWait();
    void SetPageWait(int flag) { m_pageWait = flag; }
    void StartTimedWait(std::uint32_t ms);
    int PollTimedWait();

    int IsSkipMode() const { return m_settings[SettingsBlock::kSkip]; }
    int IsAutoMode() const { return m_settings[SettingsBlock::kAuto]; }
    int IsSkipUnread() const { return m_settings[SettingsBlock::kSkipUnread]; }
    int IsChoiceOpen() const { return m_choices.menu.open; }
    int IsMaskChoiceOpen() const { return m_choices.mask.open; }
    int IsTimedChoice() const { return m_choices.timed.on; }
    int IsDecidedChoiceRunning() const { return m_choices.decided.running; }

    int LoadScript(std::string_view name);
    // Moves the read position to the label of the current script; 1, or 0
    // when the script lacks it.
    int JumpLabel(std::string_view label);
    // A jump, into another file when one is named. A label that file lacks
    // leaves the old script and position as they were.
    int Jump(std::string_view file, std::string_view label);

    // Message windows.
    void ApplyWindowFont(int window = -1);
    void ApplyWindowBox(int window = -1);
    void ClearWindow(int window = -1);
    void PushBacklog(const MessageState& state);
    void ResetWindowStyles();
    WindowFramePair& GetWindowFrame(int window = -1);
    void DrawWindow(CDirectDrawSurface* target, int window);
    // Windows 2, 1 and 0, in this order, then the choices.
    void DrawAll(CDirectDrawSurface* target);

    // The composition of the play screen (GameMainCompose.cpp).
    void InitPlayScreen();
    // The picture layer into the target: the frame surface, or the
    // objects composed afresh while something moves; the movie frame
    // during a movie wait.
    void Render(CDirectDrawSurface* target);
    // The objects by draw position, the letterbox bars right after the
    // first.
    void ComposeFrame(CDirectDrawSurface* target);
    // The bars' level moves by one step towards on or off, then they are drawn.
    void DrawScope(CDirectDrawSurface* target);
    void SetScope(int on, int atOnce);
    // A still of the play screen, with the windows and the bar when asked.
    void Redraw(CDirectDrawSurface* target, int windows);
    int GetLetterboxLevel() const { return m_letterboxLevel; }
    void SetAnimationRunning(int flag) { m_animationRunning = flag; }

    // The image objects and zoom views (GameMainPictures.cpp).
    void SetPictureServices(const PictureServices& services) { m_pictures.services = services; }
    PictureLayer& GetPictures() { return m_pictures; }
    // The objects at draw positions first ... last (cut to the objects
    // there are); answers how many drew.
    int DrawImages(CDirectDrawSurface* target, int first = 0, int last = PictureLayer::kMaxImages - 1);
    // One step of every object's tracks; answers whether any was running.
    int StepObjectAnimations();
    void FinishObjectAnimations();
    void SetObjectOrder(int n, int position);
    // What the message display draws before the windows.
    void DrawImageAnimations(CDirectDrawSurface* target);
    void UpdateZoomObjects(CDirectDrawSurface* target);

    // Sound, movie and weather (GameMainMedia.cpp).
    // The sound manager and the sound archive's reader for every channel,
    // and the application's movie and weather tasks (not owned).
    void SetSoundServices(CSoundManager* manager, const FileBytesReader& reader);
    void SetMediaTasks(CMovieDxShow* movie, CEasyRain* rain, CEasySnow* snow, CEasyLeaf* leaf);
    // The sound words of the settings block to every channel, and the
    // level of system channel 1 to the movie.
    void ApplyVolumes();
    int IsVoicePlaying();
    void StopVoiceChannels();
    void InitSoundChannels(int count);
    void ReleaseSoundChannels();
    CSoundProcess* GetSystemChannel(int channel);
    int PlaySystemSound(int channel, std::string_view name, int loop, std::uint32_t fadeMs);
    int StopSystemChannel(int channel, std::uint32_t fadeMs);
    std::uint32_t GetSystemChannelPos(int channel);
    CSoundChannelSet& GetSoundChannels() { return m_media.channels; }
    WeatherSettings& GetWeatherSettings() { return m_media.weather; }
    // A save file's sound part put back: its channel count and records
    // (at most ten), the channels loaded and set as the records say.
    void RestoreSound(int count, const SoundRecord* records);
    // A save file's weather put back: the settings kept, the effects they
    // have off ended and those they have on started again.
    void RestoreWeather(const WeatherSettings& settings);
    // Every effect the settings have on starts again at once, with its
    // pictures.
    void RestartWeather();
    // Ends the running weather effects (leaving play).
    void EndWeather();
    // During a movie wait: the current movie frame through the movie frame
    // surface onto the target; 1 when the movie was drawn, 0 outside a
    // movie wait (nothing drawn).
    int DrawMovie(CDirectDrawSurface* target);
    CDirectDrawSurface& GetMovieFrame() { return m_media.movieFrame; }

    // State, for the screens, the message display and tests.
    int GetGameMode() const { return m_gameMode; }
    // Modes 0-3 keep g_scene_mode in step (0 for 0 and 1, 1 for 2 and 3).
    void SetGameMode(int mode);
    SettingsBlock& GetSettings() { return m_settings; }
    SystemBarState& GetSystemBar() { return m_bar; }
    ScriptState& GetScriptState() { return m_script; }
    int32_t GetReadPosition() const { return m_readPos; }
    void SetReadPosition(int32_t pos) { m_readPos = pos; }
    int GetRequest() const { return m_request; }
    int GetPageWait() const { return m_pageWait; }
    int GetMovieWait() const { return m_movieWait; }
    int IsTimedWaitActive() const { return m_timedWaitActive; }
    int GetCurrentWindow() const { return m_currentWindow; }
    MessageState& GetWindow(int window) { return m_windows[window]; }
    MessageState& GetCurrentState() { return m_windows[m_currentWindow]; }
    int IsWindowsHidden() const { return m_windowsHidden; }
    int GetSystemIcon() const { return m_systemIcon; }
    const char* GetSceneTitle() const { return m_sceneTitle; }
    const MessageState& GetBacklog(int index) const { return m_backlog[index]; }
    const char* GetBacklogVoice(int index, int slot) const { return m_backlogVoices[index][slot]; }
    int GetBacklogCount() const { return m_backlogCount; }
    int GetBacklogWriteIndex() const { return m_backlogWrite; }
    CDirectDrawSurface& GetNameSurface() { return m_nameSurface; }
    int GetArrowKey() const { return m_arrowKey; }
    int IsLetterboxOn() const { return m_letterboxOn; }
    int IsAnimationRunning() const { return m_animationRunning; }
    int IsPageIconShown() const { return m_pageIconShown; }
    int GetPageIconFrame() const { return m_pageIconFrame; }

    // Choices (GameMainChoices.cpp).
    //
    // The row (0-2) under the point, the last matching row winning; -1
    // none.
    int HitTestChoice(int x, int y) const;
    // The first mask slot whose colour is the hit picture's at the point
    // (black outside it); -1 none.
    int HitTestMaskChoice(int x, int y) const;
    const MaskChoiceRecord* GetMaskChoice(int slot) const;
    // The slot a row of the shown menu stands for; -1 none.
    int RowSlot(int row) const;
    int RowCount() const;
    void ClearDecidedChoice();
    // Both menus, all slots, the hit picture, the timed and decided state,
    // as every start of play has them; the row pictures loaded again.
    void ResetChoices();
    // The open menu or the decided blink, with the countdown of a timed
    // choice; nothing while the windows are hidden.
    void DrawChoices(CDirectDrawSurface* target);
    // The hover picture of the mask slot under the point.
    void DrawMaskHover(CDirectDrawSurface* target, int x, int y);
    // After a load has put back the mask menu's records: the hit picture
    // and the hover pictures read again by their stored names.
    void ReloadMaskPictures();
    ChoiceState& GetChoiceState() { return m_choices; }
    const MessageState& GetChoiceWindow() const { return m_choiceWindow; }
    CDirectDrawSurface* GetCountdownSurface(int index);

    // Play lifecycle (GameMainLifecycle.cpp). Scripts named empty are
    // "main.txt"; an empty save file is a fresh start.
    static constexpr std::uint32_t kStartFadeMs = 1000;
    static constexpr const char* kFirstScript = "main.txt";
    int StartGame(std::string_view script, std::string_view saveFile);
    int InitScreen(std::string_view script);
    void Release();
    void Close();
    int ReturnToTitle();
    void FadeIn();
    int OpenConfig();
    int OpenBacklog();
    int OpenSaveScreen();
    int OpenLoadScreen();
    int OpenFlowChart();
    int RequestReturnToTitle();
    int RequestQuickSave();
    int IsYesNoOpen() const { return DialogOpen(); }
    void SuspendOverlays(int flag);
    void UpdateSceneTitle();
    int IsReturnToTitlePending() const { return m_returnToTitlePending; }
    int IsQuickSavePending() const { return m_quickSavePending; }
    int IsReinitRequested() const { return m_reinitRequest; }
    CDirectDrawSurface& GetFrameSurface() { return m_life.frame; }
    CDirectDrawSurface& GetOldFrameSurface() { return m_life.oldFrame; }

    // One tag of the script; its result.
    int ExecCommand(std::string_view tag);
    void ExecLines();

    // Save files and the settings file (GameMainSave.cpp). Names are plain
    // file names in save\ and sys\ of the installation.
    void SetInstallPath(std::string path) { m_save.installPath = std::move(path); }
    void SetEventCgList(CEventCgList* list) { m_save.eventCgList = list; }
    GameSaveState& GetSaveState() { return m_save; }
    int SaveGame(std::string_view file);
    int LoadGame(std::string_view file);
    int QuickLoad();
    int SaveFileExists(std::string_view file) const;
    void DeleteSaveFile(std::string_view file) const;
    int LoadSaveThumbnail(std::string_view file, CDirectDrawSurface* surface, int x, int y, int w, int h) const;
    int DrawSaveDate(std::string_view file, CDirectDrawSurface* surface, int x, int y) const;
    int ReadHighlightList(std::string_view file);
    const char* FindHighlight(std::string_view picture) const { return m_save.highlights.Find(picture); }
    void SetDefaultSettings() { m_settings.SetDefaults(); }
    int WriteSystemData(std::string_view file);
    int ReadSystemData(std::string_view file);
    int IsCgSeen(std::string_view picture) const;
    void MarkCgSeen(std::string_view picture);
    CgSeenBits& GetCgSeen() { return m_save.cgSeen; }
    void SetLastSaveSlot(int page, int slot);
    // The play as a save holds it, and the reverse (the thumbnail apart).
    void FillSnapshot(SaveSnapshot& out);
    void FillSystemData(SystemData& out) const;
    // The 128x96 picture of the play screen without the windows.
    void MakeThumbnail(SaveSnapshot& out);

    // The saved sections whose live state belongs to the picture, sound,
    // weather and choice commands (GameMainSaveJoins.cpp).
    void FillSavedChoices(SavedChoiceMenu& choices, SavedMaskMenu& mask) const;
    void ApplySavedChoices(const SavedChoiceMenu& choices, const SavedMaskMenu& mask);
    void FillSavedImages(std::vector<SavedImageObject>& images, std::vector<SavedZoomView>& zooms) const;
    void ApplySavedImages(const std::vector<SavedImageObject>& images, const std::vector<SavedZoomView>& zooms);
    void FillSavedSounds(std::array<SoundRecord, SaveSnapshot::kSoundChannels>& records) const;
    void ApplySavedSounds(const std::array<SoundRecord, SaveSnapshot::kSoundChannels>& records);
    void FillSavedWeather(WeatherSettings& weather) const;
    void ApplySavedWeather(const WeatherSettings& weather);

private:
    using Command = int (CGameMain::*)(const std::vector<std::string>& args);
    struct CommandEntry {
        const char* name;
        Command run;
    };
    static const std::vector<CommandEntry>& CommandTable();
    static const std::string& Arg(const std::vector<std::string>& args, std::size_t i);
    std::string m_name;

    // Arguments.
    std::int32_t Number(std::string_view text);
    void ScriptError(const char* command, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Reading.
    void ShowPage(bool exactKw);
    void AppendRun(std::string_view run);
    int CurrentHasChars() const;
    int CurrentAllStarted() const;
    int ShowAllCurrent();
    void DrawName(std::string_view name);
    void ApplyFontToFormatter(MessageState& state);

    // Variables and flow (GameMainFlow.cpp).
    int CmdMov(const std::vector<std::string>& a);
    int CmdAdd(const std::vector<std::string>& a);
    int CmdSub(const std::vector<std::string>& a);
    int CmdMul(const std::vector<std::string>& a);
    int CmdDiv(const std::vector<std::string>& a);
    int CmdMod(const std::vector<std::string>& a);
    int CmdInc(const std::vector<std::string>& a);
    int CmdDec(const std::vector<std::string>& a);
    int CmdRnd(const std::vector<std::string>& a);
    int CmdIf(const std::vector<std::string>& a);
    int CmdJump(const std::vector<std::string>& a);
    int CmdJumpR(const std::vector<std::string>& a);
    int CmdReturn(const std::vector<std::string>& a);
    int CmdJumpClear(const std::vector<std::string>& a);
    int CmdKW(const std::vector<std::string>& a);
    int CmdTW(const std::vector<std::string>& a);
    int CmdSceneSet(const std::vector<std::string>& a);
    int CmdTitleReturn(const std::vector<std::string>& a);
    int CmdSaveRun(const std::vector<std::string>& a);
    int CmdAutoSave(const std::vector<std::string>& a);
    int CmdAutoLoad(const std::vector<std::string>& a);
    int CmdSystemIcon(const std::vector<std::string>& a);
    int CmdRkoScope(const std::vector<std::string>& a);
    void SetNumber(std::string_view name, std::int32_t value);
    std::string ValueText(std::string_view value);
    void SetGroupVisible(int visible);

    // Windows (GameMainWindows.cpp).
    int CmdWinCurrent(const std::vector<std::string>& a);
    int CmdWinImage(const std::vector<std::string>& a);
    int CmdWinMsgLength(const std::vector<std::string>& a);
    int CmdWinDefFontColor(const std::vector<std::string>& a);
    int CmdWinDefFontSize(const std::vector<std::string>& a);
    int CmdWinFrame(const std::vector<std::string>& a);
    int CmdWinPos(const std::vector<std::string>& a);
    int CmdWinMsgHome(const std::vector<std::string>& a);
    int CmdWinClear(const std::vector<std::string>& a);
    int CmdWinFontColor(const std::vector<std::string>& a);
    int CmdWinFontColorEnd(const std::vector<std::string>& a);
    int CmdWinFontSize(const std::vector<std::string>& a);
    int CmdWinFontSizeEnd(const std::vector<std::string>& a);
    int CmdWinNumber(const std::vector<std::string>& a);
    int CmdWinString(const std::vector<std::string>& a);
    int CmdWinRubi(const std::vector<std::string>& a);
    int CmdWinEmo(const std::vector<std::string>& a);
    int CmdWinAlign(const std::vector<std::string>& a);
    int CmdWinOn(const std::vector<std::string>& a);
    int CmdWinOff(const std::vector<std::string>& a);
    int FrameFadeFor(bool fade) const;
    int FontSize(const char* command, std::string_view text);
    std::int32_t Coordinate(const char* command, std::string_view text);
    void AppendToCurrent(std::string_view text);
    void TypingStep(MessageState& state);
    void DrawNamePlate(CDirectDrawSurface* target, const MessageState& w0);
    void DrawPageIcon(CDirectDrawSurface* target, const MessageState& w0);

    // Sound, movie and weather (GameMainMedia.cpp).
    int CmdSoundInit(const std::vector<std::string>& a);
    int CmdSoundLoad(const std::vector<std::string>& a);
    int CmdSoundPlay(const std::vector<std::string>& a);
    int CmdSoundRun(const std::vector<std::string>& a);
    int CmdSoundLoop(const std::vector<std::string>& a);
    int CmdSoundDir(const std::vector<std::string>& a);
    int CmdSoundMute(const std::vector<std::string>& a);
    int CmdSoundVolume(const std::vector<std::string>& a);
    int CmdSoundLoopPos(const std::vector<std::string>& a);
    int CmdSoundFade(const std::vector<std::string>& a);
    int CmdImageMovieLoad(const std::vector<std::string>& a);
    int CmdImageMovieIgnored(const std::vector<std::string>& a);
    int CmdEasyRain(const std::vector<std::string>& a);
    int CmdEasyRainPow(const std::vector<std::string>& a);
    int CmdEasyRainSpeed(const std::vector<std::string>& a);
    int CmdEasyRainAngle(const std::vector<std::string>& a);
    int CmdEasyRainRand(const std::vector<std::string>& a);
    int CmdEasySnow(const std::vector<std::string>& a);
    int CmdEasySnowPow(const std::vector<std::string>& a);
    int CmdEasySnowSpeed(const std::vector<std::string>& a);
    int CmdEasySnowAngle(const std::vector<std::string>& a);
    int CmdEasySnowRand(const std::vector<std::string>& a);
    int CmdEasyLeaf(const std::vector<std::string>& a);
    int CmdEasyLeafPow(const std::vector<std::string>& a);
    int CmdEasyLeafSpeed(const std::vector<std::string>& a);
    int CmdEasyLeafAngle(const std::vector<std::string>& a);
    int CmdEasyLeafRand(const std::vector<std::string>& a);
    // The part of a start of play that sound, movie and weather need.
    void StartMedia();
    // The script's channel argument; -1 (nothing done) outside 0-9.
    int SoundChannel(const std::string& text);
    // A file name of the script: 1 when it may be used.
    int PlainName(const char* command, const std::string& name);
    WeatherPictureLoader WeatherLoader();
    // Images and zoom views (GameMainImages.cpp).
    int CmdImageCreate(const std::vector<std::string>& a);
    int CmdImageInit(const std::vector<std::string>& a);
    int CmdBgInit(const std::vector<std::string>& a);
    int CmdChrInit(const std::vector<std::string>& a);
    int CmdImageLoad(const std::vector<std::string>& a);
    int CmdImageLoadInit(const std::vector<std::string>& a);
    int CmdImageLoadEye(const std::vector<std::string>& a);
    int CmdImagePos(const std::vector<std::string>& a);
    int CmdImageVisible(const std::vector<std::string>& a);
    int CmdImageRGBA(const std::vector<std::string>& a);
    int CmdImageReverse(const std::vector<std::string>& a);
    int CmdImageNegaposi(const std::vector<std::string>& a);
    int CmdImageMono(const std::vector<std::string>& a);
    int CmdImageRate(const std::vector<std::string>& a);
    int CmdImageMove(const std::vector<std::string>& a);
    int CmdImageFade(const std::vector<std::string>& a);
    int CmdImageShake(const std::vector<std::string>& a);
    int CmdImageShake2(const std::vector<std::string>& a);
    int CmdImageMoveRate(const std::vector<std::string>& a);
    int CmdImagePry(const std::vector<std::string>& a);
    int CmdImageParts(const std::vector<std::string>& a);
    int CmdImagePartsDel(const std::vector<std::string>& a);
    int CmdZoomCreate(const std::vector<std::string>& a);
    int CmdZoomInit(const std::vector<std::string>& a);
    int CmdZoomVisible(const std::vector<std::string>& a);
    int CmdZoomDst(const std::vector<std::string>& a);
    int CmdZoomSrc(const std::vector<std::string>& a);
    int CmdZoomMove(const std::vector<std::string>& a);
    int CmdZoomFade(const std::vector<std::string>& a);
    int CmdUpdate(const std::vector<std::string>& a);
    int LoadImageArgs(const char* command, const std::vector<std::string>& a, bool resetFirst);
    void PlaceImage(const char* command, ImageObject& object, int n, const std::vector<std::string>& a,
                    std::size_t from);
    int SetEffectFlag(const std::vector<std::string>& a, std::int32_t ImageEffect::*flag);
    int TrackWait(std::int32_t frames, std::string_view wait);
    int EffectsSkipped() const;
    void EnsureFrameSurfaces();
    void RebakeEffect(ImageObject& object);
    // Choices (GameMainChoices.cpp).
    int CmdSltAdd(const std::vector<std::string>& a);
    int CmdSltDel(const std::vector<std::string>& a);
    int CmdSltRun(const std::vector<std::string>& a);
    int CmdSltRunCD3(const std::vector<std::string>& a);
    int CmdSltRunCD5(const std::vector<std::string>& a);
    int CmdSltMaskHitSet(const std::vector<std::string>& a);
    int CmdSltMaskOverSet(const std::vector<std::string>& a);
    int CmdSltMaskDel(const std::vector<std::string>& a);
    int CmdSltMaskAdd(const std::vector<std::string>& a);
    int CmdSltMaskRun(const std::vector<std::string>& a);
    int ShowChoiceMenu();
    int RunTimedChoice(const std::vector<std::string>& a, std::uint32_t ms);
    void ClearChoiceSlot(int slot);
    void ClearMaskSlot(int slot);
    int ChoiceSlotArg(const char* command, std::string_view text, int count);
    // Steps 3-5 of the frame: 1 when a menu or the blink took the frame.
    int UpdateChoices(const std::function<void()>& mapRequest);
    void DecideChoice();
    void StepDecidedChoice();
    void StepCountdown(CDirectDrawSurface* target);
    void DrawChoiceRows(CDirectDrawSurface* target, int litRow);
    // The message window and the choice window to the backlog, as a
    // decided or timed-out choice leaves them.
    void CloseChoiceWindows();

    void RightClickAction(int skipWas);
    int OpenFromPlay(const char* caller, const std::function<int()>& open);
    void ShowSystemBar();
    int DialogOpen() const;
    std::uint32_t Now() const;

    // Collaborators.
    CVariableTable* m_variables = nullptr;
    CReadState* m_readState = nullptr;
    CTextFormatter* m_formatter = nullptr;
    CScriptText m_reader;
    GameMainLinks m_links;
    CDirectDrawSurface* m_target = nullptr;
    int m_surfaceFormat = 8888;

    // Script.
    ScriptState m_script;
    std::int32_t m_readPos = 0;
    char m_sceneTitle[64] = {};
    std::int32_t m_reserved[3] = {};
    std::string m_token;

    // Input.
    int m_request = kRequestNone;
    int m_mouseMoved = 0;
    int m_arrowKey = 0;

    // Waits.
    int m_pageWait = 0;
    int m_movieWait = 0;
    int m_timedWaitActive = 0;
    std::uint32_t m_timedWaitStart = 0;
    std::uint32_t m_timedWaitMs = 0;
    int m_animationRunning = 0;

    // Windows.
    int m_currentWindow = 0;
    std::array<MessageState, kWindowCount> m_windows{};
    MessageState m_choiceWindow{};
    std::array<WindowFramePair, kWindowCount> m_frames;
    CDirectDrawSurface m_nameSurface;
    CNamePlateTable m_namePlates;
    CDirectDrawSurface m_pageIcon;
    int m_windowsHidden = 0;
    int m_systemIcon = 0;
    int m_typingCounter = 0;
    int m_pageIconTick = 0;
    int m_pageIconFrame = 0;
    int m_pageIconShown = 0;

    // Choices.
    ChoiceState m_choices;

    // Pictures.
    PictureLayer m_pictures;
    int m_letterboxOn = 0;
    int m_letterboxLevel = 0;

    // Backlog.
    std::unique_ptr<MessageState[]> m_backlog;
    char m_backlogVoices[kBacklogSize][3][kVoiceNameSize] = {};
    int m_backlogCount = 0;
    int m_backlogWrite = 0;

    // Settings and mode.
    SettingsBlock m_settings;
    SystemBarState m_bar;
    int m_gameMode = 0;
    int m_reinitRequest = 0;
    int m_returnToTitlePending = 0;
    int m_quickSavePending = 0;
    int m_autoLoadPending = 0;

    // Sound, movie and weather.
    GameMainMedia m_media;
    // Play lifecycle: the composed frame and the screen it replaces.
    struct Lifecycle {
        CDirectDrawSurface frame;
        CDirectDrawSurface oldFrame;
    } m_life;
    // Save files and the settings file.
    std::string SavePath(std::string_view file) const;
    std::string SystemPath(std::string_view file) const;
    int ReadSaveFile(std::string_view file, std::vector<std::uint8_t>& out) const;
    void ApplySnapshot(const SaveSnapshot& s);
    void ApplyGlobals(const SystemData& data);
    GameSaveState m_save;
};
