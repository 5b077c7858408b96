// The default handling of a window message that no receiver took.
#pragma once

#include "platform/win/WinTypes.h"

namespace platform {

// Windows' DefWindowProcA: answers the default result for msg on hwnd. A
// null hwnd (no window yet, as in tests) answers 0.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// True when the window is a dialog window (Windows: a dialog procedure in the
// extra window word at index 4); the receiver list then answers 0 itself.
bool HasDialogProc(HWND hwnd);

} // namespace platform
