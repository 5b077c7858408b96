// The display's mode, as DirectDraw's SetDisplayMode sees it. No real mode
// change happens: the game's size turns the display window into SDL's
// desktop full screen (the picture scaled to fit, letterboxed) and the
// screen is then reported as exactly the game's size; the desktop's size
// turns it back into a window. Nothing is lost by a switch.
#pragma once

#include "platform/win/WinTypes.h"

namespace platform {

// The window whose client area the primary surface shows (the clipper's).
void SetDisplayWindow(HWND hwnd);
HWND GetDisplayWindow();

// Answers 0. A size other than the desktop's enters full screen at it.
int SetDisplayMode(int width, int height, int bitsPerPixel);
// Back to the desktop's mode (full screen left).
int RestoreDisplayMode();
bool IsDisplayFullScreen();

} // namespace platform
