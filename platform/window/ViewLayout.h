// Where a window's client picture and its menu bar go inside the SDL
// window, and how pointer positions map back.
//
// In a window the menu strip lies above the client area and the picture
// is shown 1:1 below it. In full screen the picture is scaled to fit the
// output and letterboxed, and the menu bar, when slid in, covers the
// picture's top rows; pointer positions are not shifted by it.
#pragma once

#include "platform/win/WinTypes.h"

namespace platform {

struct ViewLayout {
    RECT picture;        // output pixels showing the client picture
    RECT menu;           // output pixels of the menu overlay origin row (empty: none)
    double scale = 1.0;  // output pixels per client pixel
    bool hasMenu = false;
    int menuTop = 0;     // output y of menu coordinate 0
    int menuLeft = 0;    // output x of menu coordinate 0

    // Output pixel to client coordinates (may lie outside the client).
    POINT ToClient(int x, int y) const;
    // Output pixel to menu coordinates.
    POINT ToMenu(int x, int y) const;
};

// outputW x outputH: the SDL window's size; pictureW x pictureH: the client
// picture; menuShown: a menu bar is visible (always in a window with a
// menu; in full screen while slid in).
ViewLayout ComputeViewLayout(int outputW, int outputH, int pictureW, int pictureH, bool fullScreen, bool menuShown);

} // namespace platform
