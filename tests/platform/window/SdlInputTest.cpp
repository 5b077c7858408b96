/*
 * Feeds hand-built SDL events to the translator and checks the window messages that come out on
 * the thread queue, plus the geometry behind them. The fixture makes a window per test; its
 * helpers fill an SDL_Event for that window and pass it straight to TranslateSdlEvent, so SDL's
 * own event queue is not involved. Results are read with testwin::Drain, which takes messages off
 * the queue without dispatching them. Held buttons, modifiers, capture and display mode outlive a
 * single event, so the order of calls within a test matters, and tests put back what they change.
 */
#include "WindowTestUtil.h"

#include "platform/display/DisplayMode.h"
#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"

#include <gtest/gtest.h>

namespace {

using platform::TranslateSdlEvent;

// Some tests end with a button still held. That does not reach the next test, because SetUp goes
// through MakeWindow, which empties the queue and resets the input state after creating the
// window.
class SdlInput : public testing::Test {
protected:
    void SetUp() override
    {
        hwnd = testwin::MakeWindow();
        id = testwin::SdlId(hwnd);
    }
    void TearDown() override
    {
        // Capture is released while the window still exists, so a test that took it need not clean
        // up itself, even if an ASSERT made it return early.
        platform::ReleaseCapture();
        platform::DestroyWindow(hwnd);
    }

    // The event's own button state field stays zero here. Any MK_ flag on the resulting message
    // therefore has to come from presses sent earlier, not from this event.
    void Motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
        TranslateSdlEvent(e);
    }
    // The click count is passed through as SDL would report it. A test can thus ask for a double
    // click with one call, without timing two presses.
    void Button(Uint8 button, bool down, int x, int y, Uint8 clicks = 1)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.clicks = clicks;
        TranslateSdlEvent(e);
    }
    // A held modifier can be shown in two ways: by sending its own key press first, or by setting
    // mod on the event. The tests use the first for Shift and the second for Alt.
    void Key(SDL_Keycode key, bool down, Uint16 mod = 0, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        TranslateSdlEvent(e);
    }
    void WindowEvent(Uint8 event)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event;
        TranslateSdlEvent(e);
    }

    HWND hwnd = nullptr;
    std::uint32_t id = 0;
};

