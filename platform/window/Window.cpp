/*
 * Implements Win32 style windows as heap objects, each mirrored by an SDL window when video is up.
 * g_windows decides which handles are valid: CreateWindowExA enters a window there before its
 * first message, and DestroyWindow takes it out and parks the object in g_destroyed. Calls that
 * change geometry or drawn parts only update the object, pass the geometry to SDL and set
 * frameDirty. RefreshDirtyFrames later frees the parked objects and hands the dirty windows to the
 * refresh hook.
 */
#include "platform/window/Window.h"

#include "platform/text/ShiftJis.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SystemMetrics.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform {

class Icon {
public:
    int width = 32;
    int height = 32;
    std::vector<std::uint32_t> argb;
};

class Cursor {
public:
    SDL_Cursor* sdl = nullptr;
};

namespace {

// The copied WNDCLASSA still points at the caller's name text, so name holds a copy of its own and
// lookups compare that one.
struct ClassRecord {
    WNDCLASSA wc;
    std::string name;
};

std::vector<ClassRecord> g_classes;
std::vector<Window*> g_windows;
// Destroyed windows live on until the next pump: DestroyWindow may run
// inside the window's own procedure, whose callers still hold the handle.
std::vector<std::unique_ptr<Window>> g_destroyed;
HWND g_capture = nullptr;
FrameRefreshHook g_refreshHook = nullptr;
WindowGoneHook g_goneHook = nullptr;

// The hints keep a full-screen window from being minimized when it loses focus, stop SDL from
// sending SDL_QUIT when its last window closes, and let the click that focuses a window also
// arrive as a button event.
bool StartVideo()
{
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (std::getenv("MORIHA2_DEBUG"))
            std::fprintf(stderr, "platform: no video (%s); windows are not shown\n", SDL_GetError());
        return false;
    }
    SDL_StopTextInput();
    return true;
}

ClassRecord* FindClass(const char* name)
{
    if (!name)
        return nullptr;
    for (ClassRecord& c : g_classes)
        if (c.name == name)
            return &c;
    return nullptr;
}

std::string Utf8Title(const std::string& cp932) { return sjis::ToUtf8Lossy(cp932); }

// Grows an empty rectangle by the style's frame and reads how far the left edge moved: a frame of
// 3 leaves it at -3.
int FrameWidth(DWORD style)
{
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, style, 0, 0);
    return -r.left;
}

// Everything above the client area, measured the same way: a captioned window with a 3 pixel frame
// and a menu gives 3 + 19 + 19 = 41.
int TopExtra(const Window& w)
{
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, w.style, w.menu != nullptr, w.exStyle);
    return -r.top;
}

void ApplyIcon(Window& w)
{
    if (!w.sdl || !w.icon)
        return;
    // The surface only borrows the icon's pixels, and SDL_SetWindowIcon makes its own copy, so the
    // surface can be freed right after the call.
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(w.icon->argb.data(), w.icon->width, w.icon->height, 32,
                                              w.icon->width * 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (s) {
        SDL_SetWindowIcon(w.sdl, s);
        SDL_FreeSurface(s);
    }
}

// Our program icon: a night-blue disc with a pale crescent moon.
std::unique_ptr<Icon> MakeProgramIcon()
{
    auto icon = std::make_unique<Icon>();
    icon->argb.assign(32 * 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Pixels outside the disc of radius 15 keep the value 0 from assign and so stay
            // transparent.
            const int dx = x - 16, dy = y - 16;
            if (dx * dx + dy * dy > 15 * 15)
                continue;
            std::uint32_t c = 0xFF1C2A5Au;
            // The crescent is the disc of radius 8 around (14, 14) without the disc of radius 7
            // around (18, 11). Pixel (8, 14) is 6 from the first centre and more than 10 from the
            // second, so it is pale.
            const int mx = x - 14, my = y - 14, cx = x - 18, cy = y - 11;
            if (mx * mx + my * my <= 8 * 8 && cx * cx + cy * cy > 7 * 7)
                c = 0xFFF4E9B8u;
            icon->argb[static_cast<std::size_t>(y * 32 + x)] = c;
        }
    return icon;
}

} // namespace

