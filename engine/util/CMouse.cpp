/*
 * Follows the pointer through window messages into two static values that every CMouse object
 * shares.
 */
#include "engine/util/CMouse.h"

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "platform/win/WinMessages.h"
#include "platform/window/Window.h"

std::uint16_t CMouse::s_x = 0;
std::uint16_t CMouse::s_y = 0;

CMouse::CMouse() { SetName("CMouse"); }

LRESULT CMouse::OnMessage(HWND hwnd, UINT msg, WPARAM /*wParam*/, LPARAM lParam)
{
    switch (msg) {
    case WM_MOUSEMOVE:
        // The low word is x and the high word y; an x of -5 is stored as 65531.
        s_x = LOWORD(static_cast<std::uintptr_t>(lParam));
        s_y = HIWORD(static_cast<std::uintptr_t>(lParam));
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // Capture keeps move and release messages coming while the button is held outside the
        // window.
        platform::SetCapture(hwnd);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        platform::ReleaseCapture();
        break;
    default:
        break;
    }
    return 0;
}

void CMouse::GetPos(std::uint16_t* x, std::uint16_t* y)
{
    if (x)
        *x = s_x;
    if (y)
        *y = s_y;
}

void CMouse::ResetPos() { s_x = s_y = 0; }

int CMouse::Register()
{
    CTaskHost* host = GetTaskHost();
    return host ? host->GetReceiverList().Add(this) : 0;
}
