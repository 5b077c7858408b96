// The window geometry our windows report: fixed metrics in place of the
// desktop theme's, so window rectangles computed from them are the same on
// every machine.
#pragma once

#include "platform/win/WinMessages.h"
#include "platform/win/WinTypes.h"

namespace platform {

inline constexpr int kCaptionHeight = 19;  // SM_CYCAPTION
inline constexpr int kBorderWidth = 1;     // SM_CXBORDER, SM_CYBORDER
inline constexpr int kEdgeWidth = 2;       // SM_CXEDGE, SM_CYEDGE
inline constexpr int kFixedFrameWidth = kBorderWidth + kEdgeWidth;  // SM_CXFIXEDFRAME
inline constexpr int kMenuBarHeight = 19;  // SM_CYMENU
inline constexpr int kDoubleClickSize = 4;

// GetSystemMetrics: the constants above, and the screen size the display
// reports (the desktop, or the game's size while in full screen).
int GetSystemMetrics(int index);

// The window rectangle whose client area is *rect under style and exStyle,
// with a menu bar when menu is non-zero. Answers 1.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

} // namespace platform

namespace platform {

// The desktop's size (SDL's desktop display mode; 1024 x 768 without a
// display).
SIZE GetDesktopSize();
// While the display runs full screen it reports the game's size as the
// screen; 0 x 0 reports the desktop again.
void SetReportedScreenSize(int width, int height);

} // namespace platform
