// What the application object asks of the parts of the game that join it:
// play (the interpreter, its settings block and the screens it opens) and
// the yes/no dialog. Each is installed by the object that provides it;
// without one, the application does what the game does when that object
// is not running (no play: play actions do nothing).
#pragma once

#include <cstdint>

class CDirectDrawSurface;

class CPlayServices {
public:
    static constexpr int kCountdownPictures = 5;

    virtual ~CPlayServices() = default;

    // Start-up (after Initialize) and the end of the run.
    virtual void InitSystem() = 0;
    // Surface i (0-4) for "カウントダウン<i+1>.bmp"; null when there is none.
    virtual CDirectDrawSurface* GetCountdownSurface(int index) = 0;
    // The first screen of the run (the title, or play of the first script).
    virtual void StartFirstScreen() = 0;
    // Writes option.dat.
    virtual void SaveSettings() = 0;
    // Releases play's resources, writes kidoku.dat and ends the task.
    virtual void Close() = 0;

    // The interpreter's task is in the task list.
    virtual bool IsPlaying() = 0;
    virtual bool IsTimedChoiceRunning() = 0;
    // A choice or a mask choice is open.
    virtual bool IsChoiceOpen() = 0;
    virtual bool IsMouseOverSystemButton() = 0;
    virtual std::int32_t GetSettingsWord(int index) = 0;
    virtual void SetSettingsWord(int index, std::int32_t value) = 0;

    // The actions' effects.
    virtual void Decide() = 0;
    virtual void ToggleMessageWindows() = 0;
    virtual void ToggleAuto() = 0;
    virtual void ToggleSkip() = 0;
    virtual void OpenSave() = 0;
    virtual void OpenLoad() = 0;
    virtual void OpenFlowChart() = 0;
    virtual void OpenConfig() = 0;
    virtual void OpenBacklog() = 0;
    virtual void QuickSave() = 0;
    virtual void QuickLoad() = 0;
    virtual void RequestReturnToTitle() = 0;

    // What the system-button bar and the yes/no dialog read of play; play
    // that is not running answers as a stopped interpreter would.
    virtual int GetGameMode() { return 0; }
    virtual bool IsMoviePlaying() { return false; }
    virtual bool IsCurrentPageRead() { return false; }
    virtual int GetHistoryPageCount() { return 0; }
    // An opening question stops skip and auto mode of a running play.
    virtual void StopSkipAndAuto() {}
};

class CYesNoServices {
public:
    virtual ~CYesNoServices() = default;
    // The dialog's task is in the task list.
    virtual bool IsOpen() = 0;
    // Opens the question of kind (0: quit); false when it cannot open.
    virtual bool Show(int kind) = 0;
    // 1 after YES; the dialog does not reset it when it opens.
    virtual int GetResult() = 0;
    virtual void SetResult(int result) = 0;
};
