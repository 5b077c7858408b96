// Commands on variables, branches, calls and returns, the waits and the
// commands that steer the game as a whole.
#include "game/runtime/interpreter/CGameMain.h"

#include "engine/util/StdRandom.h"
#include "game/runtime/interpreter/CScriptCondition.h"
#include "game/runtime/interpreter/ScriptArguments.h"
#include "game/runtime/script/CReadState.h"
#include "game/runtime/script/CVariableTable.h"
#include "platform/text/ShiftJis.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace script_args;

namespace {

// Makes a copy that outlives changes to the field and does not rely on an ending zero.
std::string StoredText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

} // namespace

// The number commands write through here; without a variable table the value is dropped.
void CGameMain::SetNumber(std::string_view name, std::int32_t value)
{
    if (m_variables)
        m_variables->SetValue(name, value);
}

// The text a string command takes from its value: a string variable's
// text, else a numeric variable's decimal text, else the value itself.
std::string CGameMain::ValueText(std::string_view value)
{
    if (m_variables) {
        if (const StringVariable* s = m_variables->FindString(value))
            return StoredText(s->text, sizeof s->text);
        if (const NumberVariable* n = m_variables->FindNumber(value))
            return std::to_string(n->value);
    }
    return std::string(value);
}

int CGameMain::CmdMov(const std::vector<std::string>& a)
{
    const std::string& name = Arg(a, 0);
    // The target decides the kind: a known string variable takes text, anything else a number.
    if (m_variables && m_variables->FindString(name)) {
        const std::string value = ValueText(Arg(a, 1));
        if (value.size() > CVariableTable::kMaxText)
            ScriptError("Mov", "%s が %zu バイトを超えます", name.c_str(), CVariableTable::kMaxText);
        m_variables->SetString(name, value);
        return kDone;
    }
    SetNumber(name, Number(Arg(a, 1)));
    return kDone;
}

int CGameMain::CmdAdd(const std::vector<std::string>& a)
{
    if (!m_variables)
        return kDone;
    const std::string& name = Arg(a, 0);
    if (const StringVariable* s = m_variables->FindString(name)) {
        // Joined in a string of its own, so the old text is read in full before SetString replaces
        // it.
        const std::string joined = StoredText(s->text, sizeof s->text) + ValueText(Arg(a, 1));
        if (joined.size() > CVariableTable::kMaxText)
            ScriptError("Add", "%s が %zu バイトを超えます", name.c_str(), CVariableTable::kMaxText);
        m_variables->SetString(name, joined);
        return kDone;
    }
    SetNumber(name, WrapAdd(m_variables->GetValue(name), Number(Arg(a, 1))));
    return kDone;
}

int CGameMain::CmdSub(const std::vector<std::string>& a)
{
    if (m_variables)
        SetNumber(Arg(a, 0), WrapSub(m_variables->GetValue(Arg(a, 0)), Number(Arg(a, 1))));
    return kDone;
}

int CGameMain::CmdMul(const std::vector<std::string>& a)
{
    // The factor is read as a decimal number only.
    if (m_variables)
        SetNumber(Arg(a, 0), WrapMul(m_variables->GetValue(Arg(a, 0)), ParseDecimal(Arg(a, 1))));
    return kDone;
}

int CGameMain::CmdDiv(const std::vector<std::string>& a)
{
    // A divisor of zero leaves the variable as it was, since dividing by it is undefined in C++.
    const std::int32_t d = Number(Arg(a, 1));
    if (m_variables && d != 0)
        SetNumber(Arg(a, 0), WrapDiv(m_variables->GetValue(Arg(a, 0)), d));
    return kDone;
}

int CGameMain::CmdMod(const std::vector<std::string>& a)
{
    // Zero is skipped here for the same reason as in CmdDiv.
    const std::int32_t d = Number(Arg(a, 1));
    if (m_variables && d != 0)
        SetNumber(Arg(a, 0), WrapMod(m_variables->GetValue(Arg(a, 0)), d));
    return kDone;
}

int CGameMain::CmdInc(const std::vector<std::string>& a)
{
    if (m_variables)
        SetNumber(Arg(a, 0), WrapAdd(m_variables->GetValue(Arg(a, 0)), 1));
    return kDone;
}

int CGameMain::CmdDec(const std::vector<std::string>& a)
{
    if (m_variables)
        SetNumber(Arg(a, 0), WrapSub(m_variables->GetValue(Arg(a, 0)), 1));
    return kDone;
}

