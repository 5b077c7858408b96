/*
 * Checks that the timer resolution decides what NowMs reports, that the mouse object follows
 * window messages, and that CEngineGlobals installs its log and surface list and takes them back
 * on destruction. Each test has a manual clock in place first, directly or through EngineFixture.
 */
#include "AppTestUtil.h"

#include "engine/util/CMouse.h"
#include "engine/util/CTimerResolution.h"
#include "engine/util/EngineClock.h"
#include "platform/win/DefWindowProc.h"
#include "platform/win/WinMessages.h"
#include "platform/window/Window.h"

namespace {

TEST(TimerResolution, CoarseTimersMakeTheClockTheTickCount)
{
    platform::ManualClock clock(40);
    platform::ScopedClock scope(clock);
    {
        CTimerResolution coarse(10);
        EXPECT_FALSE(coarse.IsHighResolution());
        // The clock stands at 40, but the coarse reading falls back to the last tick, 32; with the
        // fine timer below the same moment reads as 40.
        EXPECT_EQ(NowMs(), 32u);
    }
    CTimerResolution fine;
    EXPECT_TRUE(fine.IsHighResolution());
    EXPECT_EQ(fine.GetPeriod(), 1u);
    EXPECT_EQ(NowMs(), 40u);
}

class MouseTest : public apptest::EngineFixture {};

TEST_F(MouseTest, FollowsMovesAsUnsignedWordsAndCapturesWhileHeld)
{
    WNDCLASSA wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return platform::DefWindowProcA(h, m, w, l);
    };
    wc.lpszClassName = "MouseTestClass";
    platform::RegisterClassA(&wc);
    HWND hwnd = platform::CreateWindowExA(0, "MouseTestClass", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                          nullptr);
    CMouse& mouse = *EngineMouse();
    CMouse::ResetPos();
    EXPECT_EQ(mouse.GetName(), "CMouse");
    // A move left of the window during a capture: x near 65535.
    EXPECT_EQ(mouse.OnMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-5), 10)), 0);
    // Coordinates are kept as unsigned 16-bit words: -5 is stored as 65536 - 5 = 65531.
    EXPECT_EQ(CMouse::GetX(), 65531);
    EXPECT_EQ(CMouse::GetY(), 10);
    EXPECT_EQ(mouse.OnMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 60)), 0);
    EXPECT_EQ(platform::GetCapture(), hwnd);
    EXPECT_EQ(CMouse::GetX(), 65531) << "buttons do not move the pointer";
    // The release comes from the right button although the left one took the capture, so the two
    // need not match.
    EXPECT_EQ(mouse.OnMessage(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(50, 60)), 0);
    EXPECT_EQ(platform::GetCapture(), nullptr);
    EXPECT_EQ(mouse.Register(), 0) << "no window list yet";
    platform::DestroyWindow(hwnd);
    platform::UnregisterClassA("MouseTestClass", nullptr);
}

TEST_F(MouseTest, GlobalsInstallTheirLogAndSurfaceList)
{
    EXPECT_EQ(&EngineLog(), &m_globals->GetLog());
    EXPECT_EQ(CSurfaceList::Installed(), &m_globals->GetSurfaceList());
    EXPECT_EQ(EngineGlobals(), m_globals.get());
    EXPECT_EQ(m_globals->GetLog().GetFileName(), "errorlog.txt");
    // Reset early to see what remains: EngineLog must still give a log that can be written to. The
    // fixture's own reset later does nothing.
    m_globals.reset();
    EXPECT_EQ(EngineGlobals(), nullptr);
    EXPECT_EQ(CSurfaceList::Installed(), nullptr);
    EngineLog().Printf("still there");
    EXPECT_EQ(EngineLog().GetLast(), "still there");
}

} // namespace
