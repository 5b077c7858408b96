// CAdvApp as a receiver of the main window: input codes and their actions,
// the window menu, the close box and activation changes.
#include "game/runtime/app/CAdvApp.h"

#include "platform/win/WinMessages.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlInput.h"
#include "platform/window/Window.h"

LRESULT CAdvApp::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kCommandQuit) {
            OnCloseRequest();
        } else if (LOWORD(wParam) == kCommandTitle) {
            // The menu bar stays usable while a question is open; another
            // request then would be answered by that question's YES.
            if (!QuestionOpen() && m_play)
                m_play->RequestReturnToTitle();
        }
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE) {
            OnCloseRequest();
            return 1;
        }
        return wParam == SC_SCREENSAVE ? 1 : 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        FlushInputMessages();
        OnInput(kInputLeftButton, msg == WM_LBUTTONDOWN ? 1 : 0);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        FlushInputMessages();
        OnInput(kInputRightButton, msg == WM_RBUTTONDOWN ? 1 : 0);
        return 0;
    case WM_MOUSEWHEEL:
        if (m_play && m_play->GetSettingsWord(kSettingWheelBacklog) != 0 && GET_WHEEL_DELTA_WPARAM(wParam) > 0 &&
            m_play->IsPlaying()) {
            OnInput(kInputWheelForward, 0);
            return 1;
        }
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        if (TimedChoiceRunning())
            return 0;
        const int code = CInputTable::CodeOfKey(wParam);
        if (code < 0)
            return 0;
        if ((code == kInputS || code == kInputL) && m_play && m_play->IsChoiceOpen())
            return 0;
        OnInput(code, msg == WM_KEYDOWN ? 1 : 0);
        return 0;
    }
    case WM_ACTIVATEAPP:
        if (wParam == WA_INACTIVE) {
            if (GetDraw().IsFullScreen())
                SetFullScreen(0);
            if (m_play)
                m_play->SetSettingsWord(kSettingWindowMode, 1);
        }
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(static_cast<WPARAM>(lParam)) == HTCLIENT)
            platform::SetCursor(m_hCursor);
        return 0;
    case WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
            info->ptMaxSize = POINT{2000, 2000};
            info->ptMaxTrackSize = POINT{2000, 2000};
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        // The engine base ends the message loop when the window goes.
        return CMAVApp::OnMessage(hwnd, msg, wParam, lParam);
    }
}

void CAdvApp::OnInput(int code, int down) { DoAction(m_inputTable->Get(code), down); }

int CAdvApp::DoAction(int action, int down)
{
    if (QuestionOpen())
        return 0;
    // Every action runs on the release of its key or button; the wheel
    // passes 0 and acts at once.
    if (down != 0 || action < kActionDecide || action > kActionLast)
        return 0;
    const bool playing = Playing();
    switch (action) {
    case kActionDecide:
    case kActionDecide2:
        if (m_play && !m_play->IsMouseOverSystemButton())
            m_play->Decide();
        break;
    case kActionHideWindow:
        if (playing)
            m_play->ToggleMessageWindows();
        break;
    case kActionAuto:
        if (playing)
            m_play->ToggleAuto();
        break;
    case kActionSkip:
        if (playing)
            m_play->ToggleSkip();
        break;
    case kActionSave:
        if (playing)
            m_play->OpenSave();
        break;
    case kActionLoad:
        if (playing)
            m_play->OpenLoad();
        break;
    case kActionFlow:
        if (playing)
            m_play->OpenFlowChart();
        break;
    case kActionQuickSave:
        if (playing)
            m_play->QuickSave();
        break;
    case kActionQuickLoad:
        if (playing)
            m_play->QuickLoad();
        break;
    case kActionConfig:
        if (playing)
            m_play->OpenConfig();
        break;
    case kActionBacklog:
    case kActionBacklogUp:
        if (playing)
            m_play->OpenBacklog();
        break;
    case kActionTitle:
        if (m_play)
            m_play->RequestReturnToTitle();
        break;
    case kActionQuit:
        OnCloseRequest();
        break;
    default:
        // Cancel, menu, close menu, backlog down and panic do nothing; the
        // debug viewers are never shown.
        break;
    }
    return 1;
}

int CAdvApp::OnCloseRequest()
{
    if (QuestionOpen())
        return 0;
    m_bQuitPending = 1;
    if (!ShowQuestion(0))
        m_bQuitPending = 0;
    return 1;
}

void CAdvApp::RequestQuit(int flag)
{
    if (flag == 0) {
        m_bQuitPending = 0;
        return;
    }
    // As the close box: with a question already open, its YES must not
    // end the game.
    OnCloseRequest();
}

void CAdvApp::EnableTitleMenu(int flag)
{
    HWND hwnd = GetWindow().GetHandle();
    HMENU menu = hwnd ? platform::GetMenu(hwnd) : nullptr;
    if (!menu)
        return;
    platform::EnableMenuItem(menu, kCommandTitle, MF_BYCOMMAND | (flag ? MF_ENABLED : MF_GRAYED));
    platform::DrawMenuBar(hwnd);
}

void CAdvApp::SetTitleMenuText(int which) { SetTitleMenuText(which == 1 ? kMenuBackToMenu : kMenuTitle); }

void CAdvApp::SetTitleMenuText(const char* text)
{
    HWND hwnd = GetWindow().GetHandle();
    HMENU menu = hwnd ? platform::GetMenu(hwnd) : nullptr;
    if (!menu || !text)
        return;
    platform::ModifyMenuA(menu, kCommandTitle, MF_BYCOMMAND | MF_STRING, kCommandTitle, text);
    platform::DrawMenuBar(hwnd);
}

void CAdvApp::SetFullScreen(int flag)
{
    // Text input stays off in every mode, so there is no input method to close.
    if (flag == 1) {
        if (!GetDraw().IsFullScreen())
            GetDraw().SetFullScreen(1);
    } else if (flag == 0 && GetDraw().IsFullScreen()) {
        GetDraw().SetFullScreen(0);
    }
}

void CAdvApp::FlushInputMessages()
{
    // What has arrived from the devices counts as queued, as it would on Windows.
    platform::PumpSdlEvents();
    platform::ThreadQueue().RemoveIf([](const MSG& m) {
        return m.message == WM_KEYDOWN || m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP;
    });
}
