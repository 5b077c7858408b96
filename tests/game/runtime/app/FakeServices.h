// Play and the yes/no dialog as the application tests need them: every
// call is recorded, every answer is the test's.
#pragma once

#include "game/runtime/app/CGameServices.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace apptest {

// Actions append their own name to one shared list, so a test can check how often and in what
// order the application called them. The queries and the settings accessors leave no trace there;
// they work on public fields that the test sets or reads directly.
class FakePlay : public CPlayServices {
public:
    std::vector<std::string> calls;
    bool playing = true;
    bool timedChoice = false;
    bool choiceOpen = false;
    bool overButton = false;
    // Both accessors go through at(), so an index outside 0 to 63 throws std::out_of_range. A
    // negative index becomes a huge size_t in the cast and throws as well.
    std::array<std::int32_t, 64> words{};
    // Runs inside Close (what the application holds at that moment).
    std::function<void()> onClose;

    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    void InitSystem() override { calls.push_back("InitSystem"); }
    CDirectDrawSurface* GetCountdownSurface(int) override { return nullptr; }
    void StartFirstScreen() override { calls.push_back("StartFirstScreen"); }
    void SaveSettings() override { calls.push_back("SaveSettings"); }
    void Close() override
    {
        // Recorded before the callback runs, so code in onClose already finds "Close" in calls. An
        // empty std::function throws when called, hence the test below.
        calls.push_back("Close");
        if (onClose)
            onClose();
    }
    bool IsPlaying() override { return playing; }
    bool IsTimedChoiceRunning() override { return timedChoice; }
    bool IsChoiceOpen() override { return choiceOpen; }
    bool IsMouseOverSystemButton() override { return overButton; }
    std::int32_t GetSettingsWord(int index) override { return words.at(static_cast<std::size_t>(index)); }
    void SetSettingsWord(int index, std::int32_t value) override { words.at(static_cast<std::size_t>(index)) = value; }
    void Decide() override { calls.push_back("Decide"); }
    void ToggleMessageWindows() override { calls.push_back("ToggleMessageWindows"); }
    void ToggleAuto() override { calls.push_back("ToggleAuto"); }
    void ToggleSkip() override { calls.push_back("ToggleSkip"); }
    void OpenSave() override { calls.push_back("OpenSave"); }
    void OpenLoad() override { calls.push_back("OpenLoad"); }
    void OpenFlowChart() override { calls.push_back("OpenFlowChart"); }
    void OpenConfig() override { calls.push_back("OpenConfig"); }
    void OpenBacklog() override { calls.push_back("OpenBacklog"); }
    void QuickSave() override { calls.push_back("QuickSave"); }
    void QuickLoad() override { calls.push_back("QuickLoad"); }
    void RequestReturnToTitle() override { calls.push_back("RequestReturnToTitle"); }
};

// A dialog that stays open until the test calls Answer; Show itself returns at once, so a test can
// look at the application while the question is pending.
class FakeYesNo : public CYesNoServices {
public:
    bool open = false;
    bool canOpen = true;
    int result = 0;
    std::vector<int> shown;

    bool IsOpen() override { return open; }
    bool Show(int kind) override
    {
        // A refused dialog leaves open, result and shown as they were, so shown lists the kinds
        // that really opened, in order.
        if (!canOpen)
            return false;
        // The previous result is kept here: until Answer or SetResult runs, GetResult still gives
        // the old value.
        shown.push_back(kind);
        open = true;
        return true;
    }
    int GetResult() override { return result; }
    void SetResult(int r) override { result = r; }
    // The player's answer: the dialog closes with it.
    void Answer(int r)
    {
        open = false;
        result = r;
    }
};

} // namespace apptest
