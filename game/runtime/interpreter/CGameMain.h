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
//   GameMainCompose.cpp    the composition of the play screen
//   GameMainPictures.cpp   the image objects and zoom views it draws
#pragma once

#include "game/presentation/message/CNamePlateTable.h"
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
    int IsChoiceOpen() const { return m_choiceOpen; }
    int IsMaskChoiceOpen() const { return m_maskChoiceOpen; }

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
    int StepObjectAnimations() { return 0; }
    // What the message display draws before the windows.
    void DrawImageAnimations(CDirectDrawSurface* target);
    void UpdateZoomObjects(CDirectDrawSurface* target);
    // The open choice menu; the hover picture of the mask slot under the point.
    void DrawChoices(CDirectDrawSurface*) {}
    void DrawMaskHover(CDirectDrawSurface*, int, int) {}
    // During a movie wait: the current movie frame onto the target; 1 when
    // the movie was drawn.
    int DrawMovie(CDirectDrawSurface*) { return 0; }

    // State, for the screens, the message display and tests.
    int GetGameMode() const { return m_gameMode; }
    void SetGameMode(int mode) { m_gameMode = mode; }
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
    // Stand-ins for the choice menus, which other commands open.
    void SetChoiceOpen(int open) { m_choiceOpen = open; }
    void SetMaskChoiceOpen(int open) { m_maskChoiceOpen = open; }

    // One tag of the script; its result.
    int ExecCommand(std::string_view tag);
    void ExecLines();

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

    void RightClickAction(int skipWas);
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

    // Choices (opened by the choice commands).
    int m_choiceOpen = 0;
    int m_maskChoiceOpen = 0;
    int m_hoveredRow = -1;
    int m_decidedRunning = 0;
    int m_decidedChoice = -1;

    // Pictures.
    int m_letterboxOn = 0;
    int m_letterboxLevel = 0;
    PictureLayer m_pictures;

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
};
