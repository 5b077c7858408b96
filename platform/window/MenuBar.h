// The menu bar our windows draw themselves (SDL windows have none): a strip
// of the menu's popup titles, and the drop-down of the open popup below it.
//
// Coordinates are menu coordinates: the strip covers y 0 to kMenuBarHeight
// from x 0, and a drop-down hangs below its title. The window maps pointer
// positions into them and shows Render's picture at their origin (above the
// client area in a window, over the picture's top rows in full screen).
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <vector>

namespace platform {

class MenuBar {
public:
    struct Result {
        bool handled = false;  // the input belonged to the menu bar
        UINT command = 0;      // an item was chosen: its id (for WM_COMMAND)
    };

    void SetMenu(HMENU menu);
    // The menu shown; null also when it was destroyed meanwhile.
    HMENU GetMenu() const;

    bool IsOpen() const { return m_open >= 0; }
    int GetOpenIndex() const { return m_open; }
    int GetHotItem() const { return m_hot; }
    int GetHoverIndex() const { return m_hover; }

    // Pointer input in menu coordinates. While a drop-down is open every
    // pointer event belongs to the menu (a press elsewhere closes it).
    Result MouseMove(int x, int y);
    Result MouseDown(int x, int y);
    Result MouseUp(int x, int y);
    // The pointer left the strip.
    void MouseLeave();
    // Keys while a drop-down is open: arrows, Enter, Esc, mnemonics.
    Result Key(UINT vk);

    // Opens the popup whose title has the mnemonic (Alt+letter); 0 opens
    // the first (F10). Its first enabled item is selected. Answers false
    // when no title matches.
    bool OpenByMnemonic(char mnemonic);
    void Close();

    // The index of the title under the point, or -1.
    int HitTitle(int x, int y) const;
    RECT GetTitleRect(int index) const;
    // The open drop-down's rectangle (empty when closed) and its item rows.
    RECT GetPopupRect() const;
    int HitPopupItem(int x, int y) const;

    // The picture of the strip and the open drop-down, 0xAARRGGBB, width
    // pixels wide and GetOverlayHeight rows; transparent outside them.
    int GetOverlayHeight() const;
    void Render(std::vector<std::uint32_t>* pixels, int width) const;

    // Grows whenever what Render draws may have changed.
    std::uint32_t GetVersion() const;

    // Sent the owner WM_INITMENU / WM_INITMENUPOPUP when a drop-down opens.
    void SetOwner(HWND owner) { m_owner = owner; }

private:
    void Open(int index);
    // Open, then select the first enabled item.
    void OpenFromKeyboard(int index);
    void MoveHot(int step);
    void Layout() const;
    int ItemTop(int item) const;

    HMENU Live() const { return GetMenu(); }

    HMENU m_menu = nullptr;
    HWND m_owner = nullptr;
    int m_open = -1;
    int m_hot = -1;
    int m_hover = -1;
    std::uint32_t m_state = 0;

    // Title positions, computed from the menu's texts when it changes.
    mutable std::vector<RECT> m_titles;
    mutable std::uint32_t m_layoutGeneration = 0;
};

} // namespace platform
