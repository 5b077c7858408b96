/*
 * Lays out, hit-tests, drives and draws the menu bar and its one open popup. Mouse and key calls
 * change m_open, m_hot and m_hover, which are the open title, the marked item in its popup and the
 * title under the mouse, with -1 for none. A choice closes the popup and returns the command id to
 * the caller; nothing is sent for it here. Changes to these fields raise m_state, which GetVersion
 * mixes with the menu generation. Render draws the present state, using the same rectangles as the
 * hit tests.
 */
#include "platform/window/MenuBar.h"

#include "platform/font/FontFace.h"
#include "platform/text/ShiftJis.h"
#include "platform/win/WinMessages.h"
#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

// Sizes in pixels. kBaseline counts from the top of a row, and DrawLabel's underline two rows
// below it, at 16, still fits the item height of 19.
constexpr int kTextHeight = 12;
constexpr int kBaseline = 14;
constexpr int kTitlePadding = 6;
constexpr int kItemHeight = 19;
constexpr int kSeparatorHeight = 7;
constexpr int kPopupBorder = 2;
constexpr int kPopupMinWidth = 120;
constexpr int kPopupTextLeft = 20;

// Fill colours have 0xFF in the top byte. The two text colours leave it 0, and DrawLabel adds it
// for the underline.
constexpr std::uint32_t kBarColour = 0xFFF0F0F0;
constexpr std::uint32_t kTextColour = 0x000000;
constexpr std::uint32_t kGreyColour = 0x8D8D8D;
constexpr std::uint32_t kTitleHighlight = 0xFFCCE8FF;
constexpr std::uint32_t kPopupColour = 0xFFF2F2F2;
constexpr std::uint32_t kPopupEdge = 0xFF808080;
constexpr std::uint32_t kHotColour = 0xFF91C9F7;
constexpr std::uint32_t kSeparatorColour = 0xFFC0C0C0;

int TextWidth(const std::string& cp932)
{
    if (FontFace* font = FontFace::Japanese())
        return font->MeasureUtf8(sjis::ToUtf8Lossy(cp932), kTextHeight);
    // With no font each byte counts as half the text height, so a two-byte character is square: 4
    // bytes give 4 * 12 / 2 = 24.
    return static_cast<int>(cp932.size()) * kTextHeight / 2;
}

void FillRect(std::vector<std::uint32_t>& px, int width, int height, const RECT& r, std::uint32_t colour)
{
    const int l = std::max(0, r.left), t = std::max(0, r.top);
    // Right and bottom are exclusive. For a rectangle wholly to the left, say right = -5, rr lies
    // below l = 0; the max in the fill then makes the range empty, not reversed.
    const int rr = std::min(width, r.right), b = std::min(height, r.bottom);
    for (int y = t; y < b; ++y)
        std::fill(px.begin() + y * width + l, px.begin() + y * width + std::max(l, rr), colour);
}

void DrawLabel(std::vector<std::uint32_t>& px, int width, int height, int x, int top, const std::string& text,
               std::uint32_t colour)
{
    std::size_t mnemonicAt = 0;
    const std::string label = MenuLabel(text, &mnemonicAt);
    FontFace* font = FontFace::Japanese();
    if (!font)
        return;
    font->DrawUtf8(px.data(), width, width, height, x, top + kBaseline, sjis::ToUtf8Lossy(label), kTextHeight,
                   colour);
    if (mnemonicAt != std::string::npos) {
        // Measures the text before the mnemonic and the text up to its end, so the line covers
        // just that character, be it one byte or two.
        const int from = x + TextWidth(label.substr(0, mnemonicAt));
        const int to = x + TextWidth(label.substr(0, mnemonicAt + sjis::CharLen(label, mnemonicAt)));
        FillRect(px, width, height, RECT{from, top + kBaseline + 2, to, top + kBaseline + 3}, 0xFF000000u | colour);
    }
}

} // namespace

// Checked at each call, as the menu may have been destroyed while m_menu still points to it.
HMENU MenuBar::GetMenu() const { return IsMenu(m_menu) ? m_menu : nullptr; }

