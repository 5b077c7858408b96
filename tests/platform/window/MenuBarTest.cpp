/*
 * Feeds SDL mouse and key events to a real window with a menu and checks what the bar does and
 * which messages reach the client. Events go through TranslateSdlEvent, which either lets the open
 * menu take them or queues messages; Pump then runs the queue like a message loop. Opening by
 * keyboard happens when the key message is dispatched, so those tests must pump before they look
 * at the bar. A chosen item arrives as WM_COMMAND in the queue.
 */
#include "WindowTestUtil.h"

#include "platform/font/FontFace.h"
#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kTitle = 40168;
constexpr UINT kQuit = 40047;

// The drop-down has rows 0 (title), 1 (separator) and 2 (quit), the indexes used by ItemY and
// GetHotItem. With MF_POPUP the id argument carries the submenu's handle, and the bar owns that
// submenu from then on.
HMENU GameMenu()
{
    HMENU bar = platform::CreateMenu();
    HMENU file = platform::CreatePopupMenu();
    platform::AppendMenuA(file, MF_STRING, kTitle, "タイトルに戻る(&T)");
    platform::AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    platform::AppendMenuA(file, MF_STRING, kQuit, "終了(&X)");
    platform::AppendMenuA(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(file), "ﾌｧｲﾙ(&F)");
    return bar;
}

class MenuBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        menu = GameMenu();
        hwnd = testwin::MakeWindow(menu);
        id = testwin::SdlId(hwnd);
    }
    // The window takes its menu with it, so the menu isn't destroyed separately.
    void TearDown() override { platform::DestroyWindow(hwnd); }

    // Sends a press and a release at window coordinates, which include the menu strip; client
    // messages have the strip's height taken off y.
    void Click(int x, int y)
    {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.clicks = 1;
            platform::TranslateSdlEvent(e);
        }
    }
    void Key(SDL_Keycode key, Uint16 mod = 0)
    {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = id;
            e.key.keysym.sym = key;
            e.key.keysym.mod = mod;
            platform::TranslateSdlEvent(e);
        }
    }
    // Runs the queue as a message loop would, keeping what it saw.
    std::vector<MSG> Pump()
    {
        std::vector<MSG> seen;
        MSG m;
        // Each message is noted before it is dispatched, and messages posted by the handling are
        // picked up too. The loop ends on an empty queue or on WM_QUIT, which isn't recorded.
        while (platform::ThreadQueue().Peek(&m, nullptr, 0, 0, true) && m.message != WM_QUIT) {
            seen.push_back(m);
            platform::TranslateMessage(&m);
            platform::DispatchMessageA(&m);
        }
        return seen;
    }
    // The item's id is in the low word of wParam.
    static std::vector<UINT> Commands(const std::vector<MSG>& msgs)
    {
        std::vector<UINT> ids;
        for (const MSG& m : msgs)
            if (m.message == WM_COMMAND)
                ids.push_back(LOWORD(m.wParam));
        return ids;
    }
    int ItemY(int item) const
    {
        // Rows below the strip: 2 px border, items 19 px, separators 7 px.
        const int tops[] = {21, 40, 47};
        return tops[item] + 5;
    }

    HMENU menu = nullptr;
    HWND hwnd = nullptr;
    std::uint32_t id = 0;
};

TEST_F(MenuBarTest, MnemonicsAndLabels)
{
    EXPECT_EQ(platform::MenuMnemonic("ﾌｧｲﾙ(&F)"), 'F');
    EXPECT_EQ(platform::MenuMnemonic("終了(&x)"), 'X');
    // A doubled ampersand is a literal one, so it marks no mnemonic.
    EXPECT_EQ(platform::MenuMnemonic("a&&b"), 0);
    EXPECT_EQ(platform::MenuLabel("終了(&X)"), "終了(X)");
    EXPECT_EQ(platform::MenuLabel("a&&b"), "a&b");
    // The label drawn and the label measured are one text, and the marked
    // character is found whole, a double-byte one too.
    struct Case {
        const char* text;
        const char* label;
        std::size_t at;
    };
    // Offsets count bytes in the finished label: two double-byte characters and a bracket put X at
    // 5. In "a&&&b" the first pair becomes one ampersand and the third marks b, at 2. A lone
    // ampersand at the end is dropped and marks nothing.
    for (const Case& c : {Case{"終了(&X)", "終了(X)", 5}, Case{"&亜a", "亜a", 0}, Case{"a&&&b", "a&b", 2},
                          Case{"終了&", "終了", std::string::npos}, Case{"a&&b", "a&b", std::string::npos}}) {
        std::size_t at = 0;
        EXPECT_EQ(platform::MenuLabel(c.text, &at), c.label) << c.text;
        EXPECT_EQ(at, c.at) << c.text;
    }
}

