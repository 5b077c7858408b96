// The message windows: their commands, text runs and speakers, the
// backlog, and the drawing of frames, text, name plate and page icon.
#include "game/runtime/interpreter/CGameMain.h"

#include "engine/util/CLogFile.h"
#include "engine/util/EngineClock.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/runtime/data/GameUtil.h"
#include "game/runtime/interpreter/ScriptArguments.h"
#include "game/runtime/script/CVariableTable.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace script_args;

namespace {

// Both plain and ruby appends pass this same limit to the formatter.
constexpr int kMaxRecords = 400;
// Backlog copies are laid out again at this size, whatever size the live window used.
constexpr int kBacklogCharSize = 18;
constexpr int kPageIconSize = 32;
// The frames lie side by side in one strip, so eight frames of 32 pixels take 256 pixels of width.
constexpr int kPageIconFrames = 8;
// Counted in draws of window 0 with the icon showing: three draws a frame, 24 for a full cycle.
constexpr int kPageIconTicks = 3;

// Clamps before the narrowing cast: 300 becomes 255 and -5 becomes 0, where a bare cast would wrap
// 300 to 44.
std::uint8_t ColorByte(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

} // namespace

// Reading helpers of the current window.

int CGameMain::CurrentHasChars() const { return m_windows[m_currentWindow].text.count > 0; }

// nextReveal is the index of the next character to start, so reaching count means each one has
// started, though the last may still be fading in. An empty window counts as all started.
int CGameMain::CurrentAllStarted() const
{
    const MessageText& t = m_windows[m_currentWindow].text;
    return t.nextReveal >= t.count;
}

// Returns 0 without a formatter, the same value a caller would see if there were nothing to show.
int CGameMain::ShowAllCurrent()
{
    return m_formatter ? m_formatter->ShowAllChars(GetCurrentState().text) : 0;
}

void CGameMain::AppendToCurrent(std::string_view text)
{
    if (!m_formatter)
        return;
    // The run takes the current window's own style, whatever window was
    // drawn last.
    ApplyWindowFont();
    // The view need not end in a zero byte, so it is copied into a string before c_str() is taken.
    m_formatter->AppendText(GetCurrentState().text, std::string(text).c_str(), kMaxRecords);
}

// Splits a leading speaker off the run when there is one. A run without a speaker goes in whole
// and leaves the stored speaker and the drawn name as they were.
void CGameMain::AppendRun(std::string_view run)
{
    std::string speaker, message;
    if (!CScriptText::SplitSpeaker(run, speaker, message)) {
        AppendToCurrent(run);
        return;
    }
    AppendToCurrent(message);
    MessageText& t = GetCurrentState().text;
    // Leaves one byte for the terminator and cuts between characters, so a two-byte Shift-JIS
    // character is not split in half.
    const std::string_view name = sjis::CutAtBoundary(speaker, sizeof t.speaker - 1);
    // Clears the whole field first, so no bytes of a longer earlier name stay behind the new one
    // in the saved state.
    std::memset(t.speaker, 0, sizeof t.speaker);
    std::memcpy(t.speaker, name.data(), name.size());
    DrawName(name);
}

// Renders the name once into a surface that DrawWindow then copies with each draw. Colour and
// alpha are both wiped first, so an empty name leaves a fully transparent plate.
void CGameMain::DrawName(std::string_view name)
{
    m_nameSurface.Fill(0, 0, 0);
    m_nameSurface.GetAlphaPlane().Fill(0);
    if (m_formatter && !name.empty())
        m_formatter->DrawPlainText(std::string(name).c_str(), &m_nameSurface, 0, 0);
}

// Window style.

void CGameMain::ApplyFontToFormatter(MessageState& w)
{
    // The caller must have checked m_formatter. One formatter serves all the windows, so these
    // settings hold only until another window's style is applied.
    m_formatter->SetColor(w.color[0], w.color[1], w.color[2]);
    m_formatter->SetCharSize(w.size);
    m_formatter->SetVertical(w.vertical);
    m_formatter->SelectFontByName("ＭＳ ゴシック");
    m_formatter->SetPos(w.homeX, w.homeY);
}

// An index outside the range, such as -1, stands for the current window; the other window helpers
// here follow the same rule.
void CGameMain::ApplyWindowFont(int window)
{
    if (!m_formatter)
        return;
    ApplyFontToFormatter(m_windows[window < 0 || window >= kWindowCount ? m_currentWindow : window]);
}

void CGameMain::ApplyWindowBox(int window)
{
    const int i = window < 0 || window >= kWindowCount ? m_currentWindow : window;
    if (!m_formatter)
        return;
    const MessageState& w = m_windows[i];
    const CDirectDrawSurface& picture = m_frames[i].picture;
    // The home offset is taken off both sides of the width but only the top of the height: a 700
    // by 150 picture with home (30, 20) gives a box of 640 by 130.
    m_formatter->SetBox(w.align, picture.GetWidth() - 2 * w.homeX, picture.GetHeight() - w.homeY);
}

WindowFramePair& CGameMain::GetWindowFrame(int window)
{
    return m_frames[window < 0 || window >= kWindowCount ? m_currentWindow : window];
}

void CGameMain::ResetWindowStyles()
{
    for (MessageState& w : m_windows)
        w.ResetStyle();
}

// Moves a window's text to the backlog and then empties it. The copy has to come first, since
// ClearMessage works on the same text. An empty window adds no backlog entry.
void CGameMain::ClearWindow(int window)
{
    const int i = window < 0 || window >= kWindowCount ? m_currentWindow : window;
    DrawName("");
    MessageState& w = m_windows[i];
    if (w.text.count >= 1) {
        PushBacklog(w);
        // PushBacklog has already moved the write index on, so this clears the voice entry of the
        // slot the next message will take, not that of the message just stored.
        std::memset(m_backlogVoices[m_backlogWrite], 0, sizeof m_backlogVoices[m_backlogWrite]);
    }
    if (m_formatter)
        m_formatter->ClearMessage(w.text);
    else
        std::memset(static_cast<void*>(&w.text), 0, sizeof w.text);
}

// Stores a copy of the window in a ring. The count stops at kBacklogMaxCount while the write index
// wraps at kBacklogSize, so new entries overwrite the oldest ones.
void CGameMain::PushBacklog(const MessageState& state)
{
    MessageState& entry = m_backlog[m_backlogWrite];
    std::memcpy(static_cast<void*>(&entry), &state, sizeof entry);
    // Lays out the copy only; the window's own text keeps its size and line breaks.
    if (m_formatter)
        m_formatter->LayoutClamped(entry.text, kBacklogCharSize);
    entry.x = 0;
    entry.y = 0;
    m_backlogCount = std::min(m_backlogCount + 1, kBacklogMaxCount);
    m_backlogWrite = (m_backlogWrite + 1) % kBacklogSize;
}

// Commands.

int CGameMain::FrameFadeFor(bool fade) const
{
    // The conditional covers the whole && chain: 255 starts a fade, and 0 makes the change
    // immediate when no fade is asked for, in skip mode or with effects switched off.
    return fade && !IsSkipMode() && !m_settings[SettingsBlock::kEffectsOff] ? 255 : 0;
}

// A size out of range is reported but still yields the nearest limit, so the command takes effect
// instead of being dropped.
int CGameMain::FontSize(const char* command, std::string_view text)
{
    const std::int32_t n = Number(text);
    if (n >= kMinFontSize && n <= kMaxFontSize)
        return n;
    ScriptError(command, "文字の大きさ %d は %d から %d の間にします", n, kMinFontSize, kMaxFontSize);
    return std::clamp(n, kMinFontSize, kMaxFontSize);
}

// Window positions and text origins are screen pixels; far outside the
// screen they would only overflow the drawing's sums.
std::int32_t CGameMain::Coordinate(const char* command, std::string_view text)
{
    const std::int32_t n = Number(text);
    if (n >= -kMaxCoordinate && n <= kMaxCoordinate)
        return n;
    ScriptError(command, "座標 %d は %d から %d の間にします", n, -kMaxCoordinate, kMaxCoordinate);
    return std::clamp(n, -kMaxCoordinate, kMaxCoordinate);
}

int CGameMain::CmdWinCurrent(const std::vector<std::string>& a)
{
    const std::int32_t n = Number(Arg(a, 0));
    if (n < 0 || n >= kWindowCount) {
        ScriptError("WinCurrent", "ウィンドウ %d はありません", n);
        return kDone;
    }
    // Reached only with a valid number, which lets other code index m_windows by m_currentWindow
    // without a check.
    m_currentWindow = n;
    ApplyWindowBox();
    return kStyleChanged;
}

int CGameMain::CmdWinImage(const std::vector<std::string>& a)
{
    WindowFramePair& pair = GetWindowFrame();
    // The old picture goes before the load is tried, so a failed load leaves the window without a
    // frame picture.
    pair.picture.Release();
    const std::string& name = Arg(a, 0);
    if (!m_links.loadPicture || !m_links.loadPicture(name, pair.picture) || pair.picture.GetWidth() <= 0)
        return kDone;
    // The box is worked out from the picture's size, so this must follow the load.
    ApplyWindowBox();
    MessageState& w = GetCurrentState();
    const std::string_view stored = sjis::CutAtBoundary(name, sizeof w.framePicture - 1);
    std::memset(w.framePicture, 0, sizeof w.framePicture);
    std::memcpy(w.framePicture, stored.data(), stored.size());
    return kDone;
}

int CGameMain::CmdWinMsgLength(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    w.vertical = Switch(Arg(a, 0)) ? 1 : 0;
    // The text carries its own direction flag beside the window's, and the two are kept equal
    // here.
    w.text.vertical = w.vertical;
    return kStyleChanged;
}

int CGameMain::CmdWinDefFontColor(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    // Sets the default along with the current colour, so WinFontColorEnd later returns to this
    // one.
    for (int c = 0; c < 3; ++c)
        w.color[c] = w.defaultColor[c] = ColorByte(Number(Arg(a, c)));
    return kStyleChanged;
}

int CGameMain::CmdWinDefFontSize(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    w.size = w.sizeSecond = w.defaultSize = w.defaultSizeSecond = FontSize("WinDefFontSize", Arg(a, 0));
    return kStyleChanged;
}

int CGameMain::CmdWinFrame(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    // The script says whether the frame is on, but the field stores whether it is off, hence the
    // reversed values.
    w.frameOff = Switch(Arg(a, 0)) ? 0 : 1;
    w.frameFade = FrameFadeFor(Switch(Arg(a, 1)));
    return kStyleChanged;
}

int CGameMain::CmdWinPos(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    w.x = Coordinate("WinPos", Arg(a, 0));
    w.y = Coordinate("WinPos", Arg(a, 1));
    return kStyleChanged;
}

int CGameMain::CmdWinMsgHome(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    w.homeX = Coordinate("WinMsgHome", Arg(a, 0));
    w.homeY = Coordinate("WinMsgHome", Arg(a, 1));
    if (m_formatter)
        m_formatter->SetPos(w.homeX, w.homeY);
    return kStyleChanged;
}

int CGameMain::CmdWinClear(const std::vector<std::string>& a)
{
    // No argument means the current window. A negative number given by the script is an error and
    // does not reach ClearWindow's fallback.
    if (Arg(a, 0).empty()) {
        ClearWindow(-1);
        return kDone;
    }
    const std::int32_t n = Number(Arg(a, 0));
    if (n < 0 || n >= kWindowCount) {
        ScriptError("WinClear", "ウィンドウ %d はありません", n);
        return kDone;
    }
    ClearWindow(n);
    return kDone;
}

int CGameMain::CmdWinFontColor(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    for (int c = 0; c < 3; ++c)
        w.color[c] = ColorByte(Number(Arg(a, c)));
    return kStyleChanged;
}

int CGameMain::CmdWinFontColorEnd(const std::vector<std::string>&)
{
    MessageState& w = GetCurrentState();
    std::memcpy(w.color, w.defaultColor, sizeof w.color);
    return kStyleChanged;
}

int CGameMain::CmdWinFontSize(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    w.size = w.sizeSecond = FontSize("WinFontSize", Arg(a, 0));
    return kStyleChanged;
}

int CGameMain::CmdWinFontSizeEnd(const std::vector<std::string>&)
{
    MessageState& w = GetCurrentState();
    w.size = w.defaultSize;
    w.sizeSecond = w.defaultSizeSecond;
    return kStyleChanged;
}

int CGameMain::CmdWinNumber(const std::vector<std::string>& a)
{
    const NumberVariable* v = m_variables ? m_variables->FindNumber(Arg(a, 0)) : nullptr;
    // An unknown variable, or a play without a variable table, appends nothing.
    if (v)
        AppendToCurrent(NumberToString(v->value, sjis::EqualsNoCase(Arg(a, 1), "Full"),
                                       sjis::EqualsNoCase(Arg(a, 2), "Comma")));
    return kDone;
}

int CGameMain::CmdWinString(const std::vector<std::string>& a)
{
    std::string text;
    if (m_variables) {
        // Numbers are looked up first, so a name found in both tables prints the number.
        if (const NumberVariable* n = m_variables->FindNumber(Arg(a, 0)))
            text = std::to_string(n->value);
        else if (const StringVariable* s = m_variables->FindString(Arg(a, 0)))
            text.assign(s->text, strnlen(s->text, sizeof s->text));
    }
    AppendToCurrent(text);
    return kDone;
}

int CGameMain::CmdWinRubi(const std::vector<std::string>& a)
{
    if (!m_formatter)
        return kDone;
    // The formatter may still hold another window's style, so this window's is applied before the
    // append.
    ApplyWindowFont();
    const std::string& ruby = Arg(a, 1);
    m_formatter->AppendRubyText(GetCurrentState().text, Arg(a, 0).c_str(), kMaxRecords, ruby.c_str(),
                                static_cast<int>(ruby.size()));
    return kDone;
}

int CGameMain::CmdWinEmo(const std::vector<std::string>& a)
{
    if (!m_formatter)
        return kDone;
    ApplyWindowFont();
    m_formatter->AddIcon(GetCurrentState().text, Arg(a, 0).c_str());
    return kDone;
}

int CGameMain::CmdWinAlign(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    const std::string& where = Arg(a, 0);
    // Any other word leaves the alignment unchanged, though the box is still applied again.
    if (where == "左")
        w.align = 0;
    else if (where == "中")
        w.align = 1;
    else if (where == "右")
        w.align = 2;
    ApplyWindowBox();
    return kDone;
}

// The frame settings change for the current window only, while the system icon and the group
// visibility are shared by the whole screen.
int CGameMain::CmdWinOn(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    w.frameOff = 0;
    m_systemIcon = 1;
    SetGroupVisible(1);
    w.frameFade = FrameFadeFor(Switch(Arg(a, 0)));
    return kStyleChanged;
}

int CGameMain::CmdWinOff(const std::vector<std::string>& a)
{
    MessageState& w = GetCurrentState();
    w.frameOff = 1;
    m_systemIcon = 0;
    SetGroupVisible(0);
    w.frameFade = FrameFadeFor(Switch(Arg(a, 0)));
    return kStyleChanged;
}

// Drawing.

void CGameMain::DrawAll(CDirectDrawSurface* target)
{
    // Counts down so that window 0 is drawn last and lies over the other windows; the choices then
    // go on top of them all.
    for (int i = kWindowCount - 1; i >= 0; --i)
        DrawWindow(target, i);
    DrawChoices(target);
}

void CGameMain::TypingStep(MessageState& w)
{
    MessageText& t = w.text;
    // Leaving here once all characters have started keeps the time stamp below from being renewed
    // on every draw.
    if (t.nextReveal > t.count - 1)
        return;
    const int rate = std::clamp<int>(m_settings[SettingsBlock::kTextRate], 0, 10);
    if (rate == 10) {
        m_formatter->ShowAllChars(t);
    } else if (rate > 8) {
        // Rate 9 starts one character per draw.
        for (int n = 0; n < rate - 8 && t.nextReveal < t.count; ++n) {
            m_formatter->SetCharFade(t, t.nextReveal, 1);
            ++t.nextReveal;
        }
    } else if (++m_typingCounter > 8 - rate) {
        // At rates up to 8 a character starts every (9 - rate) draws: rate 5 needs the counter
        // above 3, so every fourth draw; rate 0 every ninth.
        m_typingCounter = 0;
        m_formatter->SetCharFade(t, t.nextReveal, 1);
        ++t.nextReveal;
    }
    // Records when the last character started; the early return above means this happens once per
    // finished text.
    if (t.nextReveal >= t.count)
        m_settings[SettingsBlock::kLastAdvance] = static_cast<std::int32_t>(Now());
}

void CGameMain::DrawWindow(CDirectDrawSurface* target, int window)
{
    if (!target || window < 0 || window >= kWindowCount)
        return;
    MessageState& w = m_windows[window];
    WindowFramePair& pair = m_frames[window];
    const bool shown = !w.frameOff && !m_windowsHidden;

    // 1. The frame: a fade is used up as it is drawn.
    int frameAlpha = 0; // 0 not drawn, -1 by the picture's own alpha
    // A fade of 255 falls to 0 within this one draw, giving alpha 255 for a shown frame and 0 for
    // a hidden one. The next draw takes the branch below.
    if (w.frameFade > 0) {
        w.frameFade = std::max(0, w.frameFade - 255);
        frameAlpha = shown ? 255 - w.frameFade : w.frameFade;
        if (frameAlpha > 0 && pair.picture.GetWidth() > 0)
            target->BitBltAlpha(w.x, w.y, pair.picture.GetWidth(), pair.picture.GetHeight(), &pair.picture, 0, 0,
                                frameAlpha);
    } else if (shown) {
        frameAlpha = -1;
        if (pair.picture.GetWidth() > 0)
            target->Blt(w.x, w.y, pair.picture.GetWidth(), pair.picture.GetHeight(), &pair.picture, 0, 0, 2);
    }

    if (m_formatter) {
        // 2. The text, 3. the typing.
        if (w.text.count > 0) {
            ApplyWindowFont(window);
            // Text does not depend on frameOff: a window without a frame still shows its text at
            // 255. Only m_windowsHidden lowers the value, to what is left of the fade.
            m_formatter->RevealBlit(w.text, target, w.x, w.y, &pair.textLayer, m_windowsHidden ? w.frameFade : 255);
        }
        // Runs after the blit, so a character started here first appears in the next draw.
        TypingStep(w);
    }

    // 4. Window 0 carries the name plate and the page icon.
    if (window != 0)
        return;
    // No picture plate is ever listed, so the speaker is the rendered name.
    if (!m_namePlates.Find(std::string_view(w.text.speaker, strnlen(w.text.speaker, sizeof w.text.speaker)))) {
        // The name follows the frame's own alpha choice, so with frameAlpha 0 neither is drawn.
        if (frameAlpha == -1)
            target->Blt(w.x + 26, w.y + 6, kNameWidth, kNameHeight, &m_nameSurface, 0, 0, 2);
        else if (frameAlpha > 0)
            target->BitBltAlpha(w.x + 26, w.y + 6, kNameWidth, kNameHeight, &m_nameSurface, 0, 0, frameAlpha);
    }
    // The icon needs a page wait and fully shown text, and stays away in skip mode, with hidden
    // windows and in game mode 1.
    m_pageIconShown = m_pageWait && m_formatter && m_formatter->IsAllShown(w.text) && !IsSkipMode() &&
                      !m_windowsHidden && m_gameMode != 1;
    if (!m_pageIconShown)
        return;
    if (++m_pageIconTick >= kPageIconTicks) {
        m_pageIconTick = 0;
        m_pageIconFrame = (m_pageIconFrame + 1) % kPageIconFrames;
    }
    // Checked after the counters, so the animation and m_pageIconShown go on even without an icon
    // picture.
    if (m_pageIcon.GetWidth() <= 0)
        return;
    // Frame 3, for example, starts at x = 96 in the strip.
    const int sx = kPageIconSize * m_pageIconFrame;
    if (w.frameFade > 0)
        target->BitBltAlpha(w.x + 684, w.y + 86, kPageIconSize, kPageIconSize, &m_pageIcon, sx, 0, w.frameFade);
    else
        target->Blt(w.x + 684, w.y + 86, kPageIconSize, kPageIconSize, &m_pageIcon, sx, 0, 2);
}
