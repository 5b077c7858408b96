// Window menus as plain data: a menu bar of popups, each a list of items
// with a command id, a text (CP932, '&' marks the mnemonic), and greyed and
// checked states. The window's drawn menu bar shows them.
#pragma once

#include "platform/win/WinMessages.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct MenuItem {
    UINT flags = 0;         // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    UINT id = 0;            // the command sent with WM_COMMAND
    HMENU popup = nullptr;  // with MF_POPUP
    std::string text;       // CP932

    bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
    bool IsEnabled() const { return (flags & (MF_GRAYED | MF_DISABLED)) == 0 && !IsSeparator(); }
};

class Menu {
public:
    std::vector<MenuItem> items;

    // The item with the command id, searching popups too; null when none.
    MenuItem* FindCommand(UINT id);
};

// Grows with every change to any menu, so whoever draws menus knows when to.
std::uint32_t MenuGeneration();

// The character after '&' in text, as ASCII upper case; 0 when none.
char MenuMnemonic(const std::string& text);
// The text with the '&' markers taken out ("&&" stands for one '&'); with
// mnemonicAt, also the byte offset in the label of the character the first
// lone '&' marks (npos when none).
std::string MenuLabel(const std::string& text, std::size_t* mnemonicAt = nullptr);

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and the popups appended to it. A handle that is no
// longer a menu (a window's menu goes with its window) answers 0, and so
// does every call below given one.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// flags MF_STRING / MF_SEPARATOR / MF_POPUP (id is then the popup), with
// MF_GRAYED or MF_CHECKED.
BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t idOrPopup, const char* text);
// Replaces the item found by command (MF_BYCOMMAND) or position
// (MF_BYPOSITION); answers 0 when there is none.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrPopup, const char* text);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Answers the item's previous state (MF_ENABLED, MF_GRAYED or MF_DISABLED),
// or -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT item, UINT enable);
int CheckMenuItem(HMENU menu, UINT item, UINT check);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);

} // namespace platform