bool HasVideo()
{
    // The static runs StartVideo on the first call only; a failed start is remembered and not
    // tried again.
    static const bool video = StartVideo();
    return video;
}

Window* FindWindowBySdlId(std::uint32_t id)
{
    for (Window* w : g_windows)
        if (w->sdl && SDL_GetWindowID(w->sdl) == id)
            return w;
    // Events without a window (or synthetic ones) go to the first window.
    if (id == 0 && !g_windows.empty())
        return g_windows.front();
    return nullptr;
}

void SetFrameRefreshHook(FrameRefreshHook hook) { g_refreshHook = hook; }
void SetWindowGoneHook(WindowGoneHook hook) { g_goneHook = hook; }

void RefreshDirtyFrames(bool deviceReset)
{
    // Clearing only here, before the walk, keeps windows that a hook destroys allocated until the
    // next call. No new window can then take such an address and pass the IsWindow test below in
    // its place.
    g_destroyed.clear();
    // The hook may create or destroy windows; walk a copy.
    const std::vector<Window*> windows = g_windows;
    for (Window* w : windows) {
        if (!IsWindow(w) || (!w->frameDirty && !deviceReset))
            continue;
        // Reset before the hook runs, so that a change made inside the hook marks the window for
        // the next call instead of being lost.
        w->frameDirty = false;
        if (g_refreshHook)
            g_refreshHook(w, deviceReset);
    }
}

// Takes the frame off three sides and TopExtra off the top: a captioned window of 806 x 625 at (0,
// 0) with a 3 pixel frame and no menu has its client at 3, 22 to 803, 622, which is 800 x 600. The
// std::max calls make a window smaller than its frame come out empty rather than negative.
RECT Window::ClientRectOnScreen() const
{
    const int frame = FrameWidth(style);
    RECT r;
    r.left = rect.left + frame;
    r.right = std::max(r.left, rect.right - frame);
    r.top = rect.top + TopExtra(*this);
    r.bottom = std::max(r.top, rect.bottom - frame);
    return r;
}

int Window::ClientWidth() const
{
    const RECT r = ClientRectOnScreen();
    return r.right - r.left;
}

int Window::ClientHeight() const
{
    const RECT r = ClientRectOnScreen();
    return r.bottom - r.top;
}

bool Window::MenuShown() const
{
    if (!menu)
        return false;
    // For a frameless window with a menu, rect.top -19 puts the client's top at 0 and hides the
    // bar, while rect.top 0 puts it at 19 and shows it.
    return !fullScreen || ClientRectOnScreen().top > 0;
}

void Window::OutputSize(int* w, int* h) const
{
    if (sdl && fullScreen) {
        SDL_GetWindowSize(sdl, w, h);
        return;
    }
    *w = ClientWidth();
    *h = ClientHeight() + (menu ? kMenuBarHeight : 0);
}

ViewLayout Window::Layout() const
{
    int ow = 0, oh = 0;
    OutputSize(&ow, &oh);
    const int pw = pictureWidth > 0 ? pictureWidth : ClientWidth();
    const int ph = pictureHeight > 0 ? pictureHeight : ClientHeight();
    return ComputeViewLayout(ow, oh, pw, ph, fullScreen, MenuShown());
}

void Window::SyncNative()
{
    if (!sdl || fullScreen)
        return;
    // SDL places a window by its content, which here is the menu strip plus the client area, so
    // the origin lies strip rows above the client. SDL refuses sizes below 1, hence the lower
    // bound.
    const RECT c = ClientRectOnScreen();
    const int strip = menu ? kMenuBarHeight : 0;
    SDL_SetWindowSize(sdl, std::max(1, c.right - c.left), std::max(1, c.bottom - c.top + strip));
    SDL_SetWindowPosition(sdl, c.left, c.top - strip);
}