TEST_F(SdlInput, ConsecutiveMovesMergeButNeverAcrossAClick)
{
    // Ten moves shrink to the last one, (9, 18). The three after the click shrink to (102, 202).
    // The press between them stops the merge, so a handler sees the pointer where it was when the
    // button went down.
    for (int i = 0; i < 10; ++i)
        Motion(i, 2 * i);
    Button(SDL_BUTTON_LEFT, true, 9, 18);
    for (int i = 0; i < 3; ++i)
        Motion(100 + i, 200 + i);
    const auto msgs = testwin::Drain();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(msgs[0].lParam, MAKELPARAM(9, 18));
    EXPECT_EQ(msgs[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(msgs[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(msgs[2].lParam, MAKELPARAM(102, 202));
    // The button is still held.
    EXPECT_EQ(msgs[2].wParam, MK_LBUTTON);
}

TEST_F(SdlInput, MouseMessagesCarryButtonsAndModifiers)
{
    // Shift is known from this key press alone, as the helpers leave the modifier field at zero.
    // The two Shift messages take places 0 and 4 in the result, which is why the checks below skip
    // those indices.
    Key(SDLK_LSHIFT, true);
    Button(SDL_BUTTON_LEFT, true, 5, 6);
    Button(SDL_BUTTON_RIGHT, true, 5, 6);
    Button(SDL_BUTTON_LEFT, false, 5, 6);
    Key(SDLK_LSHIFT, false);
    Button(SDL_BUTTON_RIGHT, false, 5, 6);
    const auto msgs = testwin::Drain();
    ASSERT_EQ(msgs.size(), 6u);
    EXPECT_EQ(msgs[1].message, WM_LBUTTONDOWN);
    // A press counts its own button among those held, while a release leaves its own out. So the
    // left release at index 3 carries only MK_RBUTTON and MK_SHIFT, and the last release, with
    // Shift already up, carries 0.
    EXPECT_EQ(msgs[1].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(msgs[2].message, WM_RBUTTONDOWN);
    EXPECT_EQ(msgs[2].wParam, MK_LBUTTON | MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(msgs[3].message, WM_LBUTTONUP);
    EXPECT_EQ(msgs[3].wParam, MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(msgs[5].message, WM_RBUTTONUP);
    EXPECT_EQ(msgs[5].wParam, 0u);
}

TEST_F(SdlInput, SecondPressOfADoubleClickIsDblClk)
{
    Button(SDL_BUTTON_LEFT, true, 1, 1, 1);
    Button(SDL_BUTTON_LEFT, false, 1, 1, 1);
    Button(SDL_BUTTON_LEFT, true, 1, 1, 2);
    Button(SDL_BUTTON_LEFT, false, 1, 1, 2);
    // A third press in a row is a plain down again: only a count of exactly 2 gives the
    // double-click message here. The right press below has no earlier right press, yet its count
    // of 2 is enough, so the event's count decides and not the history.
    Button(SDL_BUTTON_LEFT, true, 1, 1, 3);
    Button(SDL_BUTTON_RIGHT, true, 1, 1, 2);
    std::vector<UINT> got;
    for (const MSG& m : testwin::Drain())
        got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                      WM_RBUTTONDBLCLK}));
}

TEST(SdlInputClass, WithoutDoubleClickStyleEveryPressIsADown)
{
    // The fixture's window has CS_DBLCLKS, so this test makes its own with class style 0. The same
    // count of 2 must then arrive as an ordinary press.
    HWND hwnd = testwin::MakeWindow(nullptr, 0);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = testwin::SdlId(hwnd);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 2;
    TranslateSdlEvent(e);
    const auto msgs = testwin::Drain();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_LBUTTONDOWN);
    platform::DestroyWindow(hwnd);
}

TEST_F(SdlInput, CapturedMovesLeftOfTheWindowWrapToSixteenBits)
{
    Motion(-5, 10);  // not captured: kept inside the client area
    platform::SetCapture(hwnd);
    // Besides holding the button, this press sits between the two moves to the same point and
    // keeps them as separate messages, so both can be checked.
    Button(SDL_BUTTON_LEFT, true, 3, 3);
    Motion(-5, 10);
    const auto msgs = testwin::Drain();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].lParam, MAKELPARAM(0, 10));
    // lParam packs each coordinate into 16 bits, so -5 becomes 65536 - 5 = 65531. Code that reads
    // x during capture has to take the low word as signed to get -5 back.
    EXPECT_EQ(LOWORD(msgs[2].lParam), 65531);
    EXPECT_EQ(HIWORD(msgs[2].lParam), 10);
}

// A mouse event as SDL gives it for the window of that SDL id (no button
// held for a motion).
void SendMouse(std::uint32_t id, Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so only the member that matches the type may be filled; writing both
    // would overwrite the window id or position.
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = id;
        e.button.button = button;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    platform::TranslateSdlEvent(e);
}

TEST(SdlInputMenu, AReleaseOverTheMenuBarEndsAPressTheGameSaw)
{
    HMENU bar = platform::CreateMenu();
    HMENU file = platform::CreatePopupMenu();
    platform::AppendMenuA(file, MF_STRING, 40047, "終了(&X)");
    platform::AppendMenuA(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(file), "ﾌｧｲﾙ(&F)");
    HWND hwnd = testwin::MakeWindow(bar);
    const std::uint32_t id = testwin::SdlId(hwnd);
    const int strip = platform::kMenuBarHeight;
    // Pressed in the picture, released over the bar before the press was
    // handled (so before any capture).
    SendMouse(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, strip + 100);
    SendMouse(id, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, strip / 2);
    SendMouse(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, strip + 100);
    SendMouse(id, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, strip / 2);
    SendMouse(id, SDL_MOUSEMOTION, 0, 100, strip + 50);
    const auto msgs = testwin::Drain();
    // Destroyed before the checks, since a failing ASSERT returns at once and would leave the
    // window behind. The messages are already copies in msgs.
    platform::DestroyWindow(hwnd);
    std::vector<UINT> got;
    for (const MSG& m : msgs)
        got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE}));
    ASSERT_EQ(msgs.size(), 5u);
    EXPECT_EQ(msgs[4].wParam, 0u) << "no button is left down";
}

TEST(SdlInputMenu, AMenuClosedOverThePictureTellsTheWindowWhereThePointerIs)
{
    HMENU bar = platform::CreateMenu();
    HMENU file = platform::CreatePopupMenu();
    platform::AppendMenuA(file, MF_STRING, 40047, "終了(&X)");
    platform::AppendMenuA(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(file), "ﾌｧｲﾙ(&F)");
    HWND hwnd = testwin::MakeWindow(bar);
    const std::uint32_t id = testwin::SdlId(hwnd);
    const int strip = platform::kMenuBarHeight;
    SendMouse(id, SDL_MOUSEMOTION, 0, 100, strip + 100);
    SendMouse(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, strip / 2); // opens the menu
    SendMouse(id, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, strip / 2);
    SendMouse(id, SDL_MOUSEMOTION, 0, 400, strip + 300); // to the open menu only
    SendMouse(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 400, strip + 300); // closes it
    SendMouse(id, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, strip + 300);
    const auto msgs = testwin::Drain();
    platform::DestroyWindow(hwnd);
    // Guards the back() calls below, which are undefined on an empty vector.
    ASSERT_FALSE(msgs.empty());
    for (const MSG& m : msgs)
        EXPECT_EQ(m.message, static_cast<UINT>(WM_MOUSEMOVE)) << "the click that closed the menu is not the game's";
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(msgs.back().lParam)), 400);
    // The pointer's window height is strip + 300; taking off the bar gives row 300 of the client
    // area. The only position sent before the menu opened was (100, 100), so this value shows the
    // window was told of the later one.
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(msgs.back().lParam)), 300);
}

