// The interpreter's input: the listener, the decide and click requests and
// the hiding of the message windows.
#include "game/runtime/interpreter/CGameMain.h"

#include "platform/win/WinMessages.h"

LRESULT CGameMain::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Read once, before any handling, so that the whole message is judged by the same state even
    // if a called method opens a dialog.
    const int dialog = DialogOpen();
    switch (msg) {
    case WM_LBUTTONDOWN:
        if (!dialog) {
            m_request = kRequestClick;
            StopSkip();
            StopAuto();
        }
        break;
    case WM_RBUTTONUP: {
        // The toggle of skip mode is decided from the mode as it was before
        // this release switched it off.
        const int skipWas = IsSkipMode();
        StopSkip();
        StopAuto();
        RightClickAction(skipWas);
        // The base task still sees the release, but the result is 1 whatever it returns.
        CBaseTask::OnMessage(hwnd, msg, wParam, lParam);
        return 1;
    }
    case WM_MOUSEMOVE:
        m_mouseMoved = 1;
        break;
    case WM_KEYUP:
        // Enter decides only when a choice is open, its windows are shown and a row is hovered;
        // otherwise the key makes no request.
        if (wParam == VK_RETURN && !dialog && m_choiceOpen && !m_windowsHidden && m_hoveredRow >= 0)
            m_request = kRequestDecide;
        break;
    case WM_KEYDOWN:
        if (dialog)
            break;
        if (wParam == VK_LEFT)
            m_arrowKey = 1;
        else if (wParam == VK_UP)
            m_arrowKey = 3;
        else if (wParam == VK_RIGHT)
            m_arrowKey = 2;
        else if (wParam == VK_DOWN)
            m_arrowKey = 4;
        else if (wParam == VK_F7) {
            // Through the application's close request, which marks the quit
            // as pending, so that YES ends the program.
            if (m_links.requestClose)
                m_links.requestClose();
            else if (m_links.openDialog)
                m_links.openDialog(0);
        }
        break;
    default:
        break;
    }
    return CBaseTask::OnMessage(hwnd, msg, wParam, lParam);
}

// Returns 1 when a request was recorded and 0 when it was refused. Kind 1 clicks even with hidden
// windows; for another kind, hidden windows are brought back first and that decision is used up.
int CGameMain::Decide(int kind)
{
    if (DialogOpen())
        return 0;
    if (kind == 1) {
        m_request = kRequestClick;
        return 1;
    }
    if (m_windowsHidden) {
        ToggleWindow();
        return 0;
    }
    m_request = kRequestDecide;
    return 1;
}

void CGameMain::SetWindowsHidden(int hidden)
{
    // The fade value is set to 255 both when hiding and when showing, except for windows whose
    // frame is off.
    for (MessageState& w : m_windows)
        if (!w.frameOff)
            w.frameFade = 255;
    m_windowsHidden = hidden ? 1 : 0;
}

void CGameMain::ToggleWindow()
{
    if (m_windowsHidden) {
        SetWindowsHidden(0);
        // Hiding always hides the group, but showing brings it back only if the system icon is
        // enabled.
        if (m_systemIcon)
            SetGroupVisible(1);
    } else {
        SetWindowsHidden(1);
        SetGroupVisible(0);
    }
}

void CGameMain::HideWindow()
{
    StopSkip();
    StopAuto();
    ToggleWindow();
}

// Nothing has stopped skip mode on this path, so the present mode is the right one to pass.
void CGameMain::OnRightClick() { RightClickAction(IsSkipMode()); }

void CGameMain::RightClickAction(int skipWas)
{
    if (DialogOpen() || (m_links.isMovieListed && m_links.isMovieListed()))
        return;
    switch (m_settings[SettingsBlock::kRightClick]) {
    case 0:
        ToggleWindow();
        break;
    case 1:
        if (m_links.openConfigScreen)
            m_links.openConfigScreen();
        break;
    case 2:
        // The callers' earlier state decides: OnMessage has already stopped skipping, so asking
        // IsSkipMode here would find it off and switch it on again.
        SetSkipMode(skipWas ? 0 : 1);
        break;
    default:
        break;
    }
}