BOOL RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc || !wc->lpszClassName || FindClass(wc->lpszClassName))
        return 0;
    ClassRecord record;
    record.wc = *wc;
    record.name = wc->lpszClassName;
    g_classes.push_back(record);
    return 1;
}

// Windows of the class go on working, since CreateWindowExA copied the procedure, style, icon and
// cursor into them.
BOOL UnregisterClassA(const char* className, HINSTANCE /*instance*/)
{
    for (auto it = g_classes.begin(); it != g_classes.end(); ++it)
        if (it->name == (className ? className : "")) {
            g_classes.erase(it);
            return 1;
        }
    return 0;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int w,
                     int h, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    ClassRecord* cls = FindClass(className);
    if (!cls || !cls->wc.lpfnWndProc)
        return nullptr;
    auto* win = new Window;
    win->className = cls->name;
    win->proc = cls->wc.lpfnWndProc;
    win->classStyle = cls->wc.style;
    win->icon = cls->wc.hIcon;
    win->cursor = cls->wc.hCursor;
    // Visibility lives in the visible field, which GetWindowLongA merges back into the style. The
    // window thus counts as hidden during the creation messages, until ShowWindow at the end.
    win->style = style & ~WS_VISIBLE;
    win->exStyle = exStyle;
    win->topmost = (exStyle & WS_EX_TOPMOST) != 0;
    win->title = title ? title : "";
    win->rect = RECT{x, y, x + w, y + h};
    win->menu = menu;
    win->menuBar.SetMenu(menu);
    win->menuBar.SetOwner(win);
    if (HasVideo()) {
        // Depends on rect, style, exStyle and menu being set above, because the client rectangle
        // is computed from them.
        const RECT c = win->ClientRectOnScreen();
        const int strip = menu ? kMenuBarHeight : 0;
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (!(style & WS_CAPTION))
            flags |= SDL_WINDOW_BORDERLESS;
        if (win->topmost)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        win->sdl = SDL_CreateWindow(Utf8Title(win->title).c_str(), c.left, c.top - strip,
                                    std::max(1, c.right - c.left), std::max(1, c.bottom - c.top + strip), flags);
        ApplyIcon(*win);
    }
    // Must come before the messages below: SendMessageA drops anything sent to a handle that is
    // not in the list.
    g_windows.push_back(win);

    MINMAXINFO mmi;
    const SIZE desktop = GetDesktopSize();
    mmi.ptMaxSize = POINT{desktop.cx, desktop.cy};
    mmi.ptMaxTrackSize = POINT{desktop.cx, desktop.cy};
    SendMessageA(win, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = w;
    cs.cy = h;
    cs.x = x;
    cs.y = y;
    cs.style = style;
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A 0 from WM_NCCREATE skips WM_CREATE. Either refusal goes through DestroyWindow, so the
    // procedure still gets WM_DESTROY and WM_NCDESTROY, and the menu passed in is destroyed as
    // well.
    if (SendMessageA(win, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
        SendMessageA(win, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(win);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(win, SW_SHOW);
    return win;
}

BOOL IsWindow(HWND hwnd)
{
    // Compares the pointer without reading through it, so it can be asked about a handle whose
    // object has already been freed.
    return hwnd && std::find(g_windows.begin(), g_windows.end(), hwnd) != g_windows.end();
}

BOOL DestroyWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return 0;
    if (g_capture == hwnd)
        ReleaseCapture();
    // Both messages go out while the window is still listed; after the erase SendMessageA would
    // not deliver them.
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    g_windows.erase(std::find(g_windows.begin(), g_windows.end(), hwnd));
    ThreadQueue().Forget(hwnd);
    // In the hook IsWindow already answers 0, but the object and its SDL window still exist.
    if (g_goneHook)
        g_goneHook(hwnd);
    if (hwnd->sdl)
        SDL_DestroyWindow(hwnd->sdl);
    // As on Windows, a window's menus go with it.
    if (hwnd->menu)
        DestroyMenu(hwnd->menu);
    if (hwnd->systemMenu)
        DestroyMenu(hwnd->systemMenu);
    // The object outlives this call in g_destroyed, so the pointers to what was just destroyed are
    // cleared for code that still holds the handle.
    hwnd->menu = hwnd->systemMenu = nullptr;
    hwnd->sdl = nullptr;
    g_destroyed.emplace_back(hwnd);
    return 1;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    if (!IsWindow(hwnd))
        return 0;
    const BOOL wasVisible = hwnd->visible ? 1 : 0;
    const bool show = command != SW_HIDE;
    // Every command but SW_HIDE shows. Only a change of state sends WM_SHOWWINDOW and reaches SDL,
    // so showing a visible window again does not raise it. The field is set first, so the
    // procedure already sees the new state.
    if (show != hwnd->visible) {
        hwnd->visible = show;
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
        if (hwnd->sdl) {
            if (show) {
                SDL_ShowWindow(hwnd->sdl);
                SDL_RaiseWindow(hwnd->sdl);
            } else {
                SDL_HideWindow(hwnd->sdl);
            }
        }
        hwnd->frameDirty = true;
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) { return IsWindow(hwnd); }

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    if (!IsWindow(hwnd))
        return 0;
    // Only the two topmost markers have an effect; another window given as after leaves the
    // stacking order alone.
    if (!(flags & SWP_NOZORDER) && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
        hwnd->topmost = after == HWND_TOPMOST;
        if (hwnd->sdl)
            SDL_SetWindowAlwaysOnTop(hwnd->sdl, hwnd->topmost ? SDL_TRUE : SDL_FALSE);
    }
    // The move keeps the size, and the size is then applied from the moved corner: 10, 10 to 110,
    // 60 with x 50, y 20, cx 200, cy 100 becomes 50, 20 to 250, 120. Negative sizes count as 0.
    RECT r = hwnd->rect;
    if (!(flags & SWP_NOMOVE)) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        r = RECT{x, y, x + w, y + h};
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    hwnd->rect = r;
    // Reads rect, so the new rectangle has to be stored first.
    hwnd->SyncNative();
    hwnd->frameDirty = true;
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOW);
    return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL /*repaint*/)
{
    return SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!IsWindow(hwnd) || !rect)
        return 0;
    *rect = hwnd->rect;
    return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!IsWindow(hwnd) || !rect)
        return 0;
    *rect = RECT{0, 0, hwnd->ClientWidth(), hwnd->ClientHeight()};
    return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    if (!IsWindow(hwnd) || !point)
        return 0;
    const RECT c = hwnd->ClientRectOnScreen();
    point->x += c.left;
    point->y += c.top;
    return 1;
}

