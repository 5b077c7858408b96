// What the engine knows of the display: the desktop's size at start-up,
// the game's size, the main window and whether it runs full screen; where
// the window goes in full screen (client area exactly on the screen, frame
// and menu bar above its top edge) and in a window (centred); and, in full
// screen, the menu bar sliding in when the pointer touches the top rows.
#pragma once

#include "engine/core/CMessageReceiver.h"

class CDisplayMode : public CMessageReceiver {
public:
    CDisplayMode();

    // Answers 0.
    int Set(HWND hwnd, int gameWidth, int gameHeight, int fullScreen);
    int IsFullScreen() const { return m_fullScreen; }
    void SetFullScreenFlag(int flag) { m_fullScreen = flag; }

    // The window rectangle for full screen.
    void GetWindowRectFor(RECT* rect) const;
    void CenterWindow();
    void UpdateMenu(int x, int y);

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    int GetMenuHeight() const { return m_menuHeight; }
    int GetDesktopWidth() const { return m_desktopWidth; }
    int GetDesktopHeight() const { return m_desktopHeight; }
    int GetGameWidth() const { return m_gameWidth; }
    int GetGameHeight() const { return m_gameHeight; }
    HWND GetWindow() const { return m_hwnd; }

    // The program-wide flag: 1 while the full-screen menu bar is slid away.
    static int IsMenuHidden() { return s_menuHidden; }
    static void SetMenuHidden(int flag) { s_menuHidden = flag; }

protected:
    int m_menuHeight = 0;
    int m_desktopWidth = 0;
    int m_desktopHeight = 0;
    int m_gameWidth = 0;
    int m_gameHeight = 0;
    HWND m_hwnd = nullptr;
    int m_fullScreen = 0;

private:
    static int s_menuHidden;
};