TEST_F(MenuBarTest, ClickOpensAndChoosesAnItem)
{
    Click(5, 5);
    EXPECT_TRUE(hwnd->menuBar.IsOpen());
    // The press on the strip reached no client message.
    EXPECT_TRUE(Pump().empty());
    // The notice went straight to the window procedure, which is why the log has it though the
    // queue was empty.
    bool sawInit = false;
    for (const auto& s : testwin::Log())
        sawInit |= s.msg == WM_INITMENUPOPUP;
    EXPECT_TRUE(sawInit);

    Click(10, ItemY(2));
    EXPECT_FALSE(hwnd->menuBar.IsOpen());
    EXPECT_EQ(Commands(Pump()), (std::vector<UINT>{kQuit}));
}

TEST_F(MenuBarTest, StaleMenuHandlesFailInsteadOfReachingFreedMemory)
{
    // A menu destroyed while its window shows it: the bar shows nothing.
    Click(5, 5);
    ASSERT_TRUE(hwnd->menuBar.IsOpen());
    // Fetched while the bar is still valid; afterwards this handle can't be looked up through it.
    HMENU file = platform::GetSubMenu(menu, 0);
    EXPECT_EQ(platform::DestroyMenu(menu), 1);
    EXPECT_FALSE(platform::IsMenu(menu));
    EXPECT_FALSE(platform::IsMenu(file)) << "its drop-down went with it";
    EXPECT_EQ(hwnd->menuBar.GetMenu(), nullptr);
    std::vector<std::uint32_t> pixels;
    // Drawing, clicking and pressing a mnemonic must all cope with a bar that has no menu.
    hwnd->menuBar.Render(&pixels, 800);
    Click(5, 5);
    Key(SDLK_f, KMOD_LALT);
    EXPECT_TRUE(Commands(Pump()).empty());
    EXPECT_EQ(platform::AppendMenuA(menu, MF_STRING, 1, "x"), 0);
    // Failure is -1 here, since 0 is a valid answer: the previous state was enabled.
    EXPECT_EQ(platform::EnableMenuItem(menu, kQuit, MF_GRAYED), -1);
    EXPECT_EQ(platform::GetMenuItemCount(file), -1);
    EXPECT_EQ(platform::DestroyMenu(menu), 0) << "a second destroy answers 0";

    // A window's menu goes with the window; destroying it later is refused.
    HMENU other = GameMenu();
    HWND second = testwin::MakeWindow(other);
    platform::DestroyWindow(second);
    EXPECT_EQ(platform::DestroyMenu(other), 0);
}

// A click on a greyed row or a separator leaves the menu open and sends nothing. Enabling the item
// takes effect in the drop-down already showing, with no need to reopen it.
TEST_F(MenuBarTest, GreyedItemsAndSeparatorsChooseNothing)
{
    platform::EnableMenuItem(menu, kTitle, MF_BYCOMMAND | MF_GRAYED);
    Click(5, 5);
    Click(10, ItemY(0));
    Click(10, ItemY(1));
    EXPECT_TRUE(hwnd->menuBar.IsOpen());
    EXPECT_TRUE(Commands(Pump()).empty());
    platform::EnableMenuItem(menu, kTitle, MF_BYCOMMAND | MF_ENABLED);
    Click(10, ItemY(0));
    EXPECT_EQ(Commands(Pump()), (std::vector<UINT>{kTitle}));
}

TEST_F(MenuBarTest, ClickElsewhereClosesAndIsSwallowed)
{
    Click(5, 5);
    Click(600, 400);
    EXPECT_FALSE(hwnd->menuBar.IsOpen());
    // The click is swallowed; the window only learns where the pointer is.
    const auto closing = Pump();
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].message, static_cast<UINT>(WM_MOUSEMOVE));
    // The position is in client coordinates, so the strip's height is taken off y.
    EXPECT_EQ(closing[0].lParam, MAKELPARAM(600, 400 - platform::kMenuBarHeight));
    // Afterwards the client sees clicks again.
    Click(600, 400);
    const auto msgs = Pump();
    // Just the press and the release: the menu no longer takes the click.
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(msgs[0].lParam, MAKELPARAM(600, 400 - platform::kMenuBarHeight));
}

TEST_F(MenuBarTest, AltMnemonicThenKeys)
{
    Key(SDLK_LALT);
    Pump();
    // Alt+F: a system key whose default handling opens the popup.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.keysym.sym = SDLK_f;
    e.key.keysym.mod = KMOD_LALT;
    platform::TranslateSdlEvent(e);
    // Pumping is what opens the popup, since the default window procedure does it when the key
    // message is dispatched. Only the press is sent first, so the bar can be checked before the
    // key comes up.
    const auto sys = Pump();
    ASSERT_FALSE(sys.empty());
    EXPECT_EQ(sys[0].message, WM_SYSKEYDOWN);
    ASSERT_TRUE(hwnd->menuBar.IsOpen());
    e.type = SDL_KEYUP;
    platform::TranslateSdlEvent(e);
    // Keys now belong to the menu, whose first item is selected; Down
    // passes over the separator.
    EXPECT_EQ(hwnd->menuBar.GetHotItem(), 0);
    Key(SDLK_DOWN);
    EXPECT_EQ(hwnd->menuBar.GetHotItem(), 2);
    Key(SDLK_RETURN);
    EXPECT_FALSE(hwnd->menuBar.IsOpen());
    const auto msgs = Pump();
    EXPECT_EQ(Commands(msgs), (std::vector<UINT>{kQuit}));
    // Down and Return were taken by the menu, so the client must see neither.
    for (const MSG& m : msgs)
        EXPECT_NE(m.message, WM_KEYDOWN);
}

