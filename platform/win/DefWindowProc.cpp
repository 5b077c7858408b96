#include "platform/win/DefWindowProc.h"

namespace platform {

// The window layer gives its windows their own default procedure; until a
// window exists there is nothing to do by default.
LRESULT DefWindowProcA(HWND hwnd, UINT /*msg*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (!hwnd)
        return 0;
    return 0;
}

bool HasDialogProc(HWND /*hwnd*/) { return false; }

} // namespace platform
