/*
 * Builds and changes menu trees and finds items in them. Each menu made by CreateMenu is entered
 * in a set of live menus, and the calls check a handle against it before touching the object.
 * Items are found by position in one menu, or by command id through its popups as well. A
 * successful change raises the generation counter, which MenuBar compares to know when its layout
 * is out of date.
 */
#include "platform/window/Menu.h"

#include "platform/text/ShiftJis.h"

#include <atomic>
#include <cctype>
#include <unordered_set>

namespace platform {

namespace {

// Starts at 1 because MenuBar uses 0 for a layout that has not been made.
std::atomic<std::uint32_t> g_generation{1};

void Changed() { g_generation.fetch_add(1); }

// The menus alive: handles are checked against it, as a stale handle must
// fail instead of reaching freed memory.
std::unordered_set<const Menu*>& LiveMenus()
{
    static std::unordered_set<const Menu*> live;
    return live;
}

MenuItem MakeItem(UINT flags, std::uintptr_t idOrPopup, const char* text)
{
    MenuItem item;
    item.flags = flags;
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        item.id = static_cast<UINT>(idOrPopup);
    if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    return item;
}

// The pointer leads into the menu's items vector, so it holds only until an item is added or
// removed.
MenuItem* FindItem(HMENU menu, UINT position, UINT flags)
{
    if (!IsMenu(menu))
        return nullptr;
    if (flags & MF_BYPOSITION)
        return position < menu->items.size() ? &menu->items[position] : nullptr;
    return menu->FindCommand(position);
}

} // namespace

std::uint32_t MenuGeneration() { return g_generation.load(); }

// Searches depth first in item order, so of two equal ids the first wins. A popup item itself is
// not matched; it is reached by position.
MenuItem* Menu::FindCommand(UINT id)
{
    for (MenuItem& item : items) {
        if (item.flags & MF_POPUP) {
            if (IsMenu(item.popup))
                if (MenuItem* found = item.popup->FindCommand(id))
                    return found;
        } else if (!item.IsSeparator() && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

char MenuMnemonic(const std::string& text)
{
    // Stops one byte short of the end, so a last '&' with nothing after it is no mnemonic.
    // "A&&B(&f)" skips the pair and gives 'F'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Shift-JIS pairs never hold a mnemonic; half-width kana are single bytes.
            if (sjis::IsLead(c))
                ++i;
            continue;
        }
        if (c == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        }
    }
    return 0;
}

// "File(&F)" becomes "File(F)" with offset 5. Later lone '&' are dropped without moving the mark,
// and a last one marks nothing.
std::string MenuLabel(const std::string& text, std::size_t* mnemonicAt)
{
    std::size_t marked = std::string::npos;
    bool markNext = false;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '&' && !markNext) {
            if (i + 1 < text.size() && text[i + 1] == '&')
                out += text[++i];
            else if (marked == std::string::npos)
                markNext = true;
            continue;
        }
        if (markNext) {
            marked = out.size();
            markNext = false;
        }
        const std::size_t len = sjis::CharLen(text, i);
        out.append(text, i, len);
        i += len - 1;
    }
    if (mnemonicAt)
        *mnemonicAt = marked;
    return out;
}

HMENU CreateMenu()
{
    Changed();
    HMENU menu = new Menu;
    LiveMenus().insert(menu);
    return menu;
}

BOOL IsMenu(HMENU menu) { return menu && LiveMenus().count(menu) ? 1 : 0; }

HMENU CreatePopupMenu() { return CreateMenu(); }

BOOL DestroyMenu(HMENU menu)
{
    if (!IsMenu(menu))
        return 0;
    // Taken out of the live set before the popups are visited, so a menu that is reached again, by
    // a repeated or circular popup, is refused and not deleted twice.
    LiveMenus().erase(menu);
    for (MenuItem& item : menu->items)
        if (item.flags & MF_POPUP)
            DestroyMenu(item.popup);
    delete menu;
    Changed();
    return 1;
}

BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t idOrPopup, const char* text)
{
    if (!IsMenu(menu))
        return 0;
    menu->items.push_back(MakeItem(flags, idOrPopup, text));
    Changed();
    return 1;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrPopup, const char* text)
{
    MenuItem* item = FindItem(menu, position, flags);
    if (!item)
        return 0;
    const HMENU oldPopup = (item->flags & MF_POPUP) ? item->popup : nullptr;
    *item = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text);
    // Giving the same popup again, to change its title, must not destroy it.
    if (oldPopup && oldPopup != item->popup)
        DestroyMenu(oldPopup);
    Changed();
    return 1;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    if (!IsMenu(menu))
        return 0;
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        const bool hit = (flags & MF_BYPOSITION) ? i == position
                                                 : (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == position);
        if (hit) {
            // RemoveMenu leaves a popup alive for its owner to reuse.
            menu->items.erase(menu->items.begin() + static_cast<std::ptrdiff_t>(i));
            Changed();
            return 1;
        }
        // Only a search by command goes down into popups; a position counts in this menu alone.
        if (!(flags & MF_BYPOSITION) && (item.flags & MF_POPUP) && RemoveMenu(item.popup, position, flags))
            return 1;
    }
    return 0;
}

int EnableMenuItem(HMENU menu, UINT position, UINT enable)
{
    MenuItem* item = FindItem(menu, position, enable);
    if (!item)
        return -1;
    // enable carries both the way to find the item and the new state; MF_ENABLED is 0 and so
    // clears both bits, while the others stay.
    const int old = static_cast<int>(item->flags & (MF_GRAYED | MF_DISABLED));
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    Changed();
    return old;
}

int CheckMenuItem(HMENU menu, UINT position, UINT check)
{
    MenuItem* item = FindItem(menu, position, check);
    if (!item)
        return -1;
    const int old = static_cast<int>(item->flags & MF_CHECKED);
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    Changed();
    return old;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    if (!IsMenu(menu) || position < 0 || static_cast<std::size_t>(position) >= menu->items.size())
        return nullptr;
    const MenuItem& item = menu->items[static_cast<std::size_t>(position)];
    return (item.flags & MF_POPUP) ? item.popup : nullptr;
}

// -1 tells a dead handle from an empty menu, which gives 0.
int GetMenuItemCount(HMENU menu) { return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1; }

} // namespace platform