TEST_F(MenuBarTest, F10OpensAndEscapeCloses)
{
    Key(SDLK_F10);
    Pump();
    ASSERT_TRUE(hwnd->menuBar.IsOpen());
    // With the drop-down open, a letter alone chooses the item it marks, with no Return needed.
    Key(SDLK_t);
    EXPECT_FALSE(hwnd->menuBar.IsOpen());
    EXPECT_EQ(Commands(Pump()), (std::vector<UINT>{kTitle}));
    Key(SDLK_F10);
    Pump();
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(hwnd->menuBar.IsOpen());
    EXPECT_TRUE(Commands(Pump()).empty());
}

TEST_F(MenuBarTest, KeyboardOpensSelectTheFirstEnabledItem)
{
    struct Case {
        const char* what;
        bool greyFirst;
        SDL_Keycode open;
        Uint16 mod;
        int hot;
        UINT command;
    };
    const Case cases[] = {
        {"F10", false, SDLK_F10, 0, 0, kTitle},
        {"Alt+F", false, SDLK_f, KMOD_LALT, 0, kTitle},
        {"F10, first greyed", true, SDLK_F10, 0, 2, kQuit},
        {"Alt+F, first greyed", true, SDLK_f, KMOD_LALT, 2, kQuit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in both directions, because the same menu serves all the cases and keeps the state
        // of the one before.
        platform::EnableMenuItem(menu, kTitle, MF_BYCOMMAND | (c.greyFirst ? MF_GRAYED : MF_ENABLED));
        Key(c.open, c.mod);
        Pump();
        ASSERT_TRUE(hwnd->menuBar.IsOpen());
        EXPECT_EQ(hwnd->menuBar.GetHotItem(), c.hot);
        Key(SDLK_RETURN);
        EXPECT_FALSE(hwnd->menuBar.IsOpen());
        EXPECT_EQ(Commands(Pump()), (std::vector<UINT>{c.command}));
    }
    // Moving to another title from the keyboard selects there too; a
    // pointer that opens a title selects nothing.
    Key(SDLK_F10);
    Pump();
    Key(SDLK_DOWN);
    Key(SDLK_RIGHT);
    // The last case left the first item greyed, so row 2 is the only one that can be selected, and
    // the bar has just one title.
    EXPECT_EQ(hwnd->menuBar.GetHotItem(), 2);
    Key(SDLK_ESCAPE);
    const RECT title = hwnd->menuBar.GetTitleRect(0);
    // Calls the bar directly, so no pointer movement over a row can select one.
    EXPECT_TRUE(hwnd->menuBar.MouseDown(title.left + 2, title.top + 2).handled);
    ASSERT_TRUE(hwnd->menuBar.IsOpen());
    EXPECT_EQ(hwnd->menuBar.GetHotItem(), -1);
}

TEST_F(MenuBarTest, GreyedTextIsDrawnGrey)
{
    if (!platform::FontFace::Japanese())
        GTEST_SKIP() << "no Japanese font installed";
    // Finds the lowest value of the low colour byte in the rectangle. Black text gives a value
    // near 0, while grey text keeps every pixel higher. The width is the row length of the
    // rendered image, which must match the 800 passed to Render.
    auto darkest = [](const std::vector<std::uint32_t>& px, int width, const RECT& r) {
        unsigned best = 255;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                best = std::min(best, static_cast<unsigned>(px[static_cast<std::size_t>(y * width + x)] & 0xFF));
        return best;
    };
    hwnd->menuBar.OpenByMnemonic('F');
    std::vector<std::uint32_t> px;
    hwnd->menuBar.Render(&px, 800);
    // Lies within row 0, from y 21 to 40, and takes in its text.
    const RECT item0{20, 21, 110, 40};
    EXPECT_LT(darkest(px, 800, item0), 0x40u);
    platform::EnableMenuItem(menu, kTitle, MF_BYCOMMAND | MF_GRAYED);
    hwnd->menuBar.Render(&px, 800);
    EXPECT_GE(darkest(px, 800, item0), 0x80u);
    // The strip shows its title in black.
    EXPECT_LT(darkest(px, 800, RECT{0, 0, 60, 19}), 0x40u);
}

} // namespace
