// The game's application object: one for the whole run, on the program
// entry's stack. It owns the game's objects, checks for a running instance
// and for the installation before the window opens, sets the game up once
// the window and drawing are up, runs the frame loop (one message, one
// frame) and shuts down. It is also a receiver of the main window: mouse
// buttons, the wheel and a fixed set of keys become input codes whose
// actions (system2.lib) run through DoAction; the window menu, the close
// box and activation changes are served here.
#pragma once

#include "engine/app/CMAVApp.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/runtime/app/CGameServices.h"
#include "game/runtime/app/CStartupSetting.h"
#include "game/runtime/data/CEventCgList.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/runtime/input/CInputTable.h"
#include "game/runtime/log/CErrorLog.h"
#include "game/runtime/script/CReadState.h"
#include "game/runtime/script/CScriptText.h"
#include "game/runtime/script/CVariableTable.h"
#include "platform/lock/NamedLock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CAppButtonHost;
class CAppDialogHost;
class CPanicManager;
class CSystemButtonManager;
class CYesNoManager;

class CAdvApp : public CMAVApp {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr int kFrameRate = 30;
    static constexpr std::uint32_t kDrawPriority = 0xFFFFFFFEu;
    static constexpr std::size_t kMaxInstallPath = 259;
    static constexpr std::size_t kMaxRegistryString = 260;
    static constexpr std::size_t kMaxInstallType = 4;

    static constexpr UINT kCommandTitle = 40168;
    static constexpr UINT kCommandQuit = 40047;
    static constexpr UINT kStringTitle = 1;
    static constexpr UINT kStringClassName = 2;
    static constexpr std::uintptr_t kIconId = 103;

    static constexpr const char* kTitle = "霧葉２～夜想街路～";
    static constexpr const char* kClassName = "MAV_ADV_SYSTEM_APP_MORIHA2_CLASS";
    static constexpr const char* kAppLock = "moriha2_app";
    static constexpr const char* kMenuLock = "moriha2_menu";
    static constexpr const char* kMenuRunning =
        "起動メニューが起動されています、起動メニューを終了して再度起動して下さい。";
    static constexpr const char* kAlreadyRunning = "既にゲームが起動されています。";
    static constexpr const char* kNotInstalled = "『霧葉２～夜想街路～』がインストールされていません。";
    static constexpr const char* kNoDirectDraw = "DirectDrawに対応していません。";
    static constexpr const char* kNoSystem2 = "system2.lib がありません。";
    static constexpr const char* kNoSystem1 = "system1.lib がありません。";
    static constexpr const char* kErrorCaption = "ERROR";
    static constexpr const char* kMenuFile = "ﾌｧｲﾙ(&F)";
    static constexpr const char* kMenuTitle = "タイトルに戻る(&T)";
    static constexpr const char* kMenuBackToMenu = "メニューに戻る(&M)";
    static constexpr const char* kMenuExit = "終了(&X)";

    // Settings words the input handling reads and writes (the settings
    // block belongs to play).
    static constexpr int kSettingWindowMode = 5;
    static constexpr int kSettingWheelBacklog = 21;

    CAdvApp();
    ~CAdvApp() override;

    // Start-up checks before the window opens; 1 to go on, 0 to stop.
    int CheckMultipleBoot();
    int ReadRegistry();
    // The game's set-up once the window and drawing are up; answers 1.
    int Initialize();
    void MessageLoop() override;
    int Shutdown();

    // MessageLoop in its three stages, so the stages can be driven one by
    // one: start-up (false: the run ends without a loop), one message and
    // one frame (false: leave the loop), and the end of the run.
    bool BeginRun();
    bool RunFrame();
    void EndRun();

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnInput(int code, int down);
    int DoAction(int action, int down);
    int OnCloseRequest();
    void RequestQuit(int flag);
    void EnableTitleMenu(int flag);
    // 0: "タイトルに戻る(&T)", 1: "メニューに戻る(&M)".
    void SetTitleMenuText(int which);
    void SetTitleMenuText(const char* text);
    void SetFullScreen(int flag);
    int IsPanicMode() const;
    // Removes every queued key-down, left-button-up and right-button-up.
    void FlushInputMessages();

    // kidoku.dat from the read-state table; nothing is written (and 0
    // answered) when the table was built from no script, so a run without
    // its scripts cannot wipe what was read.
    int SaveReadState();
    // variable.csv from the data archive into the variable table; whether
    // it loaded decides whether option.dat may carry variables.
    int LoadVariables();
    bool VariablesLoaded() const { return m_bVariablesLoaded; }

    // Called at the start of every frame with its number (from 0), before
    // the frame's message is taken: recorded input comes in here.
    using FrameHook = std::function<void(std::uint32_t frame)>;
    void SetFrameHook(FrameHook hook) { m_frameHook = std::move(hook); }

