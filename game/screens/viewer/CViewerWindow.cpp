/*
 * Visibility is tracked only while a window exists: Show without one leaves m_visible alone, and
 * IsVisible needs both.
 */
#include "game/screens/viewer/CViewerWindow.h"

#include "platform/win/WinMessages.h"

CViewerWindow::CViewerWindow(std::string className, std::string description)
{
    SetNames(std::move(className), std::move(description));
}

void CViewerWindow::Show(int flag)
{
    if (!GetWindow())
        return;
    m_window.Show(flag ? SW_SHOW : SW_HIDE);
    m_visible = flag != 0;
}

int CViewerWindow::IsVisible() const
{
    return GetWindow() && m_visible ? 1 : 0;
}
