/*
 * Keeps one display window and one full-screen flag, and imitates mode changes through that window
 * and the reported screen size. Both mode functions set the size and the flag before ApplyToWindow
 * passes the state to SDL and marks the frame dirty.
 */
#include "platform/display/DisplayMode.h"

#include "platform/display/Presenter.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace platform {

namespace {

HWND g_displayWindow = nullptr;
bool g_fullScreen = false;

void ApplyToWindow(bool full)
{
    HWND w = g_displayWindow;
    if (!IsWindow(w))
        return;
    w->fullScreen = full;
    if (w->sdl) {
        // Without a window manager nothing moves and sizes a full-screen
        // window to cover the screen: do it first (with one, the window
        // manager's full screen takes over from there).
        SDL_Rect bounds;
        // SDL reports a failed display lookup as a negative index, which max turns into display 0.
        if (full && SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w->sdl)), &bounds) == 0) {
            SDL_SetWindowPosition(w->sdl, bounds.x, bounds.y);
            SDL_SetWindowSize(w->sdl, bounds.w, bounds.h);
        }
        SDL_PumpEvents();
        SDL_SetWindowFullscreen(w->sdl, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    w->SyncNative();
    w->frameDirty = true;
}

} // namespace

void SetDisplayWindow(HWND hwnd)
{
    // ApplyToWindow acts on g_displayWindow, so the old window must leave full screen before the
    // handle is replaced and the new one enters it.
    if (g_displayWindow != hwnd && g_fullScreen) {
        ApplyToWindow(false);
        g_displayWindow = hwnd;
        ApplyToWindow(true);
        return;
    }
    g_displayWindow = hwnd;
}

HWND GetDisplayWindow() { return IsWindow(g_displayWindow) ? g_displayWindow : nullptr; }

int SetDisplayMode(int width, int height, int /*bitsPerPixel*/)
{
    const SIZE desktop = GetDesktopSize();
    // On a 1920x1080 desktop, 640x480 enters full screen, while 1920x1080 or a zero width restores
    // the desktop mode.
    if (width <= 0 || height <= 0 || (width == desktop.cx && height == desktop.cy))
        return RestoreDisplayMode();
    SetReportedScreenSize(width, height);
    g_fullScreen = true;
    ApplyToWindow(true);
    return 0;
}

int RestoreDisplayMode()
{
    SetReportedScreenSize(0, 0);
    if (g_fullScreen) {
        g_fullScreen = false;
        ApplyToWindow(false);
    }
    return 0;
}

bool IsDisplayFullScreen() { return g_fullScreen; }

} // namespace platform
