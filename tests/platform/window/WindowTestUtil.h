// A test window of our window layer, with a recording window procedure.
#pragma once

#include "platform/win/DefWindowProc.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlInput.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <vector>

namespace testwin {

struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Seen>& Log()
{
    // A local static in an inline function is one object for the whole program, so all test files
    // that include this header share the same log.
    static std::vector<Seen> log;
    return log;
}

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({msg, wParam, lParam});
    return platform::DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Registers the class once; each window is 800 x 600 of client area at
// (100, 100), with the fixed caption style of the game's window.
inline HWND MakeWindow(HMENU menu = nullptr, UINT classStyle = CS_DBLCLKS)
{
    // The style belongs to the class and is fixed when the name is first registered. Each style
    // therefore needs its own name; later registrations fail harmlessly and the existing class is
    // used.
    static const char* names[] = {"TestWindowDbl", "TestWindowPlain"};
    const char* name = classStyle & CS_DBLCLKS ? names[0] : names[1];
    WNDCLASSA wc;
    wc.style = classStyle;
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = name;
    platform::RegisterClassA(&wc);
    RECT r{0, 0, 800, 600};
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Grows the client rectangle by the frame, making left and top negative. Adding them to 100
    // below moves the window out so that its client area lands at (100, 100).
    platform::AdjustWindowRectEx(&r, style, menu != nullptr, 0);
    HWND hwnd = platform::CreateWindowExA(0, name, "test", style, 100 + r.left, 100 + r.top, r.right - r.left,
                                          r.bottom - r.top, nullptr, menu, nullptr, nullptr);
    // Done after creation, so the messages of creation itself do not show up in a test's results.
    platform::ThreadQueue().Clear();
    platform::ResetInputState();
    Log().clear();
    return hwnd;
}

inline std::uint32_t SdlId(HWND hwnd) { return hwnd->sdl ? SDL_GetWindowID(hwnd->sdl) : 0; }

// Takes messages off without dispatching, so the window procedure does not run. A WM_QUIT ends the
// loop and is left out of the result.
inline std::vector<MSG> Drain()
{
    std::vector<MSG> out;
    MSG m;
    while (platform::ThreadQueue().Peek(&m, nullptr, 0, 0, true) && m.message != WM_QUIT)
        out.push_back(m);
    return out;
}

} // namespace testwin
