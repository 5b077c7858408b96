/*
 * Answers Win32's metric queries from fixed constants and grows client rectangles into window
 * rectangles with the same numbers. Only the screen size varies: the size stored by
 * SetReportedScreenSize wins per axis when it is positive, otherwise the desktop is asked again on
 * each call.
 */
#include "platform/window/SystemMetrics.h"

#include "platform/window/Window.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {
SIZE g_reported{0, 0};
}

SIZE GetDesktopSize()
{
    if (HasVideo()) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
            return SIZE{mode.w, mode.h};
    }
    return SIZE{1024, 768};
}

void SetReportedScreenSize(int width, int height) { g_reported = SIZE{width, height}; }

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return g_reported.cx > 0 ? g_reported.cx : GetDesktopSize().cx;
    case SM_CYSCREEN:
        return g_reported.cy > 0 ? g_reported.cy : GetDesktopSize().cy;
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return kBorderWidth;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kFixedFrameWidth;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return kEdgeWidth;
    case SM_CYMENU:
        return kMenuBarHeight;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return kDoubleClickSize;
    default:
        return 0;
    }
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD /*exStyle*/)
{
    if (!rect)
        return 0;
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = kFixedFrameWidth + 1;
    else if (style & WS_DLGFRAME)
        frame = kFixedFrameWidth;
    else if (style & WS_BORDER)
        frame = kBorderWidth;
    rect->left -= frame;
    rect->right += frame;
    rect->top -= frame;
    rect->bottom += frame;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; one alone is
    // just a frame. A captioned window without WS_THICKFRAME grows by 3 at the sides and bottom
    // and by 3 + 19 = 22 at the top.
    if ((style & WS_CAPTION) == WS_CAPTION)
        rect->top -= kCaptionHeight;
    if (menu)
        rect->top -= kMenuBarHeight;
    return 1;
}

} // namespace platform