BOOL RedrawWindow(HWND hwnd, const RECT* /*rect*/, void* /*region*/, UINT flags)
{
    if (!IsWindow(hwnd))
        return 0;
    // Nothing is drawn here; the whole window is marked and waits for RefreshDirtyFrames, whatever
    // rectangle was given.
    if (flags & (RDW_INVALIDATE | RDW_FRAME))
        hwnd->frameDirty = true;
    return 1;
}

BOOL SetWindowTextA(HWND hwnd, const char* title)
{
    if (!IsWindow(hwnd))
        return 0;
    hwnd->title = title ? title : "";
    if (hwnd->sdl)
        SDL_SetWindowTitle(hwnd->sdl, Utf8Title(hwnd->title).c_str());
    return 1;
}

LONG GetWindowLongA(HWND hwnd, int index)
{
    if (!IsWindow(hwnd))
        return 0;
    if (index == GWL_STYLE)
        return static_cast<LONG>(hwnd->style | (hwnd->visible ? WS_VISIBLE : 0));
    if (index == GWL_EXSTYLE)
        return static_cast<LONG>(hwnd->exStyle | (hwnd->topmost ? WS_EX_TOPMOST : 0));
    return 0;
}

BOOL SetPropA(HWND hwnd, const char* name, void* value)
{
    if (!IsWindow(hwnd) || !name)
        return 0;
    // Copies the name but stores only the pointer, replacing an earlier value of that name; the
    // object behind it stays the caller's.
    hwnd->props[name] = value;
    return 1;
}

