/*
 * Turns SDL events into Windows messages. PumpSdlEvents drains SDL's queue, and TranslateSdlEvent
 * hands each event to a handler by type. The handler finds the window by its SDL id, gives the
 * menu bar its share of pointer and key input, and posts the rest to the thread queue. Held
 * buttons, modifier keys and the last pointer position live in one shared state that later
 * messages are built from, so events must be translated in arrival order. Handlers only mark a
 * window's frame dirty; the redraw is requested once, at the end of the pump.
 */
#include "platform/window/SdlInput.h"

#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace platform {

namespace {

// One state serves all windows, as there is one pointer and one keyboard.
struct InputState {
    // Holds only presses that were posted to a window. Presses the menu bar took are not entered,
    // and OnButton relies on that to route releases.
    WPARAM buttons = 0;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool menuPress = false;  // the button press went to the menu bar
    POINT lastClient;        // last pointer position in client coordinates
};

InputState g_input;

// Keeps the low 16 bits of each coordinate, x in the low word. Negative positions survive as two's
// complement: -5 becomes 0xFFFB, which a reader gets back by sign-extending the word.
LPARAM PackPoint(POINT p)
{
    return MAKELPARAM(static_cast<WORD>(p.x & 0xFFFF), static_cast<WORD>(p.y & 0xFFFF));
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PostMessageA(hwnd, message, wParam, lParam);
}

// The client position of an output pixel. Outside a capture the position
// stays inside the picture, as Windows sends no client messages for
// positions outside the client area (full screen: the letterbox bars).
POINT ClientPoint(Window* w, const ViewLayout& layout, int x, int y)
{
    POINT p = layout.ToClient(x, y);
    // For a picture 640 wide, x 700 becomes 639. The capturing window gets the position unclamped,
    // so a drag can be followed beyond the edges.
    if (GetCapture() != w) {
        const int cw = w->pictureWidth > 0 ? w->pictureWidth : w->ClientWidth();
        const int ch = w->pictureHeight > 0 ? w->pictureHeight : w->ClientHeight();
        // The inner max keeps the upper bound from dropping below 0 when the size is 0, which
        // std::clamp does not allow.
        p.x = std::clamp<std::int32_t>(p.x, 0, std::max(0, cw - 1));
        p.y = std::clamp<std::int32_t>(p.y, 0, std::max(0, ch - 1));
    }
    return p;
}

// True when the pointer event at output (x, y) belongs to the menu bar.
bool InMenu(Window* w, const ViewLayout& layout, int x, int y, POINT* menuPoint)
{
    // menuPoint is not written on this path, so a caller may read it only after a true answer.
    if (!layout.hasMenu || !w->menuBar.GetMenu())
        return false;
    *menuPoint = layout.ToMenu(x, y);
    if (w->menuBar.IsOpen())
        return true;
    return menuPoint->y >= 0 && menuPoint->y < kMenuBarHeight && x >= layout.menu.left && x < layout.menu.right;
}

// The command is posted, not sent, so the window procedure sees it when the program next takes
// messages and not in the middle of event translation. Command 0 means that nothing was chosen.
void MenuResult(Window* w, const MenuBar::Result& r)
{
    w->frameDirty = true;
    if (r.command)
        Post(w, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(r.command), 0), 0);
}

void OnMotion(const SDL_MouseMotionEvent& e)
{
    Window* w = FindWindowBySdlId(e.windowID);
    if (!w)
        return;
    const ViewLayout layout = w->Layout();
    POINT mp;
    // A window that holds the capture gets its moves even over the menu bar.
    if (GetCapture() != w && InMenu(w, layout, e.x, e.y, &mp)) {
        // Comparing versions avoids a redraw for moves that change nothing in the bar's picture.
        const std::uint32_t before = w->menuBar.GetVersion();
        w->menuBar.MouseMove(mp.x, mp.y);
        if (w->menuBar.GetVersion() != before)
            w->frameDirty = true;
        return;
    }
    // The pointer is off the bar now, or captured; without this the last title would stay
    // highlighted.
    if (w->menuBar.GetHoverIndex() >= 0) {
        w->menuBar.MouseLeave();
        w->frameDirty = true;
    }
    const POINT p = ClientPoint(w, layout, e.x, e.y);
    g_input.lastClient = p;
    // As on Windows, the window is asked for its cursor as the pointer moves.
    SendMessageA(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(static_cast<WORD>(HTCLIENT), WM_MOUSEMOVE));
    // WM_SETCURSOR runs the window procedure at once, and that may destroy the window, so w must
    // be checked before it is used again.
    if (!IsWindow(w))
        return;
    Post(w, WM_MOUSEMOVE, CurrentMouseKeyState(), PackPoint(p));
}

