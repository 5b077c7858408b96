/*
 * Plays a script as a task: Update advances the state once a frame and Draw is its second phase.
 * Update settles dialog answers first, then open choices, then movie, timed and page waits, and
 * only when none of these holds the frame does ExecLines read on. ExecLines runs tags and appends
 * text until a command's result ends the frame's reading. Skip and auto mode live in the settings
 * block, and their lamps in the system bar state are changed along with them.
 */
#include "game/runtime/interpreter/CGameMain.h"

#include "engine/util/CLogFile.h"
#include "engine/util/CMouse.h"
#include "engine/util/EngineClock.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/runtime/script/CReadState.h"
#include "game/runtime/script/CVariableTable.h"
#include "platform/text/ShiftJis.h"

#include <cstdio>
#include <cstring>

namespace {

// A script that jumps back on itself without ever waiting would keep the
// frame from ending; after this many tokens in one frame reading stops
// until the next.
constexpr int kMaxTokensPerFrame = 1 << 14;

} // namespace

// The trailing parentheses zero the backlog entries.
CGameMain::CGameMain() : m_backlog(new MessageState[kBacklogSize]())
{
    SetNames("CGameMain", "CGameMain::【ゲームメイン】");
    SetPhase(0, &CGameMain::Update);
    SetPhase(1, &CGameMain::Draw);
    m_settings.SetDefaults();
}

CGameMain::~CGameMain() = default;

std::uint32_t CGameMain::Now() const { return timeGetTime(); }

int CGameMain::DialogOpen() const { return m_links.isDialogOpen && m_links.isDialogOpen() ? 1 : 0; }

// A script that cannot be read gives 0 without starting the task, but by then the windows,
// backlog, media and choices have already been reset.
int CGameMain::StartScript(std::string_view name)
{
    for (int i = 0; i < kWindowCount; ++i) {
        if (m_formatter)
            m_formatter->ClearMessage(m_windows[i].text);
        WindowFramePair& pair = m_frames[i];
        pair.textLayer.Release();
        pair.textLayer.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, m_surfaceFormat);
        pair.textLayer.Fill(0, 0, 0);
        pair.textLayer.GetAlphaPlane().Fill(0);
    }
    if (m_formatter)
        m_formatter->ClearMessage(m_choiceWindow.text);
    ResetWindowStyles();
    m_nameSurface.Release();
    m_nameSurface.Create(kNameWidth, kNameHeight, CDirectDrawSurface::kCapsSystemMemory, m_surfaceFormat);
    m_nameSurface.Fill(0, 0, 0);
    m_nameSurface.GetAlphaPlane().Fill(0);
    m_frames[0].picture.Release();
    if (m_links.loadPicture)
        m_links.loadPicture("メッセージウインドウ.bmp", m_frames[0].picture);
    m_pageIcon.Release();
    if (m_links.loadPicture)
        m_links.loadPicture("ページ送り.bmp", m_pageIcon);
    InitPlayScreen();
    // Zero bytes have to be a valid empty MessageState, so it must stay a plain structure. The
    // cast to void* tells the compiler that the raw overwrite is meant.
    for (int i = 0; i < kBacklogSize; ++i)
        std::memset(static_cast<void*>(&m_backlog[i]), 0, sizeof(MessageState));
    std::memset(m_backlogVoices, 0, sizeof m_backlogVoices);
    m_backlogCount = 0;
    m_backlogWrite = 0;
    StartMedia();
    m_save.ResetSections();
    m_currentWindow = 0;
    m_pageWait = m_movieWait = 0;
    StartTimedWait(0);
    m_request = kRequestNone;
    m_windowsHidden = 0;
    ResetChoices();
    // LoadScript does nothing for the name already loaded; without this, starting the same script
    // again would not read it anew.
    m_script.scriptName[0] = '\0';
    CScriptText::ClearStack(m_script);
    // LoadScript answers 1 even when nothing was read, so the empty text is what reveals a missing
    // script.
    if (!LoadScript(name) || m_script.text.empty()) {
        EngineLog().Printf("CGameMain::StartScript %.*s を読めません", static_cast<int>(name.size()), name.data());
        return 0;
    }
    m_readPos = 0;
    ApplyWindowBox(0);
    ApplyWindowFont(0);
    Start(kDefaultPriority);
    return 1;
}

void CGameMain::OnTransitionEnd()
{
    Start(kDefaultPriority);
    m_request = kRequestNone;
}