void* GetPropA(HWND hwnd, const char* name)
{
    if (!IsWindow(hwnd) || !name)
        return nullptr;
    const auto it = hwnd->props.find(name);
    return it == hwnd->props.end() ? nullptr : it->second;
}

void* RemovePropA(HWND hwnd, const char* name)
{
    if (!IsWindow(hwnd) || !name)
        return nullptr;
    const auto it = hwnd->props.find(name);
    if (it == hwnd->props.end())
        return nullptr;
    void* value = it->second;
    hwnd->props.erase(it);
    return value;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    if (!IsWindow(hwnd))
        return 0;
    // The former menu is not destroyed and stays with whoever made it; DestroyWindow takes along
    // only the menu set at that time.
    hwnd->menu = menu;
    hwnd->menuBar.SetMenu(menu);
    // With rect unchanged, a new bar takes 19 rows from the client and adds them as the strip, so
    // the SDL window normally keeps its place and size.
    hwnd->SyncNative();
    hwnd->frameDirty = true;
    return 1;
}

HMENU GetMenu(HWND hwnd) { return IsWindow(hwnd) ? hwnd->menu : nullptr; }

BOOL DrawMenuBar(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return 0;
    hwnd->frameDirty = true;
    return 1;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    if (!IsWindow(hwnd))
        return nullptr;
    // Reverting throws the menu away with all changes made to it and makes older handles to it
    // invalid; the next call without revert builds a fresh one.
    if (revert) {
        if (hwnd->systemMenu)
            DestroyMenu(hwnd->systemMenu);
        hwnd->systemMenu = nullptr;
        return nullptr;
    }
    if (!hwnd->systemMenu) {
        hwnd->systemMenu = CreatePopupMenu();
        AppendMenuA(hwnd->systemMenu, MF_STRING, SC_MOVE, "Move");
        AppendMenuA(hwnd->systemMenu, MF_STRING, SC_MINIMIZE, "Minimize");
        AppendMenuA(hwnd->systemMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(hwnd->systemMenu, MF_STRING, SC_CLOSE, "Close");
    }
    return hwnd->systemMenu;
}

HWND SetCapture(HWND hwnd)
{
    const HWND old = g_capture;
    // An invalid handle changes nothing: the present capture stays and is returned.
    if (!IsWindow(hwnd))
        return old;
    g_capture = hwnd;
    if (HasVideo())
        SDL_CaptureMouse(SDL_TRUE);
    return old;
}

BOOL ReleaseCapture()
{
    if (g_capture && HasVideo())
        SDL_CaptureMouse(SDL_FALSE);
    g_capture = nullptr;
    return 1;
}

HWND GetCapture() { return IsWindow(g_capture) ? g_capture : nullptr; }

HICON LoadIconA(HINSTANCE /*instance*/, std::uintptr_t /*id*/)
{
    static const std::unique_ptr<Icon> icon = MakeProgramIcon();
    return icon.get();
}

HCURSOR LoadCursorA(HINSTANCE /*instance*/, std::uintptr_t /*id*/)
{
    static Cursor arrow;
    return &arrow;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    static HCURSOR current = nullptr;
    const HCURSOR old = current;
    current = cursor;
    if (cursor && HasVideo()) {
        // Created on first use with video up, because the shared arrow may have been loaded
        // without any SDL cursor behind it.
        if (!cursor->sdl)
            cursor->sdl = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (cursor->sdl)
            SDL_SetCursor(cursor->sdl);
        SDL_ShowCursor(SDL_ENABLE);
    }
    return old;
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd) || !hwnd->proc)
        return 0;
    // Runs the procedure on the caller's stack, past the thread queue, so it finishes before
    // anything posted earlier is handled.
    return hwnd->proc(hwnd, msg, wParam, lParam);
}

} // namespace platform
