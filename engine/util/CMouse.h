// The mouse as the engine sees it: the pointer position in client
// coordinates, kept program-wide as two unsigned 16-bit values (a position
// left of the window during a capture reads near 65535), and the capture
// while a button is held. It answers 0 to every message, so it hides none
// from later receivers.
#pragma once

#include "engine/core/CMessageReceiver.h"

#include <cstdint>

class CMouse : public CMessageReceiver {
public:
    CMouse();

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    static void GetPos(std::uint16_t* x, std::uint16_t* y);
    static std::uint16_t GetX() { return s_x; }
    static std::uint16_t GetY() { return s_y; }
    // Back to (0, 0), as at start.
    static void ResetPos();

    // Joins the main window's receiver list; 0 when there is no window yet.
    int Register();

private:
    static std::uint16_t s_x;
    static std::uint16_t s_y;
};

// The class of the one global mouse.
class CMainMouse : public CMouse {};
