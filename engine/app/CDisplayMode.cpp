/*
 * Works out where the main window goes and handles the messages that concern its size and its menu
 * bar. Set must be called first, since the other methods use the window and game size it stores.
 * GetWindowRectFor does the frame arithmetic; CenterWindow takes only the size from it, while
 * UpdateMenu moves the window to that position, shifted down when the menu is shown.
 */
#include "engine/app/CDisplayMode.h"

#include "engine/util/CLogFile.h"
#include "platform/win/WinMessages.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

int CDisplayMode::s_menuHidden = 0;

CDisplayMode::CDisplayMode() { SetName("CDisplayMode"); }

// The desktop size is read at this moment, so call this before any change of display mode: CDraw
// goes back to these numbers when it leaves full screen.
int CDisplayMode::Set(HWND hwnd, int gameWidth, int gameHeight, int fullScreen)
{
    m_hwnd = hwnd;
    m_gameWidth = gameWidth;
    m_gameHeight = gameHeight;
    m_fullScreen = fullScreen;
    m_desktopWidth = platform::GetSystemMetrics(SM_CXSCREEN);
    m_desktopHeight = platform::GetSystemMetrics(SM_CYSCREEN);
    return 0;
}

void CDisplayMode::GetWindowRectFor(RECT* rect) const
{
    if (!rect)
        return;
    const bool menu = platform::GetMenu(m_hwnd) != nullptr;
    // Only the outer size comes from this call; the position is built from the system metrics
    // below. With an edge of 2 and a border of 1, left is -3, and an outer width of 806 puts right
    // at 803.
    RECT r{0, 0, m_gameWidth, m_gameHeight};
    platform::AdjustWindowRectEx(&r, static_cast<DWORD>(platform::GetWindowLongA(m_hwnd, platform::GWL_STYLE)),
                                 menu ? 1 : 0,
                                 static_cast<DWORD>(platform::GetWindowLongA(m_hwnd, platform::GWL_EXSTYLE)));
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    rect->left = -(platform::GetSystemMetrics(SM_CXEDGE) + platform::GetSystemMetrics(SM_CXBORDER));
    rect->top = -(platform::GetSystemMetrics(SM_CYCAPTION) + platform::GetSystemMetrics(SM_CYBORDER) +
                  platform::GetSystemMetrics(SM_CYEDGE) + (menu ? platform::GetSystemMetrics(SM_CYMENU) : 0));
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
}

void CDisplayMode::CenterWindow()
{
    RECT r;
    GetWindowRectFor(&r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Uses the current screen, not the stored desktop size. On a screen 1024 wide, a window 806
    // wide starts at 109; a window wider than the screen gets a negative x.
    const int x = (platform::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (platform::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    platform::MoveWindow(m_hwnd, x, y, width, height, 1);
}

void CDisplayMode::UpdateMenu(int /*x*/, int y)
{
    // Full screen is recognised by the screen being as wide as the game, not by m_fullScreen.
    if (!platform::GetMenu(m_hwnd) || platform::GetSystemMetrics(SM_CXSCREEN) != m_gameWidth)
        return;
    const int h = platform::GetSystemMetrics(SM_CYMENU);
    RECT r;
    if (y < h && s_menuHidden == 1) {
        EngineLog().Printf("menu on");
        m_menuHeight = h;
        s_menuHidden = 0;
        GetWindowRectFor(&r);
        // The plain rectangle has the menu bar above the screen's top edge; moving down by its
        // height brings it into view. With a height of 20, a top of -42 becomes -22.
        r.top += h;
    } else if (s_menuHidden == 0) {
        EngineLog().Printf("menu off");
        m_menuHeight = 0;
        s_menuHidden = 1;
        GetWindowRectFor(&r);
    } else {
        return;
    }
    // The move itself does not repaint, so the redraw after it must include the frame, to which
    // the menu bar belongs.
    platform::MoveWindow(m_hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
    platform::RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

LRESULT CDisplayMode::OnMessage(HWND /*hwnd*/, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
            info->ptMaxSize = POINT{1024, 1024};
            info->ptMaxTrackSize = POINT{1024, 1024};
        }
        break;
    case WM_MOUSEMOVE:
        // A wParam of 0 means that no mouse button, Shift or Ctrl is held, so the menu bar stays
        // put during a drag.
        if (wParam == 0)
            UpdateMenu(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        break;
    default:
        break;
    }
    return 0;
}