void MenuBar::SetMenu(HMENU menu)
{
    m_menu = menu;
    m_open = m_hot = m_hover = -1;
    // Swapping menus does not raise the menu generation, so the stored one is reset to force a new
    // layout.
    m_layoutGeneration = 0;
    ++m_state;
}

void MenuBar::Layout() const
{
    if (m_layoutGeneration == MenuGeneration())
        return;
    m_layoutGeneration = MenuGeneration();
    m_titles.clear();
    if (!Live())
        return;
    int x = 0;
    for (const MenuItem& item : Live()->items) {
        // A text 24 wide gives a title of 36, from 0 to 36; x = 36 already belongs to the next.
        const int w = TextWidth(MenuLabel(item.text)) + 2 * kTitlePadding;
        m_titles.push_back(RECT{x, 0, x + w, kMenuBarHeight});
        x += w;
    }
}

int MenuBar::HitTitle(int x, int y) const
{
    Layout();
    if (y < 0 || y >= kMenuBarHeight)
        return -1;
    for (std::size_t i = 0; i < m_titles.size(); ++i)
        if (x >= m_titles[i].left && x < m_titles[i].right)
            return static_cast<int>(i);
    return -1;
}

RECT MenuBar::GetTitleRect(int index) const
{
    Layout();
    if (index < 0 || static_cast<std::size_t>(index) >= m_titles.size())
        return {};
    return m_titles[static_cast<std::size_t>(index)];
}

// Adds up the rows above item; the item count itself gives the lower edge of the last row, as
// GetPopupRect needs. Item 2 below a plain item and a separator starts at kMenuBarHeight + 2 + 19
// + 7.
int MenuBar::ItemTop(int item) const
{
    HMENU popup = GetSubMenu(Live(), m_open);
    int y = kMenuBarHeight + kPopupBorder;
    for (int i = 0; popup && i < item && static_cast<std::size_t>(i) < popup->items.size(); ++i)
        y += popup->items[static_cast<std::size_t>(i)].IsSeparator() ? kSeparatorHeight : kItemHeight;
    return y;
}

RECT MenuBar::GetPopupRect() const
{
    HMENU popup = GetSubMenu(Live(), m_open);
    if (!popup)
        return {};
    int width = kPopupMinWidth;
    for (const MenuItem& item : popup->items)
        if (!item.IsSeparator())
            width = std::max(width, TextWidth(MenuLabel(item.text)) + 2 * kPopupTextLeft);
    const RECT title = GetTitleRect(m_open);
    return RECT{title.left, kMenuBarHeight, title.left + width,
                ItemTop(static_cast<int>(popup->items.size())) + kPopupBorder};
}

int MenuBar::HitPopupItem(int x, int y) const
{
    HMENU popup = GetSubMenu(Live(), m_open);
    if (!popup)
        return -1;
    const RECT r = GetPopupRect();
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
        return -1;
    for (std::size_t i = 0; i < popup->items.size(); ++i) {
        const int top = ItemTop(static_cast<int>(i));
        const int h = popup->items[i].IsSeparator() ? kSeparatorHeight : kItemHeight;
        if (y >= top && y < top + h)
            return popup->items[i].IsSeparator() ? -1 : static_cast<int>(i);
    }
    return -1;
}

void MenuBar::Open(int index)
{
    if (index == m_open)
        return;
    // Set before the messages go out, so the owner's handlers already find the new popup open.
    m_open = index;
    m_hot = -1;
    ++m_state;
    if (m_owner && index >= 0) {
        if (HMENU popup = GetSubMenu(Live(), index)) {
            SendMessageA(m_owner, WM_INITMENU, reinterpret_cast<WPARAM>(Live()), 0);
            SendMessageA(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), index);
        }
    }
}

void MenuBar::Close()
{
    // Closing a closed bar must not raise m_state, or it would look changed.
    if (m_open < 0 && m_hot < 0)
        return;
    m_open = m_hot = -1;
    ++m_state;
}