int CGameMain::CmdRnd(const std::vector<std::string>& a)
{
    const std::int32_t low = Number(Arg(a, 1));
    const std::int32_t high = Number(Arg(a, 2));
    // The upper end is not reached: from 1 to 7 the span is 6, and a random 20 gives 20 mod 6 = 2,
    // plus 1, so 3.
    const std::int32_t span = WrapSub(high, low);
    // Drawn even for an empty range, so the random sequence moves on by one either way.
    const std::int32_t r = StdRand();
    // An empty range has only its lower end.
    SetNumber(Arg(a, 0), span == 0 ? low : WrapAdd(WrapMod(r, span), low));
    return kDone;
}

int CGameMain::CmdIf(const std::vector<std::string>& a)
{
    // With a script file first, arguments 0 and 1 are the target and the condition starts at 2;
    // otherwise argument 0 is the label and it starts at 1.
    const bool withFile = !a.empty() && IsScriptFile(a[0]);
    const std::size_t first = withFile ? 2 : 1;
    // Guarantees the target arguments exist, so they can be indexed directly below.
    if (a.size() < first)
        return kDone;
    // Operands go through Number, so a variable can stand where a literal can.
    const auto value = [this](std::string_view operand) { return Number(operand); };
    if (!CScriptCondition::Decide(a, first, value))
        return kDone;
    if (withFile)
        Jump(a[0], a[1]);
    else
        JumpLabel(a[0]);
    return kDone;
}

// Returns 1 after moving the read position, or 0 with nothing changed when the label is missing.
// It reports no error itself.
int CGameMain::JumpLabel(std::string_view label)
{
    const int32_t pos = CScriptText::FindLabel(m_script, label);
    if (pos < 0)
        return 0;
    m_readPos = pos;
    if (m_readState)
        m_readState->SetPosition(m_script.scriptName, pos);
    return 1;
}

int CGameMain::Jump(std::string_view file, std::string_view label)
{
    // An empty name or that of the current script searches the text already loaded and opens no
    // file.
    if (file.empty() || CScriptText::IsEqual(file, m_script.scriptName))
        return JumpLabel(label);
    // The other file is read and searched first: a label it lacks leaves
    // the current script and position as they were.
    ScriptState other;
    m_reader.OpenScript(file, other);
    if (other.text.empty() || CScriptText::FindLabel(other, label) < 0) {
        ScriptError("Jump", "%.*s にラベル %.*s がありません", static_cast<int>(file.size()), file.data(),
                    static_cast<int>(label.size()), label.data());
        return 0;
    }
    // Name, text and labels are replaced but the return stack is kept, which lets a call made in
    // one file return from another.
    std::memcpy(m_script.scriptName, other.scriptName, sizeof m_script.scriptName);
    // From here the old text is gone, so the label passed in must not point into it.
    m_script.text = std::move(other.text);
    m_script.labels = std::move(other.labels);
    if (m_readState)
        m_readState->SetPosition(m_script.scriptName, 0);
    // The label was found in this same text above, so this sets the position in the new script.
    return JumpLabel(label);
}

int CGameMain::CmdJump(const std::vector<std::string>& a)
{
    if (Arg(a, 1).empty())
        JumpLabel(Arg(a, 0));
    else
        Jump(Arg(a, 0), Arg(a, 1));
    return kDone;
}

int CGameMain::CmdJumpR(const std::vector<std::string>& a)
{
    // Checked before the jump, so a call that is too deep stays where it is instead of leaving
    // without a way back.
    if (m_script.returns.depth >= ScriptReturnStack::kMaxDepth) {
        ScriptError("JumpR", "呼び出しが %d 段を超えます", ScriptReturnStack::kMaxDepth);
        return kDone;
    }
    // Name and position are saved first, because the jump overwrites both.
    const std::string caller = StoredText(m_script.scriptName, sizeof m_script.scriptName);
    const int32_t back = m_readPos;
    const int jumped = Arg(a, 1).empty() ? JumpLabel(Arg(a, 0)) : Jump(Arg(a, 0), Arg(a, 1));
    // Pushed only after a successful jump; a failed call would otherwise leave an entry for a
    // later Return to take.
    if (jumped)
        CScriptText::PushReturn(m_script, back, caller);
    return kDone;
}