// One row of the key table: the first four fields describe the SDL event to send, the last two the
// message and virtual key expected from it.
struct KeyCase {
    SDL_Keycode key;
    Uint16 mod;
    Uint8 repeat;
    bool down;
    UINT msg;
    WPARAM vk;
};

TEST_F(SdlInput, KeysBecomeVirtualKeyMessages)
{
    // Left, right and keypad variants fold into one code, as with keypad Enter and VK_RETURN, and
    // letters arrive as capitals. The Alt row sends no Alt press; the event's modifier field alone
    // makes it a system key.
    const KeyCase cases[] = {
        {SDLK_RETURN, 0, 0, true, WM_KEYDOWN, VK_RETURN},
        {SDLK_KP_ENTER, 0, 0, true, WM_KEYDOWN, VK_RETURN},
        {SDLK_SPACE, 0, 0, false, WM_KEYUP, VK_SPACE},
        {SDLK_RCTRL, 0, 0, true, WM_KEYDOWN, VK_CONTROL},
        {SDLK_RSHIFT, 0, 0, true, WM_KEYDOWN, VK_SHIFT},
        {SDLK_BACKSPACE, 0, 0, true, WM_KEYDOWN, VK_BACK},
        {SDLK_DELETE, 0, 0, true, WM_KEYDOWN, VK_DELETE},
        {SDLK_INSERT, 0, 0, true, WM_KEYDOWN, VK_INSERT},
        {SDLK_HOME, 0, 0, true, WM_KEYDOWN, VK_HOME},
        {SDLK_END, 0, 0, true, WM_KEYDOWN, VK_END},
        {SDLK_PAGEUP, 0, 0, true, WM_KEYDOWN, VK_PRIOR},
        {SDLK_PAGEDOWN, 0, 0, true, WM_KEYDOWN, VK_NEXT},
        {SDLK_ESCAPE, 0, 0, true, WM_KEYDOWN, VK_ESCAPE},
        {SDLK_F1, 0, 0, true, WM_KEYDOWN, VK_F1},
        {SDLK_F12, 0, 0, true, WM_KEYDOWN, VK_F12},
        {SDLK_s, 0, 0, true, WM_KEYDOWN, 'S'},
        {SDLK_l, 0, 0, true, WM_KEYDOWN, 'L'},
        {SDLK_o, 0, 0, true, WM_KEYDOWN, 'O'},
        // F10 and anything with Alt held are system keys.
        {SDLK_F10, 0, 0, true, WM_SYSKEYDOWN, VK_F10},
        {SDLK_F10, 0, 0, false, WM_SYSKEYUP, VK_F10},
        {SDLK_x, KMOD_LALT, 0, true, WM_SYSKEYDOWN, 'X'},
    };
    for (const KeyCase& c : cases) {
        Key(c.key, c.down, c.mod, c.repeat);
        // Draining inside the loop gives each row an empty queue, so the size check also catches a
        // key that yields two messages.
        const auto msgs = testwin::Drain();
        ASSERT_EQ(msgs.size(), 1u) << c.key;
        EXPECT_EQ(msgs[0].message, c.msg) << c.key;
        EXPECT_EQ(msgs[0].wParam, c.vk) << c.key;
        EXPECT_EQ((msgs[0].lParam & KF_UP_BIT) != 0, !c.down) << c.key;
    }
    // A key without a mapping must post nothing at all, not a message with a zero key code.
    Key(SDLK_CAPSLOCK, true);
    EXPECT_TRUE(testwin::Drain().empty());
}

TEST_F(SdlInput, AutoRepeatSetsBitThirty)
{
    Key(SDLK_RETURN, true);
    Key(SDLK_RETURN, true, 0, 1);
    const auto msgs = testwin::Drain();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].lParam & KF_REPEAT_BIT, 0);
    EXPECT_NE(msgs[1].lParam & KF_REPEAT_BIT, 0);
    // The low 16 bits hold the repeat count. It stays at 1 because each repeat is posted as its
    // own message and not folded into the one before.
    EXPECT_EQ(msgs[1].lParam & 0xFFFF, 1);
}