void MenuBar::OpenFromKeyboard(int index)
{
    Open(index);
    // As desktop menus do, so that Enter chooses at once. The owner's
    // WM_INITMENUPOPUP has run by now and settled what is enabled.
    HMENU popup = GetSubMenu(Live(), m_open);
    if (!popup)
        return;
    for (std::size_t i = 0; i < popup->items.size(); ++i) {
        const MenuItem& item = popup->items[i];
        if (!item.IsSeparator() && item.IsEnabled()) {
            m_hot = static_cast<int>(i);
            ++m_state;
            return;
        }
    }
}

bool MenuBar::OpenByMnemonic(char mnemonic)
{
    if (!Live() || Live()->items.empty())
        return false;
    // MenuMnemonic gives 0 for a title without a mark, so 0 must be dealt with before the search.
    if (mnemonic == 0) {
        OpenFromKeyboard(0);
        return true;
    }
    const char want = (mnemonic >= 'a' && mnemonic <= 'z') ? static_cast<char>(mnemonic - 'a' + 'A') : mnemonic;
    for (std::size_t i = 0; i < Live()->items.size(); ++i) {
        if (MenuMnemonic(Live()->items[i].text) == want) {
            OpenFromKeyboard(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

MenuBar::Result MenuBar::MouseMove(int x, int y)
{
    const int title = HitTitle(x, y);
    if (m_open >= 0) {
        // Once a popup is open, passing over another title switches to it; a title without a popup
        // leaves the open one.
        if (title >= 0 && GetSubMenu(Live(), title))
            Open(title);
        const int item = HitPopupItem(x, y);
        if (item != m_hot) {
            m_hot = item;
            ++m_state;
        }
        return {true, 0};
    }
    if (title != m_hover) {
        m_hover = title;
        ++m_state;
    }
    return {y >= 0 && y < kMenuBarHeight, 0};
}

void MenuBar::MouseLeave()
{
    if (m_hover >= 0) {
        m_hover = -1;
        ++m_state;
    }
}

MenuBar::Result MenuBar::MouseDown(int x, int y)
{
    const int title = HitTitle(x, y);
    if (title >= 0) {
        if (title == m_open)
            Close();
        else if (GetSubMenu(Live(), title))
            Open(title);
        return {true, 0};
    }
    if (m_open >= 0) {
        const RECT r = GetPopupRect();
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
            Close();
        return {true, 0};
    }
    return {y >= 0 && y < kMenuBarHeight, 0};
}

MenuBar::Result MenuBar::MouseUp(int x, int y)
{
    if (m_open < 0)
        return {y >= 0 && y < kMenuBarHeight, 0};
    // Choosing happens on release, so the button can be pressed on a title, dragged to an item and
    // let go. Release on the title itself finds no item and leaves the popup open.
    const int item = HitPopupItem(x, y);
    if (item < 0)
        return {true, 0};
    const MenuItem& chosen = GetSubMenu(Live(), m_open)->items[static_cast<std::size_t>(item)];
    if (!chosen.IsEnabled())
        return {true, 0};
    const UINT id = chosen.id;
    Close();
    return {true, id};
}

void MenuBar::MoveHot(int step)
{
    HMENU popup = GetSubMenu(Live(), m_open);
    if (!popup || popup->items.empty())
        return;
    const int n = static_cast<int>(popup->items.size());
    int i = m_hot;
    for (int tries = 0; tries < n; ++tries) {
        // With nothing marked, down starts at the top and up at the bottom. Adding n keeps the
        // remainder from going negative: with n = 5, going up from 0 gives (0 - 1 + 5) % 5 = 4.
        // There are at most n tries, so a popup of separators alone ends the loop.
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        // Disabled items can be marked; the choice itself checks IsEnabled.
        if (!popup->items[static_cast<std::size_t>(i)].IsSeparator()) {
            m_hot = i;
            ++m_state;
            return;
        }
    }
}

MenuBar::Result MenuBar::Key(UINT vk)
{
    if (m_open < 0)
        return {};
    const int titles = static_cast<int>(Live() ? Live()->items.size() : 0);
    switch (vk) {
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10:
        Close();
        return {true, 0};
    case VK_LEFT:
        OpenFromKeyboard((m_open + titles - 1) % titles);
        return {true, 0};
    case VK_RIGHT:
        OpenFromKeyboard((m_open + 1) % titles);
        return {true, 0};
    case VK_UP:
        MoveHot(-1);
        return {true, 0};
    case VK_DOWN:
        MoveHot(1);
        return {true, 0};
    case VK_RETURN: {
        HMENU popup = GetSubMenu(Live(), m_open);
        if (!popup || m_hot < 0)
            return {true, 0};
        const MenuItem& item = popup->items[static_cast<std::size_t>(m_hot)];
        if (!item.IsEnabled())
            return {true, 0};
        const UINT id = item.id;
        Close();
        return {true, id};
    }
    default:
        break;
    }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        HMENU popup = GetSubMenu(Live(), m_open);
        for (std::size_t i = 0; popup && i < popup->items.size(); ++i) {
            const MenuItem& item = popup->items[i];
            if (!item.IsSeparator() && MenuMnemonic(item.text) == static_cast<char>(vk)) {
                // The first item with the letter decides: if it is disabled, the popup stays open
                // and no later one is tried.
                if (!item.IsEnabled())
                    break;
                const UINT id = item.id;
                Close();
                return {true, id};
            }
        }
    }
    return {true, 0};
}

int MenuBar::GetOverlayHeight() const
{
    const RECT popup = GetPopupRect();
    return std::max<int>(kMenuBarHeight, popup.bottom);
}

// For comparing with the value last drawn. The multiplier is odd, so with the generation unchanged
// each step of m_state gives a new value even after the product wraps.
std::uint32_t MenuBar::GetVersion() const { return m_state * 2654435761u + MenuGeneration(); }

void MenuBar::Render(std::vector<std::uint32_t>* pixels, int width) const
{
    Layout();
    const int height = GetOverlayHeight();
    // Pixels beside the popup stay 0.
    pixels->assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<std::uint32_t>& px = *pixels;
    FillRect(px, width, height, RECT{0, 0, width, kMenuBarHeight}, kBarColour);
    if (!Live())
        return;
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        const RECT& r = m_titles[i];
        const MenuItem& item = Live()->items[i];
        if (static_cast<int>(i) == m_open || static_cast<int>(i) == m_hover)
            FillRect(px, width, height, r, kTitleHighlight);
        // A popup title turns grey only with MF_GRAYED; other titles also with MF_DISABLED.
        DrawLabel(px, width, height, r.left + kTitlePadding, 0, item.text,
                  item.IsEnabled() || (item.flags & MF_POPUP) ? (item.flags & MF_GRAYED ? kGreyColour : kTextColour)
                                                              : kGreyColour);
    }
    HMENU popup = GetSubMenu(Live(), m_open);
    if (!popup)
        return;
    const RECT r = GetPopupRect();
    // The whole rectangle is filled with the edge colour first; the fill inside it leaves a frame
    // one pixel wide.
    FillRect(px, width, height, r, kPopupEdge);
    FillRect(px, width, height, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kPopupColour);
    for (std::size_t i = 0; i < popup->items.size(); ++i) {
        const MenuItem& item = popup->items[i];
        const int top = ItemTop(static_cast<int>(i));
        if (item.IsSeparator()) {
            FillRect(px, width, height, RECT{r.left + 4, top + 3, r.right - 4, top + 4}, kSeparatorColour);
            continue;
        }
        if (static_cast<int>(i) == m_hot)
            FillRect(px, width, height, RECT{r.left + kPopupBorder, top, r.right - kPopupBorder, top + kItemHeight},
                     kHotColour);
        // A 5 by 5 square in the margin of 20 left of the text.
        if (item.flags & MF_CHECKED)
            FillRect(px, width, height, RECT{r.left + 7, top + 7, r.left + 12, top + 12}, 0xFF000000u);
        DrawLabel(px, width, height, r.left + kPopupTextLeft, top, item.text,
                  item.IsEnabled() ? kTextColour : kGreyColour);
    }
}

} // namespace platform
