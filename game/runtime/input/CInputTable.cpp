/*
 * Translates action names into action numbers and keeps one number per input code. Load fills the
 * slots by line order, so a line's position, not its label, decides which input it belongs to. A
 * key press is looked up by passing the result of CodeOfKey to Get; the -1 of an unlisted key
 * comes out of Get as 0, no action.
 */
#include "game/runtime/input/CInputTable.h"

#include "game/runtime/data/CTextParser.h"
#include "platform/win/WinMessages.h"

#include <string>

namespace {

struct NamedAction {
    const char* name;
    int action;
};

constexpr NamedAction kAlways[] = {
    {"決定", kActionDecide},
    {"決定2", kActionDecide2},
    {"取消", kActionCancel},
};
constexpr NamedAction kOutsideTimedChoice[] = {
    {"セーブ", kActionSave},    {"ロード", kActionLoad},   {"コンフィグ", kActionConfig},
    {"フロー", kActionFlow},    {"バックログ", kActionBacklog}, {"オート", kActionAuto},
    {"スキップ", kActionSkip},  {"ウィンドウ消去", kActionHideWindow},
};
// "履歴スクロール" gives the same action as "バックログ" but stands in this list, so it keeps its action
// during a timed choice.
constexpr NamedAction kRest[] = {
    {"クイックセーブ", kActionQuickSave},
    {"クイックロード", kActionQuickLoad},
    {"メニュー", kActionMenu},
    {"メニューを閉じる", kActionCloseMenu},
    {"履歴スクロール", kActionBacklog},
    {"履歴上へ", kActionBacklogUp},
    {"履歴下へ", kActionBacklogDown},
    {"タイトルへ戻る", kActionTitle},
    {"ゲーム終了", kActionQuit},
    {"パニックボタン", kActionPanic},
    {"サーフェイスビュア", kActionSurfaceViewer},
    {"サウンドビュア", kActionSoundViewer},
    {"スクリプトビュア", kActionScriptViewer},
    {"タスクビュア", kActionTaskViewer},
};

// 0 doubles as "not found", which lets ActionFromName go on to the next list; no entry may
// therefore carry action 0.
template <std::size_t N>
int Lookup(const NamedAction (&list)[N], std::string_view name)
{
    for (const NamedAction& entry : list)
        if (name == entry.name)
            return entry.action;
    return 0;
}

} // namespace

int CInputTable::Load(const char* text, std::size_t size)
{
    // Cleared before the text is checked, so a failed load leaves no old assignments.
    Clear();
    if (!text)
        return 0;
    std::string line;
    std::size_t pos = CTextParser::GetLine(text, size, line); // the header
    // Stops at the end of the text or after slot 35, whichever comes first. The third line after
    // the header fills slot 2, the left button.
    for (int slot = 0; slot < kCodeCount && pos < size; ++slot) {
        pos += CTextParser::GetLine(text + pos, size - pos, line);
        std::string name;
        CTextParser::GetRest(line.data(), line.size(), name, ",");
        // Looked up as outside a timed choice, so the table also holds the actions that such a
        // choice withholds.
        m_actions[static_cast<std::size_t>(slot)] = ActionFromName(name);
    }
    return 1;
}

int CInputTable::Get(int code) const
{
    if (code < 0 || code >= kCodeCount)
        return 0;
    return m_actions[static_cast<std::size_t>(code)];
}

int CInputTable::ActionFromName(std::string_view name, bool timedChoiceRunning)
{
    if (const int action = Lookup(kAlways, name))
        return action;
    if (!timedChoiceRunning)
        if (const int action = Lookup(kOutsideTimedChoice, name))
            return action;
    return Lookup(kRest, name);
}

int CInputTable::CodeOfKey(WPARAM key)
{
    switch (key) {
    case VK_RETURN: return kInputEnter;
    case VK_SPACE: return kInputSpace;
    case VK_CONTROL: return kInputCtrl;
    case VK_SHIFT: return kInputShift;
    case VK_BACK: return kInputBackspace;
    case VK_DELETE: return kInputDelete;
    case VK_INSERT: return kInputInsert;
    case VK_HOME: return kInputHome;
    case VK_END: return kInputEnd;
    case VK_PRIOR: return kInputPageUp;
    case VK_NEXT: return kInputPageDown;
    case VK_ESCAPE: return kInputEsc;
    // Virtual key codes of letters are their capital ASCII codes, so Shift and Caps Lock make no
    // difference.
    case 'S': return kInputS;
    case 'L': return kInputL;
    case 'O': return kInputO;
    default: break;
    }
    // The function keys have consecutive codes on both sides: F5 is VK_F1 + 4 and becomes 16 + 4 =
    // 20.
    if (key >= VK_F1 && key <= VK_F12)
        return kInputF1 + static_cast<int>(key - VK_F1);
    return -1;
}
