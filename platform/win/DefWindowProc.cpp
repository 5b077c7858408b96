/*
 * Turns the messages a window left alone into its standard behaviour. Keys are first sent on as
 * WM_SYSCOMMAND, so the window's own procedure can step in. Alt+F4 arrives as WM_SYSKEYDOWN,
 * becomes SC_CLOSE, then WM_CLOSE, and only that destroys the window.
 */
#include "platform/win/DefWindowProc.h"

#include "platform/win/WinMessages.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

namespace platform {

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd || !IsWindow(hwnd))
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        // Answering 0 here would call off the window's creation.
        return 1;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // Windows keeps the low four bits for itself: 0xF063 still means SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_KEYMENU:
            // A low byte of 0, as F10 sends, opens the first title.
            if (hwnd->menuBar.OpenByMnemonic(static_cast<char>(lParam & 0xFF)))
                hwnd->frameDirty = true;
            return 0;
        case SC_MINIMIZE:
            if (hwnd->sdl)
                SDL_MinimizeWindow(hwnd->sdl);
            return 0;
        default:
            return 0;
        }
    case WM_SYSCHAR:
        // Alt+letter: the menu title with that mnemonic.
        if (hwnd->menu)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam & 0xFF));
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP:
        // F10 alone opens the menu bar.
        if (wParam == VK_F10 && hwnd->menu)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SETCURSOR:
        if (hwnd->cursor && (lParam & 0xFFFF) == HTCLIENT)
            SetCursor(hwnd->cursor);
        return 0;
    default:
        return 0;
    }
}

bool HasDialogProc(HWND /*hwnd*/) { return false; }

} // namespace platform