int CGameMain::CmdReturn(const std::vector<std::string>&)
{
    std::string script;
    const int32_t pos = CScriptText::PopReturn(m_script, script);
    // With nothing to return to, the script simply goes on with the next command.
    if (pos < 0)
        return kDone;
    if (!script.empty())
        LoadScript(script);
    // The position belongs to the caller's script, so it is set once that script is loaded.
    m_readPos = pos;
    if (m_readState)
        m_readState->SetPageCounter(m_script.scriptName, pos);
    return kDone;
}

int CGameMain::CmdJumpClear(const std::vector<std::string>&)
{
    CScriptText::ClearStack(m_script);
    return kDone;
}

int CGameMain::CmdKW(const std::vector<std::string>&)
{
    m_pageWait = 1;
    return kShow;
}

int CGameMain::CmdTW(const std::vector<std::string>& a)
{
    const std::int32_t ms = Number(Arg(a, 0));
    // Negative times become 0; cast directly, -1 would be a wait of about 49 days.
    StartTimedWait(ms > 0 ? static_cast<std::uint32_t>(ms) : 0);
    return kShow;
}

int CGameMain::CmdSceneSet(const std::vector<std::string>& a)
{
    // Cut between characters with one byte left for the ending zero, so a long title does not end
    // in half a character.
    const std::string_view title = sjis::CutAtBoundary(Arg(a, 0), sizeof m_sceneTitle - 1);
    std::memset(m_sceneTitle, 0, sizeof m_sceneTitle);
    std::memcpy(m_sceneTitle, title.data(), title.size());
    return kDone;
}

int CGameMain::CmdTitleReturn(const std::vector<std::string>&)
{
    if (m_links.returnToTitle)
        m_links.returnToTitle();
    return kStop;
}

int CGameMain::CmdSaveRun(const std::vector<std::string>&)
{
    if (m_gameMode == 0 && !m_animationRunning && m_links.openSaveScreen)
        m_links.openSaveScreen();
    return kChoices;
}

int CGameMain::CmdAutoSave(const std::vector<std::string>& a)
{
    const std::int32_t id = Number(Arg(a, 0));
    char file[64];
    // An id of 3 gives flow_save3.sav. CmdAutoLoad builds the name the same way, so the two
    // formats must stay alike.
    std::snprintf(file, sizeof file, "flow_save%d.sav", id);
    if (m_gameMode == 0 && m_links.saveGame)
        m_links.saveGame(file);
    // The id is stored even when the game mode prevented the save, which is why CmdAutoLoad asks
    // whether the file exists.
    SetNumber("g_auto_id", id);
    return kDone;
}

int CGameMain::CmdAutoLoad(const std::vector<std::string>&)
{
    // Without a variable table the id is -1, which the test below turns away.
    const std::int32_t id = m_variables ? m_variables->GetValue("g_auto_id") : -1;
    char file[64];
    std::snprintf(file, sizeof file, "flow_save%d.sav", id);
    if (id >= 0 && m_links.saveExists && m_links.saveExists(file)) {
        if (m_links.openDialog)
            m_links.openDialog(4);
        // The load is only marked as pending here, not carried out.
        m_autoLoadPending = 1;
    }
    return kStop;
}

void CGameMain::SetGroupVisible(int visible)
{
    // Any value other than zero is stored as 1, before the bar is asked to show itself.
    m_bar.groupVisible = visible ? 1 : 0;
    ShowSystemBar();
}

int CGameMain::CmdSystemIcon(const std::vector<std::string>& a)
{
    m_systemIcon = Switch(Arg(a, 0)) ? 1 : 0;
    SetGroupVisible(m_systemIcon);
    return kStop;
}

int CGameMain::CmdRkoScope(const std::vector<std::string>& a)
{
    // Sets only where the bars are heading. DrawScope moves the level by 10 per composition, so
    // from 0 to 255 takes 26 of them; a second argument that is on skips this.
    m_letterboxOn = Switch(Arg(a, 0)) ? 1 : 0;
    if (Switch(Arg(a, 1)))
        m_letterboxLevel = m_letterboxOn ? 255 : 0;
    // Render composes the picture only while this is set and otherwise shows the stored frame, in
    // which the bars would not move. It clears the flag once the animations are done and the bars
    // are off and gone.
    m_animationRunning = 1;
    return kDone;
}