TEST_F(SdlInput, WheelCloseAndFocus)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id;
    e.wheel.y = 1;
    TranslateSdlEvent(e);
    // One wheel step is 120 units, so 1 gives 120 and -2 gives -240. The two turns stay separate
    // messages, unlike mouse moves.
    e.wheel.y = -2;
    TranslateSdlEvent(e);
    // Closing only posts WM_SYSCOMMAND. As nothing dispatches it here, the window lives on and can
    // still receive the focus events that follow.
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    const auto msgs = testwin::Drain();
    ASSERT_EQ(msgs.size(), 5u);
    EXPECT_EQ(msgs[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(msgs[0].wParam), 120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(msgs[1].wParam), -240);
    EXPECT_EQ(msgs[2].message, WM_SYSCOMMAND);
    EXPECT_EQ(msgs[2].wParam, SC_CLOSE);
    EXPECT_EQ(msgs[3].message, WM_ACTIVATEAPP);
    EXPECT_EQ(msgs[3].wParam, 0u);
    EXPECT_EQ(msgs[4].message, WM_ACTIVATEAPP);
    EXPECT_EQ(msgs[4].wParam, 1u);
}

TEST_F(SdlInput, FullScreenPositionsAreScaledBackToThePicture)
{
    if (!hwnd->sdl)
        GTEST_SKIP() << "no SDL video driver";
    hwnd->pictureWidth = 800;
    hwnd->pictureHeight = 600;
    platform::SetDisplayWindow(hwnd);
    platform::SetDisplayMode(800, 600, 32);
    // Read after the mode switch, because where the picture lies on the screen depends on it. The
    // test works from this rectangle, so it holds for any desktop size.
    const platform::ViewLayout layout = hwnd->Layout();
    const int w = layout.picture.right - layout.picture.left;
    const int h = layout.picture.bottom - layout.picture.top;
    Motion(layout.picture.left + w / 2, layout.picture.top + h / 2);
    // Drained before the next move; otherwise the two moves would merge and the centre position
    // would be lost.
    const auto centre = testwin::Drain();
    // Left of the picture (a letterbox bar, or the edge) stays on the picture.
    Motion(layout.picture.left - 1, layout.picture.top);
    const auto edge = testwin::Drain();
    EXPECT_EQ(platform::GetSystemMetrics(SM_CXSCREEN), 800);
    // The mode and display window are put back before the ASSERT lines, so a failure cannot leave
    // later tests in full screen. The SM_CXSCREEN value is taken above because it goes back to the
    // desktop width afterwards.
    platform::RestoreDisplayMode();
    platform::SetDisplayWindow(nullptr);
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_EQ(centre[0].lParam, MAKELPARAM(400, 300));
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_EQ(edge[0].lParam, MAKELPARAM(0, 0));
    EXPECT_EQ(platform::GetSystemMetrics(SM_CXSCREEN), platform::GetDesktopSize().cx);
}

TEST(ViewLayout, LetterboxesAndMapsBack)
{
    // The scale is the smaller of 1920 / 800 = 2.4 and 1080 / 600 = 1.8. The picture is then 800 *
    // 1.8 = 1440 wide, leaving (1920 - 1440) / 2 = 240 on each side. Mapping back rounds down:
    // (1679 - 240) / 1.8 = 799.4 gives 799.
    const platform::ViewLayout v = platform::ComputeViewLayout(1920, 1080, 800, 600, true, false);
    EXPECT_EQ(v.picture, (RECT{240, 0, 1680, 1080}));
    EXPECT_EQ(v.ToClient(240, 0), (POINT{0, 0}));
    EXPECT_EQ(v.ToClient(1679, 1079), (POINT{799, 599}));
    EXPECT_EQ(v.ToClient(960, 540), (POINT{400, 300}));
    // In a window the bar takes its own 19 rows above an unscaled picture, so window row 19 is
    // client row 0.
    const platform::ViewLayout w = platform::ComputeViewLayout(800, 619, 800, 600, false, true);
    EXPECT_EQ(w.picture, (RECT{0, 19, 800, 619}));
    EXPECT_EQ(w.ToClient(10, 19), (POINT{10, 0}));
    EXPECT_EQ(w.ToMenu(10, 5), (POINT{10, 5}));
    // In full screen the slid-in bar covers the picture's top rows.
    const platform::ViewLayout f = platform::ComputeViewLayout(1600, 1200, 800, 600, true, true);
    // The scale is 1600 / 800 = 2, which makes the 19-row bar 38 high. Bar and picture both start
    // at the top, so one point maps to the same place in either; the caller has to decide which of
    // them gets it.
    EXPECT_EQ(f.menu, (RECT{0, 0, 1600, 38}));
    EXPECT_EQ(f.ToMenu(100, 20), (POINT{50, 10}));
    EXPECT_EQ(f.ToClient(100, 20), (POINT{50, 10}));
}

} // namespace