void CGameMain::Update()
{
    // 1. Back from a screen that covered the play screen.
    if (m_reinitRequest) {
        if (m_links.enableTitleMenu)
            m_links.enableTitleMenu(1);
        if (m_links.suspendOverlays)
            m_links.suspendOverlays(0);
        m_reinitRequest = 0;
    }

    // 2. Answers of the yes/no dialog.
    if (!DialogOpen()) {
        // The pending questions share this one answer. Each flag is cleared whatever the answer
        // was, so a question is acted on once.
        const int yes = m_links.dialogAnswer && m_links.dialogAnswer() == 1;
        if (m_returnToTitlePending) {
            m_returnToTitlePending = 0;
            if (yes && m_links.returnToTitle) {
                m_links.returnToTitle();
                // Play has been left, so the rest of the frame must not run on its state.
                return;
            }
        }
        if (m_quickSavePending) {
            m_quickSavePending = 0;
            if (yes && m_gameMode == 0 && m_links.saveGame)
                m_links.saveGame("saveq.sav");
        }
        if (m_autoLoadPending) {
            m_autoLoadPending = 0;
            if (yes && m_variables) {
                const int id = m_variables->GetValue("g_auto_id");
                // With g_auto_id at 3 this names "flow_save3.sav"; a negative id loads nothing.
                char file[64];
                std::snprintf(file, sizeof file, "flow_save%d.sav", id);
                if (id >= 0 && m_links.saveExists && m_links.saveExists(file) && m_links.loadGame) {
                    m_links.loadGame(file);
                    m_pageWait = 0;
                }
            }
        }
    }

    // Ages a request once it has had its frame: a decide is used up, a click drops to "seen".
    // UpdateChoices gets it as a callback because the frame ends early when a choice takes it,
    // before the call at the bottom.
    auto mapRequest = [this] {
        if (m_request == kRequestDecide)
            m_request = kRequestNone;
        else if (m_request == kRequestClick)
            m_request = kRequestSeen;
    };

    // 3-5. The menus and the decided choice run their own steps.
    if (UpdateChoices(mapRequest))
        return;

    if (m_movieWait) {
        // 6.
        if (m_links.isMovieFinished && m_links.isMovieFinished())
            m_movieWait = 0;
    } else {
        // 7.
        if (IsSkipMode()) {
            // Both waits are cancelled before they are tested, so reading goes on in this same
            // frame.
            StartTimedWait(0);
            EndPageWait();
        }
        // Leaves before mapRequest, so a request made during a timed wait is still there when the
        // wait is over.
        if (PollTimedWait())
            return;
        if (IsAutoMode()) {
            // In milliseconds: setting 10 waits 500, setting 1 waits 5000. The setting must not
            // exceed 11, or the unsigned product becomes huge.
            const std::uint32_t delay = static_cast<std::uint32_t>(11 - m_settings[SettingsBlock::kAutoDelay]) * 500u;
            const std::uint32_t now = Now();
            const std::uint32_t last = static_cast<std::uint32_t>(m_settings[SettingsBlock::kLastAdvance]);
            const int voice = m_links.isVoicePlaying && m_links.isVoicePlaying();
            // The page turns only when its text is out, the delay has passed and no voice is
            // playing. The stamp is renewed only on a turn, so a long voice may use up the delay
            // and the page turns as soon as it ends.
            if (CurrentAllStarted() && now - last > delay && !voice) {
                EndPageWait();
                m_settings[SettingsBlock::kLastAdvance] = static_cast<std::int32_t>(now);
            }
        }
        if (m_pageWait) {
            // A nonzero answer from ShowAllCurrent uses up the decide on completing the text; the
            // wait ends with a decide that finds nothing left to show.
            if (m_request == kRequestDecide && !ShowAllCurrent())
                EndPageWait();
        } else {
            // Reading holds while the auto-load question is open, since a yes replaces the
            // position.
            if (!m_autoLoadPending)
                ExecLines();
            m_arrowKey = 0;
        }
    }

    // 8.
    mapRequest();
}

void CGameMain::ExecLines()
{
    int tokens = 0;
    while (m_readPos >= 0 && m_readPos < m_script.TextSize()) {
        // The limit is 16384 tokens. The read position is already stored, so the next frame
        // carries on without losing anything.
        if (++tokens > kMaxTokensPerFrame) {
            EngineLog().Printf("CGameMain::ExecLines 待ちのないまま %d 個の命令を読みました", kMaxTokensPerFrame);
            return;
        }
        const int keep = CurrentHasChars();
        const int32_t next = m_reader.NextToken(m_script.text, m_readPos, m_token, keep);
        // A reader that does not advance would repeat the same token forever, so the script is
        // treated as finished.
        if (next <= m_readPos) {
            m_readPos = m_script.TextSize();
            return;
        }
        // Stored before the command runs: a jump sets m_readPos itself, and storing later would
        // overwrite its target.
        m_readPos = next;
        if (m_token.empty())
            continue;
        if (!CScriptText::IsText(m_token)) {
            // A copy, because ExecCommand takes a view and m_token may change while the command
            // runs.
            const std::string tag = m_token;
            const bool exactKw = sjis::EqualsNoCase(tag, "<KW>");
            switch (ExecCommand(tag)) {
            case kShow:
                ShowPage(exactKw);
                return;
            case kStop:
                return;
            case kChoices:
                StopSkip();
                StopAuto();
                // StopAuto does nothing when auto mode is off, so the lamp is put out and the bar
                // updated here in either case.
                m_bar.autoLamp = 0;
                ShowSystemBar();
                if (m_formatter)
                    m_formatter->ShowAllChars(m_choiceWindow.text);
                return;
            case kMaskChoices:
                StopSkip();
                StopAuto();
                return;
            // A style change does not end the frame; the new font is in place before the next run
            // of text is appended.
            case kStyleChanged:
                ApplyWindowFont();
                break;
            case kMovie:
                m_movieWait = 1;
                return;
            default:
                break;
            }
            continue;
        }
        AppendRun(m_token);
    }
}

