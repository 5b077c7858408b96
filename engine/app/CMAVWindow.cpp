/*
 * Opens the main window and hands its messages to a receiver list. Create passes this object as
 * the creation parameter, which lets WindowProc find it during creation, and then stores it as a
 * window property for the messages that follow. The window adds itself to the list, and others
 * join through GetReceiverList. Once the property is removed, messages go to the default
 * procedure.
 */
#include "engine/app/CMAVWindow.h"

#include "engine/app/CMAVApp.h"
#include "platform/win/DefWindowProc.h"
#include "platform/win/WinMessages.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

CMAVWindow::CMAVWindow() { SetName("CMAVWindow"); }

CMAVWindow::~CMAVWindow() { Destroy(); }

LRESULT CMAVWindow::OnMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

CReceiverList* CMAVWindow::ReceiverListOf(HWND hwnd)
{
    // The property holds the CMAVWindow pointer that Create stored, so the cast has to name that
    // same type.
    auto* self = static_cast<CMAVWindow*>(platform::GetPropA(hwnd, kProperty));
    return self ? &self->m_receivers : nullptr;
}

LRESULT CMAVWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<CMAVWindow*>(platform::GetPropA(hwnd, kProperty));
    if (!self) {
        // Until Create sets the property, the object comes with the creation
        // parameters (or, for a dialog, in lParam).
        if ((msg == WM_NCCREATE || msg == WM_CREATE) && lParam)
            self = static_cast<CMAVWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        else if (msg == WM_INITDIALOG)
            self = reinterpret_cast<CMAVWindow*>(lParam);
        if (!self)
            return platform::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // The field starts at 0, which is WM_NULL; a matching message is answered before any receiver
    // sees it.
    if (msg == self->m_ignoredMessage)
        return 0;
    const LRESULT result = self->m_receivers.Dispatch(hwnd, msg, wParam, lParam);
    // Removed only after the dispatch, so receivers can still use ReceiverListOf while they handle
    // WM_DESTROY.
    if (msg == WM_DESTROY)
        platform::RemovePropA(hwnd, kProperty);
    return result;
}

int CMAVWindow::Create()
{
    m_windowClass = WNDCLASSA{};
    m_windowClass.style = CS_DBLCLKS;
    m_windowClass.lpfnWndProc = &CMAVWindow::WindowProc;
    m_windowClass.hInstance = CMAVApp::GetInstance();
    m_windowClass.hIcon = CMAVApp::GetIcon();
    m_windowClass.lpszClassName = CMAVApp::GetWindowClassNameStatic();
    // A class left registered by an earlier window of this program (tests
    // open several in one process) serves again.
    if (!platform::RegisterClassA(&m_windowClass)) {
        platform::UnregisterClassA(m_windowClass.lpszClassName, m_windowClass.hInstance);
        if (!platform::RegisterClassA(&m_windowClass))
            return 0;
    }
    m_hWnd = platform::CreateWindowExA(0, m_windowClass.lpszClassName, CMAVApp::GetTitleStatic(), kStyle, 0, 0, 400,
                                       400, nullptr, nullptr, m_windowClass.hInstance, this);
    if (!m_hWnd)
        return 0;
    m_receivers.Add(this);
    // On failure the window stays in m_hWnd until Destroy or the destructor closes it.
    if (!platform::SetPropA(m_hWnd, kProperty, this))
        return 0;
    return 1;
}

void CMAVWindow::Destroy()
{
    if (!m_hWnd)
        return;
    if (platform::IsWindow(m_hWnd)) {
        // With the property gone first, the WM_DESTROY sent by DestroyWindow reaches the default
        // procedure and not the receivers, so closing the window here posts no quit message.
        platform::RemovePropA(m_hWnd, kProperty);
        platform::DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
    m_hMenu = nullptr;
}

void CMAVWindow::Show(int command) { platform::ShowWindow(m_hWnd, command); }

void CMAVWindow::Center()
{
    RECT r;
    if (!platform::GetWindowRect(m_hWnd, &r))
        return;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // A 640 wide window on a 1920 wide screen goes to x = 640; one wider than the screen gets a
    // negative x.
    const int x = (platform::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (platform::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    platform::MoveWindow(m_hWnd, x, y, width, height, 1);
}

void CMAVWindow::SetClientSize(int width, int height)
{
    RECT r{0, 0, width, height};
    // Grows the client rectangle to the outer one, moving left and top below 0: borders of 3 turn
    // 0..640 into -3..643, hence the width as right - left, 646.
    platform::AdjustWindowRectEx(&r, static_cast<DWORD>(platform::GetWindowLongA(m_hWnd, platform::GWL_STYLE)),
                                 platform::GetMenu(m_hWnd) != nullptr,
                                 static_cast<DWORD>(platform::GetWindowLongA(m_hWnd, platform::GWL_EXSTYLE)));
    RECT now;
    if (!platform::GetWindowRect(m_hWnd, &now))
        return;
    platform::MoveWindow(m_hWnd, now.left, now.top, r.right - r.left, r.bottom - r.top, 1);
}

HMENU CMAVWindow::SetMenu(HMENU menu)
{
    platform::SetMenu(m_hWnd, menu);
    // Follows the menu change because SetClientSize asks the window whether it has a menu. Without
    // a published application the size is left alone.
    if (CMAVApp* app = GetMAVApp())
        SetClientSize(app->GetWidth(), app->GetHeight());
    const HMENU old = m_hMenu;
    m_hMenu = menu;
    // The old menu is handed back, not destroyed.
    return old;
}