void OnButton(const SDL_MouseButtonEvent& e, bool down)
{
    Window* w = FindWindowBySdlId(e.windowID);
    if (!w)
        return;
    WPARAM bit = 0;
    UINT downMsg = 0, upMsg = 0, dblMsg = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        bit = MK_LBUTTON, downMsg = WM_LBUTTONDOWN, upMsg = WM_LBUTTONUP, dblMsg = WM_LBUTTONDBLCLK;
        break;
    case SDL_BUTTON_RIGHT:
        bit = MK_RBUTTON, downMsg = WM_RBUTTONDOWN, upMsg = WM_RBUTTONUP, dblMsg = WM_RBUTTONDBLCLK;
        break;
    case SDL_BUTTON_MIDDLE:
        bit = MK_MBUTTON, downMsg = WM_MBUTTONDOWN, upMsg = WM_MBUTTONUP, dblMsg = WM_MBUTTONDBLCLK;
        break;
    default:
        return;
    }
    const ViewLayout layout = w->Layout();
    POINT mp;
    // A release belongs where its press went: a press the game saw is
    // released to the game even over the menu bar (the capture that the
    // press asks for may not be taken yet), or its button would stay down.
    const bool toMenu =
        GetCapture() != w &&
        (down ? InMenu(w, layout, e.x, e.y, &mp)
              : (e.button == SDL_BUTTON_LEFT && g_input.menuPress) ||
                    (!(g_input.buttons & bit) && InMenu(w, layout, e.x, e.y, &mp)));
    // For example, a left press on a title sets menuPress, so its release goes to the bar even if
    // the pointer has slid off it. A right press posted to the window sets its bit in buttons, so
    // its release is posted to the window too.
    if (toMenu) {
        // Computed again because a left release routed by menuPress skips InMenu, which leaves mp
        // unset.
        mp = layout.ToMenu(e.x, e.y);
        // Taken before the calls below, which may close the drop-down.
        const bool wasOpen = w->menuBar.IsOpen();
        if (e.button == SDL_BUTTON_LEFT) {
            if (down) {
                g_input.menuPress = true;
                MenuResult(w, w->menuBar.MouseDown(mp.x, mp.y));
            } else {
                g_input.menuPress = false;
                MenuResult(w, w->menuBar.MouseUp(mp.x, mp.y));
            }
        } else if (down && w->menuBar.IsOpen() && w->menuBar.HitPopupItem(mp.x, mp.y) < 0) {
            // A right or middle press outside the items only closes the drop-down; over an item it
            // does nothing.
            w->menuBar.Close();
            w->frameDirty = true;
        }
        // The moves went to the open menu; as when a menu loop ends on
        // Windows, the window learns where the pointer is now, or its next
        // click would land where the pointer was before the menu opened.
        POINT bar;
        if (wasOpen && !w->menuBar.IsOpen() && IsWindow(w) && !InMenu(w, layout, e.x, e.y, &bar)) {
            const POINT p = ClientPoint(w, layout, e.x, e.y);
            g_input.lastClient = p;
            Post(w, WM_MOUSEMOVE, CurrentMouseKeyState(), PackPoint(p));
        }
        return;
    }
    // Updated before CurrentMouseKeyState is read below, so a press message carries its own
    // button's bit and a release message no longer does.
    if (down)
        g_input.buttons |= bit;
    else
        g_input.buttons &= ~bit;
    const POINT p = ClientPoint(w, layout, e.x, e.y);
    g_input.lastClient = p;
    UINT msg = upMsg;
    // SDL counts clicks in a row, so four quick clicks give down, double, down, double. Windows
    // whose class lacks CS_DBLCLKS get plain presses throughout.
    if (down)
        msg = ((w->classStyle & CS_DBLCLKS) && e.clicks >= 2 && e.clicks % 2 == 0) ? dblMsg : downMsg;
    Post(w, msg, CurrentMouseKeyState(), PackPoint(p));
}

void OnWheel(const SDL_MouseWheelEvent& e)
{
    Window* w = FindWindowBySdlId(e.windowID);
    if (!w || e.y == 0)
        return;
    int notches = e.y;
    // SDL reverses the sign when the system scrolls the flipped way; this turns it back.
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    // The delta travels in a signed 16-bit word. With WHEEL_DELTA at 120, 2 notches give 240,
    // while 300 would give 36000 and are cut to 32767.
    const int delta = std::clamp(notches * WHEEL_DELTA, -32768, 32767);
    // The last position seen by the button and motion handlers stands in for the wheel's own.
    // Wheel messages carry screen coordinates, unlike the other mouse messages, hence the
    // conversion.
    POINT screen = g_input.lastClient;
    ClientToScreen(w, &screen);
    Post(w, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(CurrentMouseKeyState()), static_cast<WORD>(delta)),
         PackPoint(screen));
}