void CGameMain::ShowPage(bool exactKw)
{
    ApplyWindowFont();
    int read = 0;
    // Asked before the page is marked below; in the other order every page would count as read and
    // skipping would never stop at new text.
    if (exactKw && m_readState) {
        read = m_readState->IsPageRead();
        if (!read && !IsSkipUnread())
            StopSkip();
    }
    MessageState& state = GetCurrentState();
    if (m_formatter) {
        m_formatter->Render(state.text, &m_frames[m_currentWindow].textLayer, read, 1);
        // Tested after the possible StopSkip above, so an unread page that ended skipping is not
        // thrown up whole.
        if (IsSkipMode())
            m_formatter->ShowAllChars(state.text);
    }
    if (exactKw && m_readState) {
        // Marked before moving on, or the mark would fall on the following page.
        m_readState->MarkPageRead();
        m_readState->NextPage();
    }
}

// An empty name or the current script's own keeps text and read state as they are. The result is
// always 1 and says nothing about whether the file was read.
int CGameMain::LoadScript(std::string_view name)
{
    if (name.empty() || CScriptText::IsEqual(name, m_script.scriptName))
        return 1;
    m_reader.OpenScript(name, m_script);
    if (m_readState)
        m_readState->SetPosition(name, 0);
    return 1;
}

void CGameMain::StartTimedWait(std::uint32_t ms)
{
    if (ms > 0) {
        m_timedWaitActive = 1;
        m_timedWaitStart = Now();
        m_timedWaitMs = ms;
    } else {
        m_timedWaitActive = 0;
        m_timedWaitStart = 0;
        m_timedWaitMs = 0;
    }
}

int CGameMain::PollTimedWait()
{
    if (!m_timedWaitActive)
        return 0;
    // The unsigned difference survives the wrap of the millisecond clock: from 0xFFFFFF00 to 0x100
    // is 0x200, or 512 ms.
    if (m_timedWaitMs > Now() - m_timedWaitStart)
        return 1;
    StartTimedWait(0);
    return 0;
}

// Update calls this every frame while skipping, so voices are silenced for as long as skipping
// lasts.
void CGameMain::EndPageWait()
{
    m_pageWait = 0;
    if (m_links.stopVoices)
        m_links.stopVoices();
}

// Switching on is refused with 0 and no change when the bar is hidden, a choice is open, or the
// page is unread and unread text may not be skipped. Switching off always succeeds.
int CGameMain::SetSkipMode(int on)
{
    if (on) {
        const int pageRead = m_readState ? m_readState->IsPageRead() : 0;
        if (!IsLinked() || !m_bar.groupVisible || !(pageRead || IsSkipUnread()) || IsChoiceOpen() ||
            IsMaskChoiceOpen())
            return 0;
    }
    m_settings[SettingsBlock::kSkip] = on ? 1 : 0;
    m_bar.skipLamp = on ? 1 : 0;
    ShowSystemBar();
    return 1;
}

void CGameMain::StopSkip()
{
    if (IsSkipMode())
        SetSkipMode(0);
}

int CGameMain::SetAutoMode(int on)
{
    if (on) {
        if (!IsLinked() || !m_bar.groupVisible || IsChoiceOpen() || IsMaskChoiceOpen())
            return 0;
        // Starts the delay afresh; an old stamp could turn the page at once.
        m_settings[SettingsBlock::kLastAdvance] = static_cast<std::int32_t>(Now());
    }
    m_settings[SettingsBlock::kAuto] = on ? 1 : 0;
    m_bar.autoLamp = on ? 1 : 0;
    ShowSystemBar();
    return 1;
}

void CGameMain::ShowSystemBar()
{
    if (m_links.showSystemBar)
        m_links.showSystemBar(m_bar);
}

// Like StopSkip, acts only while the mode is on, so the bar is not updated for nothing.
void CGameMain::StopAuto()
{
    if (IsAutoMode())
        SetAutoMode(0);
}

