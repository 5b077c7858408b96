/*
 * Checks the window layer's own rules: which messages creation, closing and destruction send and
 * in what order, how client and window rectangles relate, and how the message queue treats quit,
 * filtered removal and dead windows. Most tests use the recording window from testwin and read
 * either its log, for sent messages, or the queue, for posted ones. The creation test registers
 * its own class, because MakeWindow clears its log after creating the window.
 */
#include "WindowTestUtil.h"

#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"

#include <gtest/gtest.h>

namespace {

using testwin::Log;

int g_createParam = 42;
void* g_seenParam = nullptr;
std::vector<UINT> g_order;

LRESULT ParamProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_order.push_back(msg);
    // Only these two messages carry a CREATESTRUCTA in lParam. WM_GETMINMAXINFO arrives even
    // earlier with a different structure, so the cast must stay behind this test.
    if (msg == WM_NCCREATE || msg == WM_CREATE)
        g_seenParam = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
    return platform::DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(Window, CreationSendsItsParametersAndDestroyIsOnce)
{
    WNDCLASSA wc;
    wc.lpfnWndProc = &ParamProc;
    wc.lpszClassName = "ParamClass";
    ASSERT_EQ(platform::RegisterClassA(&wc), 1);
    // A second registration under a taken name fails with 0.
    EXPECT_EQ(platform::RegisterClassA(&wc), 0);
    g_order.clear();
    HWND hwnd = platform::CreateWindowExA(0, "ParamClass", "t", WS_CAPTION, 0, 0, 400, 400, nullptr, nullptr, nullptr,
                                          &g_createParam);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(g_seenParam, &g_createParam);
    EXPECT_EQ(g_order, (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(platform::SetPropA(hwnd, "MAV_CLASS", &g_createParam), 1);
    EXPECT_EQ(platform::GetPropA(hwnd, "MAV_CLASS"), &g_createParam);
    // Cleared so that the order checked next holds the messages of destruction alone.
    g_order.clear();
    EXPECT_EQ(platform::DestroyWindow(hwnd), 1);
    EXPECT_EQ(g_order, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(platform::IsWindow(hwnd));
    // Using a destroyed handle is a defined failure here: a second destroy gives 0, and the
    // property set above is gone.
    EXPECT_EQ(platform::DestroyWindow(hwnd), 0);
    EXPECT_EQ(platform::GetPropA(hwnd, "MAV_CLASS"), nullptr);
    EXPECT_EQ(platform::CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    platform::UnregisterClassA("ParamClass", nullptr);
}

TEST(Window, GeometryFollowsTheFixedMetrics)
{
    HWND hwnd = testwin::MakeWindow();
    RECT client;
    ASSERT_TRUE(platform::GetClientRect(hwnd, &client));
    EXPECT_EQ(client, (RECT{0, 0, 800, 600}));
    POINT origin{0, 0};
    platform::ClientToScreen(hwnd, &origin);
    EXPECT_EQ(origin, (POINT{100, 100}));
    RECT window;
    platform::GetWindowRect(hwnd, &window);
    // The frame is 3 wide and the caption 19 high. The client area at (100, 100) thus gives left
    // 100 - 3 = 97, top 78, right 100 + 800 + 3 = 903 and bottom 703.
    EXPECT_EQ(window, (RECT{97, 100 - 3 - 19, 903, 703}));

    // A menu keeps the window rectangle, so the client area loses the bar.
    HMENU menu = platform::CreateMenu();
    platform::SetMenu(hwnd, menu);
    platform::GetClientRect(hwnd, &client);
    EXPECT_EQ(client.bottom, 600 - platform::kMenuBarHeight);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CYMENU), platform::kMenuBarHeight);
    platform::DestroyWindow(hwnd);  // destroys the menu with it
}

TEST(Window, CloseBoxRunsTheDefaultChainToDestroy)
{
    HWND hwnd = testwin::MakeWindow();
    // SendMessageA calls the window procedure directly, so no message loop is needed. The default
    // handling of each message brings on the next, down to destruction.
    platform::SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    std::vector<UINT> msgs;
    for (const auto& s : Log())
        msgs.push_back(s.msg);
    EXPECT_EQ(msgs, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(platform::IsWindow(hwnd));
}

TEST(Window, QuitComesAfterPostedMessages)
{
    HWND hwnd = testwin::MakeWindow();
    // Quit is requested first, yet the message posted after it is still delivered first.
    // GetMessageA then returns 0 with the exit code 3 in wParam, and quit is reported once: the
    // last peek finds nothing.
    platform::PostQuitMessage(3);
    platform::PostMessageA(hwnd, WM_USER, 1, 2);
    MSG m;
    ASSERT_TRUE(platform::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER);
    ASSERT_EQ(platform::GetMessageA(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(platform::GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    platform::DestroyWindow(hwnd);
}

TEST(Window, FilteredRemovalKeepsTheRest)
{
    HWND hwnd = testwin::MakeWindow();
    for (UINT msg : {WM_KEYDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_RBUTTONUP, WM_KEYUP})
        platform::PostMessageA(hwnd, msg, 0, 0);
    // Three of the five messages match wherever they stand in the queue; the two left keep their
    // order.
    const std::size_t removed = platform::ThreadQueue().RemoveIf([](const MSG& m) {
        return m.message == WM_KEYDOWN || m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP;
    });
    EXPECT_EQ(removed, 3u);
    const auto rest = testwin::Drain();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(rest[1].message, WM_KEYUP);
    platform::DestroyWindow(hwnd);
}

TEST(Window, MessagesForADestroyedWindowAreDropped)
{
    HWND hwnd = testwin::MakeWindow();
    platform::PostMessageA(hwnd, WM_USER, 0, 0);
    // Destroying the window also discards what was already posted to it, so no later dispatch
    // meets a dead handle.
    platform::DestroyWindow(hwnd);
    EXPECT_TRUE(testwin::Drain().empty());
    EXPECT_EQ(platform::PostMessageA(hwnd, WM_USER, 0, 0), 0);
}

} // namespace
