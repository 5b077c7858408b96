// The input-to-action table: one action number per input code, filled at
// start-up from system2.lib (a header line, then one "label,action name"
// line per code). Codes and actions are the game's fixed lists below.
#pragma once

#include "platform/win/WinTypes.h"

#include <array>
#include <cstddef>
#include <string_view>

// Input codes: the index into the table.
enum InputCode : int {
    kInputWheelForward = 0,
    kInputLeftButton = 2,
    kInputRightButton = 3,
    kInputEnter = 4,
    kInputSpace = 5,
    kInputCtrl = 6,
    kInputShift = 7,
    kInputBackspace = 8,
    kInputDelete = 9,
    kInputInsert = 10,
    kInputHome = 11,
    kInputEnd = 12,
    kInputPageUp = 13,
    kInputPageDown = 14,
    kInputEsc = 15,
    kInputF1 = 16, // F1-F12 are 16-27
    kInputS = 28,
    kInputL = 29,
    kInputO = 30,
};

// Action numbers, as DoAction runs them.
enum GameAction : int {
    kActionNone = 0,
    kActionDecide = 1,
    kActionDecide2 = 2,
    kActionCancel = 3,
    kActionHideWindow = 4,
    kActionAuto = 5,
    kActionSkip = 6,
    kActionSave = 7,
    kActionLoad = 8,
    kActionFlow = 9,
    kActionQuickSave = 10,
    kActionQuickLoad = 11,
    kActionMenu = 12,
    kActionCloseMenu = 13,
    kActionConfig = 14,
    kActionBacklog = 15,
    kActionBacklogUp = 16,
    kActionBacklogDown = 17,
    kActionTitle = 18,
    kActionQuit = 19,
    kActionPanic = 20,
    kActionSurfaceViewer = 21,
    kActionSoundViewer = 22,
    kActionScriptViewer = 23,
    kActionTaskViewer = 24,
    kActionLast = 24,
};

class CInputTable {
public:
    static constexpr int kCodeCount = 36;

    CInputTable() { Clear(); }

    void Clear() { m_actions.fill(0); }
    // Fills the table from the descrambled text of system2.lib; 1, or 0
    // without text. Slots after the last line stay 0; lines after the
    // 36th are ignored.
    int Load(const char* text, std::size_t size);
    // The action of code; 0 for codes outside 0-35.
    int Get(int code) const;

    // The action of a name, compared byte for byte; 0 for an unknown name.
    // While a timed choice runs the names of the screens and play modes
    // (save, load, configuration, flow, backlog, auto, skip, hide) have no
    // action.
    static int ActionFromName(std::string_view name, bool timedChoiceRunning = false);
    // The input code of a virtual key, -1 for keys outside the list.
    static int CodeOfKey(WPARAM key);

private:
    std::array<int, kCodeCount> m_actions{};
};
