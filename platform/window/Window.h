// Top-level windows on SDL2, with the Windows calls the engine makes on
// them: classes and window procedures, creation parameters, properties,
// geometry in screen coordinates with our fixed frame metrics, the drawn
// menu bar, mouse capture, and sent and posted messages.
//
// Without a video device (or with SDL's dummy driver) windows still exist
// and behave the same; only nothing is shown.
#pragma once

#include "platform/win/WinMessages.h"
#include "platform/win/WinTypes.h"
#include "platform/window/MenuBar.h"
#include "platform/window/ViewLayout.h"

#include <map>
#include <string>

struct SDL_Window;

namespace platform {

class Window {
public:
    std::string className;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title;  // CP932
    RECT rect;          // the window rectangle, frame and caption included
    bool visible = false;
    bool topmost = false;
    bool fullScreen = false;
    HMENU menu = nullptr;
    HMENU systemMenu = nullptr;
    std::map<std::string, void*> props;
    MenuBar menuBar;
    SDL_Window* sdl = nullptr;
    // Set when the drawn parts (menu bar) changed and the picture should be
    // shown again.
    bool frameDirty = true;
    // The size of the picture shown in the client area (the presenter's);
    // the client size until a presenter sets it.
    int pictureWidth = 0;
    int pictureHeight = 0;

    // The client rectangle in screen coordinates.
    RECT ClientRectOnScreen() const;
    int ClientWidth() const;
    int ClientHeight() const;
    // A menu bar is visible: always in a window with a menu, in full screen
    // while the window is moved down to slide it in.
    bool MenuShown() const;
    // Where the client picture and the menu bar go in the SDL window.
    ViewLayout Layout() const;
    // The SDL window's size in its own pixels (the client area plus the
    // menu strip when there is no SDL window).
    void OutputSize(int* w, int* h) const;

    // Moves SDL's window to match rect and the full-screen state.
    void SyncNative();
};

// The window of an SDL window id; null when it is not ours.
Window* FindWindowBySdlId(std::uint32_t id);
// True while SDL video is up (a real or a dummy display).
bool HasVideo();
// Called after SDL events were taken in, for every window whose drawn parts
// changed (device_reset: SDL lost its renderer's textures), so that the
// display can show the picture again. The display installs it.
using FrameRefreshHook = void (*)(HWND hwnd, bool deviceReset);
void SetFrameRefreshHook(FrameRefreshHook hook);
// Called by DestroyWindow before SDL's window goes, so that what was made
// for it (renderers, textures) can go first. The display installs it.
using WindowGoneHook = void (*)(HWND hwnd);
void SetWindowGoneHook(WindowGoneHook hook);
void RefreshDirtyFrames(bool deviceReset);

// Class registration. Answers 1, or 0 for a class name already registered.
BOOL RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);

// Sends WM_GETMINMAXINFO, WM_NCCREATE (creation refused when it answers 0)
// and WM_CREATE (refused when it answers -1) with the creation parameters.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int w,
                     int h, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY and WM_NCDESTROY, then frees the window. The handle is
// invalid afterwards; a second call answers 0.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

BOOL ShowWindow(HWND hwnd, int command);
BOOL UpdateWindow(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, void* region, UINT flags);
BOOL SetWindowTextA(HWND hwnd, const char* title);

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
LONG GetWindowLongA(HWND hwnd, int index);

BOOL SetPropA(HWND hwnd, const char* name, void* value);
void* GetPropA(HWND hwnd, const char* name);
void* RemovePropA(HWND hwnd, const char* name);

// The drawn menu bar: SetMenu shows (or with null hides) it; the window
// keeps its rectangle, so the client area shrinks by the bar's height.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// A per-window system menu (Move, Close); revert restores it.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// The icon the program ships (drawn here; there are no resources), and
// the arrow cursor. Both are shared and never freed.
HICON LoadIconA(HINSTANCE instance, std::uintptr_t id);
constexpr std::uintptr_t IDC_ARROW = 32512;
HCURSOR LoadCursorA(HINSTANCE instance, std::uintptr_t id);
HCURSOR SetCursor(HCURSOR cursor);

// Calls the window procedure at once.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace platform