    void SetPlayServices(CPlayServices* play) { m_play = play; }
    // The application's own dialog answers until another is installed;
    // null leaves the game without a quit question (a close quits).
    void SetYesNoServices(CYesNoServices* yesNo) { m_yesNo = yesNo; }
    CPlayServices* GetPlayServices() const { return m_play; }
    CYesNoServices* GetYesNoServices() const { return m_yesNo; }

    // system1.lib into the system-button bar; 1 read whole. A missing file
    // is reported with a box, a broken one leaves the bar empty.
    int LoadSystemButtons();
    // At a game start: the definitions read again and the bar started on
    // the back surface; ended, and its pictures freed, when play lets go.
    void StartSystemButtons();
    void EndSystemButtons();

    int GetQuitPending() const { return m_bQuitPending; }
    bool HoldsInstanceLock() const { return m_instanceLock.IsHeld(); }
    CFileAccess& GetFileAccess() { return m_files; }
    CErrorLog& GetErrorLog() { return *m_errorLog; }
    CInputTable& GetInputTable() { return *m_inputTable; }
    CStartupSetting& GetStartupSetting() { return *m_startupSetting; }
    CScriptText& GetScriptText() { return *m_scriptText; }
    CVariableTable& GetVariableTable() { return *m_variables; }
    CReadState& GetReadState() { return *m_readState; }
    CEventCgList& GetEventCgList() { return *m_eventCgList; }
    CPanicManager& GetPanicManager() { return *m_panic; }
    CSystemButtonManager& GetSystemButtons() { return *m_systemButtons; }
    CYesNoManager& GetYesNoDialog();
    CDirectDrawSurface& GetWorkSurface(int index) { return m_work[static_cast<std::size_t>(index & 1)]; }
    CDirectDrawSurface& GetPanicPicture() { return m_panicPicture; }
    const std::string& GetInstallPath() const { return m_files.GetInstallPath(); }
    const std::array<std::string, kArchiveCount>& GetArchivePaths() const { return m_archivePaths; }
    const std::string& GetMediaType() const { return m_mediaType; }
    const std::string& GetInstallType() const { return m_installType; }

private:
    bool QuestionOpen();
    bool ShowQuestion(int kind);
    int QuestionResult();
    void SetQuestionResult(int result);
    bool Playing() { return m_play && m_play->IsPlaying(); }
    bool TimedChoiceRunning() { return m_play && m_play->IsTimedChoiceRunning(); }
    void LoadInputTable();
    void InstallMenu();
    void ReleaseCountdownPictures();

    int m_bQuitPending = 0;
    platform::NamedLock m_instanceLock;
    HCURSOR m_hCursor = nullptr;
    int m_width = kWidth;
    int m_height = kHeight;
    int m_archiveMode = 0;

    // The archives are made after the objects (CreateArchives) but live
    // longer: objects read from them, never the other way round.
    CFileAccess m_files;

    // The game's objects in creation order; members go in reverse order,
    // so no object outlives one it was made after.
    std::unique_ptr<CErrorLog> m_errorLog;
    std::unique_ptr<CInputTable> m_inputTable;
    std::unique_ptr<CStartupSetting> m_startupSetting;
    std::unique_ptr<CPanicManager> m_panic;
    std::unique_ptr<CScriptText> m_scriptText;
    std::unique_ptr<CVariableTable> m_variables;
    std::unique_ptr<CAppButtonHost> m_buttonHost;
    std::unique_ptr<CSystemButtonManager> m_systemButtons;
    std::unique_ptr<CReadState> m_readState;
    std::unique_ptr<CAppDialogHost> m_dialogHost;
    std::unique_ptr<CEventCgList> m_eventCgList;

    std::array<CDirectDrawSurface, 2> m_work;
    CDirectDrawSurface m_panicPicture;

    std::string m_installType; // the value's bytes (a number of up to 4)
    std::string m_mediaType;
    std::array<std::string, kArchiveCount> m_archivePaths;
    bool m_bVariablesLoaded = false;
    bool m_bUnaskedYes = false; // the answer when no dialog is installed

    CPlayServices* m_play = nullptr;
    CYesNoServices* m_yesNo = nullptr;
    FrameHook m_frameHook;
    std::uint32_t m_frame = 0;
};

// The game's application object as the engine publishes it (from the
// opening of the window to the end of the run); null before and after.
CAdvApp* GetAdvApp();

// The program entry: the application object, its checks, the window and
// the run; prepare (when given) sees the object first. Always 0.
int AdvAppMain(const std::function<void(CAdvApp&)>& prepare = nullptr);