void OnKey(const SDL_KeyboardEvent& e, bool down)
{
    Window* w = FindWindowBySdlId(e.windowID);
    if (!w)
        return;
    const UINT vk = VirtualKeyFromSdl(e.keysym.sym);
    // Modifiers are tracked before the menu check below, so a Shift or Alt released while a
    // drop-down is open does not stay held.
    if (vk == VK_SHIFT)
        g_input.shift = down;
    else if (vk == VK_CONTROL)
        g_input.control = down;
    else if (vk == VK_MENU)
        g_input.alt = down;
    if (vk == 0)
        return;
    // Releases are swallowed along with presses; the window sees no keys until the drop-down
    // closes.
    if (w->menuBar.IsOpen()) {
        if (down)
            MenuResult(w, w->menuBar.Key(vk));
        return;
    }
    const bool alt = g_input.alt || (e.keysym.mod & KMOD_ALT) != 0;
    const bool system = alt || vk == VK_F10;
    // The low word is the repeat count, 1 here, and bits 16 to 23 hold SDL's scancode: scancode 4
    // gives 0x00040001 before the flags.
    LPARAM lParam = 1 | (static_cast<LPARAM>(e.keysym.scancode & 0xFF) << 16);
    if (alt)
        lParam |= KF_ALTDOWN_BIT;
    // A release also sets the repeat bit, because on Windows that bit tells that the key was down
    // before.
    if (!down)
        lParam |= KF_REPEAT_BIT | KF_UP_BIT;
    else if (e.repeat)
        lParam |= KF_REPEAT_BIT;
    const UINT msg = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Post(w, msg, vk, lParam);
}

void OnWindowEvent(const SDL_WindowEvent& e)
{
    Window* w = FindWindowBySdlId(e.windowID);
    if (!w)
        return;
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(w, WM_ACTIVATEAPP, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (w->menuBar.IsOpen())
            w->menuBar.Close();
        // Releases made while another program has the focus may not arrive here, so buttons and
        // modifiers must not be remembered as held.
        g_input = InputState{};
        w->frameDirty = true;
        Post(w, WM_ACTIVATEAPP, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Closing is only requested; the window procedure decides what comes of it.
        Post(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        w->frameDirty = true;
        Post(w, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (w->menuBar.GetHoverIndex() >= 0) {
            w->menuBar.MouseLeave();
            w->frameDirty = true;
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        w->frameDirty = true;
        break;
    default:
        break;
    }
}

// Set by SDL's render reset events and used up by the next PumpSdlEvents, so several resets in one
// pump count as one.
bool g_deviceReset = false;

} // namespace

// Letters, digits and F1 to F12 are consecutive in both numberings, so an offset converts them:
// SDLK_c is 2 past SDLK_a and gives 'A' + 2 = 'C'. The answer 0 means no counterpart, and OnKey
// drops such keys.
UINT VirtualKeyFromSdl(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<UINT>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<UINT>(key - SDLK_F1);
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_SPACE:
        return VK_SPACE;
    // Left and right modifiers map to one key, as the shared state keeps a single flag for each
    // pair.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PAUSE:
        return VK_PAUSE;
    default:
        return 0;
    }
}

// Built from the tracked state, not asked from SDL, so it matches the events translated so far.
// Alt has no bit here.
WPARAM CurrentMouseKeyState()
{
    WPARAM s = g_input.buttons;
    if (g_input.shift)
        s |= MK_SHIFT;
    if (g_input.control)
        s |= MK_CONTROL;
    return s;
}

void ResetInputState() { g_input = InputState{}; }

void TranslateSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        OnMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
        OnButton(event.button, true);
        break;
    case SDL_MOUSEBUTTONUP:
        OnButton(event.button, false);
        break;
    case SDL_MOUSEWHEEL:
        OnWheel(event.wheel);
        break;
    case SDL_KEYDOWN:
        OnKey(event.key, true);
        break;
    case SDL_KEYUP:
        OnKey(event.key, false);
        break;
    case SDL_WINDOWEVENT:
        OnWindowEvent(event.window);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        g_deviceReset = true;
        break;
    case SDL_QUIT:
        // Only a signal gets here (closing a window comes as a window
        // event): ask the first window to close, as its close box would.
        if (Window* w = FindWindowBySdlId(0))
            Post(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default:
        break;
    }
}

void PumpSdlEvents()
{
    // Without video no events are read, but the refresh below still runs.
    if (HasVideo()) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            TranslateSdlEvent(event);
    }
    // The flag is cleared before the refresh, so a reset noted during that call is kept for the
    // next pump.
    const bool reset = g_deviceReset;
    g_deviceReset = false;
    RefreshDirtyFrames(reset);
}

void WaitForSdlEvent(int ms)
{
    // With a null event SDL only waits and leaves the event queued for the next pump. Without
    // video the full time is slept on the current clock.
    if (HasVideo())
        SDL_WaitEventTimeout(nullptr, ms);
    else
        CurrentClock().Sleep(static_cast<std::uint32_t>(ms));
}

} // namespace platform
