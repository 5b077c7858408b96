/*
 * Checks drawing and window handling from inside a running application. WithApp sets a callback on
 * a TestApp and calls Run; the callback then drives CDraw through Flip, SetFullScreen and window
 * messages, and reads the results from the window's presenter, the engine log and the manual
 * clock. In a window a frame copies just the dirty rectangle, while in full screen a shown menu
 * bar adds a copy of the rows below it. The last fixture refuses off-screen surfaces and so forces
 * the DIB fallback.
 */
#include "AppTestUtil.h"
#include "TestApp.h"

#include "platform/display/Presenter.h"
#include "platform/win/WinMessages.h"
#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

#include <functional>
#include <vector>

namespace {

using apptest::TestApp;

HMENU GameMenu()
{
    HMENU bar = platform::CreateMenu();
    HMENU file = platform::CreatePopupMenu();
    platform::AppendMenuA(file, MF_STRING, 40047, "終了(&X)");
    platform::AppendMenuA(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(file), "ﾌｧｲﾙ(&F)");
    return bar;
}

std::vector<std::uint8_t> Pixels(CDirectDrawSurface& s)
{
    const std::uint8_t* p = s.Lock();
    // Copies whole rows, padding included, while the surface is locked. Two copies compare equal
    // only if their sizes in bytes match too.
    std::vector<std::uint8_t> out(p, p + static_cast<std::size_t>(s.GetPitch()) * s.GetHeight());
    s.Unlock();
    return out;
}

class DrawTest : public apptest::EngineFixture {
protected:
    // Runs body inside a running application.
    void WithApp(const std::function<void(TestApp&, CDraw&, CDirectDrawSurface&)>& body)
    {
        TestApp app;
        // An ASSERT that fails in body leaves only that callback, not Run or the test function.
        // Capturing by reference works because Run calls it while body is still alive.
        app.body = [&](TestApp& a) { body(a, a.GetDraw(), *a.GetDraw().GetBackSurface()); };
        app.Run(800, 600, CDirectDrawSurface::kCapsSystemMemory, 0);
    }
    static const platform::Presenter* PresenterOf(TestApp& a) { return platform::Presenter::ForWindow(a.Handle()); }
    static int Presents(TestApp& a)
    {
        const platform::Presenter* p = PresenterOf(a);
        return p ? p->GetPresentCount() : 0;
    }
    static void Move(TestApp& a, int x, int y, WPARAM keys = 0)
    {
        // SendMessage returns after the window has handled the message, so a test can check the
        // effect on its next line. The WORD casts keep x from spilling into the half that holds y.
        platform::SendMessageA(a.Handle(), WM_MOUSEMOVE, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
};

TEST_F(DrawTest, InAWindowOnlyTheDirtyRectangleIsPresented)
{
    WithApp([&](TestApp& a, CDraw& draw, CDirectDrawSurface& back) {
        draw.Flip();
        EXPECT_EQ(Presents(a), 0) << "nothing drawn, nothing copied";
        // The clock is a manual one, so a later reading after Flip means that Flip waited on it.
        const std::uint32_t before = m_clock.NowMs();
        draw.Flip();
        EXPECT_GT(m_clock.NowMs(), before) << "the frame is still paced";

        back.AddDirtyRect(10, 10, 20, 20);
        draw.Flip();
        ASSERT_EQ(Presents(a), 1);
        EXPECT_EQ(PresenterOf(a)->GetLastRect(), (RECT{10, 10, 20, 20}));
        EXPECT_EQ(back.IsDirty(), 0);

        // A rectangle reaching outside the surface is cut, not refused.
        back.AddDirtyRect(-5, 590, 900, 700);
        // The edges are clamped one by one: -5 becomes 0, 900 becomes 800, 700 becomes 600, and
        // 590 stays.
        draw.Flip();
        EXPECT_EQ(PresenterOf(a)->GetLastRect(), (RECT{0, 590, 800, 600}));
        // rfind from position 0 gives 0 only when the line starts with "Flip", as the note of a
        // failed present does.
        EXPECT_NE(EngineLog().GetLast().rfind("Flip", 0), 0u);

        // With external presenting on, Flip copies nothing even though a rectangle is dirty, yet
        // it still paces the frame.
        draw.SetExternalPresent(1);
        back.AddDirtyRect(0, 0, 8, 8);
        const std::uint32_t t = m_clock.NowMs();
        draw.Flip();
        EXPECT_EQ(Presents(a), 2);
        EXPECT_GT(m_clock.NowMs(), t);
        draw.SetExternalPresent(0);
    });
}

TEST_F(DrawTest, PresentedPixelsAreTheBackSurfaces)
{
    WithApp([&](TestApp& a, CDraw& draw, CDirectDrawSurface& back) {
        back.FillRect(0, 0, 800, 600, 10, 20, 30);
        // FillRect takes a width and height, so this covers rows 6 to 13. No dirty rectangle is
        // added by hand: the fill must mark its own area or Flip would copy nothing.
        back.FillRect(5, 6, 7, 8, 200, 100, 50);
        draw.Flip();
        const platform::Presenter* p = PresenterOf(a);
        ASSERT_NE(p, nullptr);
        const auto mine = Pixels(back);
        // Every seventh row is compared, and row 7 falls within the small rectangle. Each buffer
        // is stepped by its own pitch.
        for (int y = 0; y < 600; y += 7)
            ASSERT_EQ(0, std::memcmp(p->GetPicture() + y * p->GetPitch(), mine.data() + y * back.GetPitch(),
                                     static_cast<std::size_t>(p->GetPitch())))
                << "row " << y;
    });
}

TEST_F(DrawTest, WmPaintPresentsEverything)
{
    WithApp([&](TestApp& a, CDraw&, CDirectDrawSurface&) {
        platform::SendMessageA(a.Handle(), WM_PAINT, 0, 0);
        ASSERT_EQ(Presents(a), 1);
        EXPECT_EQ(PresenterOf(a)->GetLastRect(), (RECT{0, 0, 800, 600}));
    });
}

TEST_F(DrawTest, FullScreenAndBackKeepThePicture)
{
    WithApp([&](TestApp& a, CDraw& draw, CDirectDrawSurface& back) {
        // The menu has to be in place before the switch, because its height enters the window
        // position checked below.
        a.GetWindow().SetMenu(GameMenu());
        back.FillRect(0, 0, 800, 600, 1, 2, 3);
        back.FillRect(300, 200, 10, 10, 255, 0, 0);
        const auto picture = Pixels(back);

        EXPECT_EQ(draw.SetFullScreen(1), 0);
        EXPECT_EQ(draw.IsFullScreen(), 1);
        EXPECT_EQ(platform::GetSystemMetrics(SM_CXSCREEN), 800);
        EXPECT_TRUE(a.Handle()->fullScreen);
        EXPECT_TRUE(a.Handle()->topmost);
        RECT r;
        platform::GetWindowRect(a.Handle(), &r);
        EXPECT_EQ(r.left, -3);
        // The window is pushed up by 41 so that its client area starts at the screen's corner.
        // Without a menu the same sum is 22, so the last 19 is the bar's share.
        EXPECT_EQ(r.top, -(19 + 1 + 2 + 19));
        POINT origin{0, 0};
        platform::ClientToScreen(a.Handle(), &origin);
        EXPECT_EQ(origin, (POINT{0, 0}));
        EXPECT_EQ(Pixels(back), picture);

        // Losing the focus returns to the window with the picture whole.
        platform::SendMessageA(a.Handle(), WM_ACTIVATEAPP, 0, 0);
        EXPECT_EQ(draw.IsFullScreen(), 0);
        EXPECT_FALSE(a.Handle()->fullScreen);
        EXPECT_FALSE(a.Handle()->topmost);
        EXPECT_EQ(platform::GetSystemMetrics(SM_CXSCREEN), platform::GetDesktopSize().cx);
        EXPECT_EQ(Pixels(back), picture);
        RECT client;
        platform::GetClientRect(a.Handle(), &client);
        EXPECT_EQ(client, (RECT{0, 0, 800, 600}));
        // The snapshot holds the picture too.
        const platform::PixelView snap = draw.GetSnapshot()->GetDC();
        // The snapshot has three bytes per pixel, blue first. Point (305, 205) lies in the red
        // square, which spans 300 to 309 across and 200 to 209 down.
        const std::uint8_t* red = snap.Row(205) + 305 * 3;
        EXPECT_EQ(red[2], 255);
        EXPECT_EQ(red[1], 0);
    });
}

TEST_F(DrawTest, FullScreenMenuSlidesInAndItsRowsArePresentedEveryFrame)
{
    WithApp([&](TestApp& a, CDraw& draw, CDirectDrawSurface& back) {
        a.GetWindow().SetMenu(GameMenu());
        draw.SetFullScreen(1);
        draw.Flip();
        // Counted after one Flip, so that a copy caused by the switch itself is not mistaken for
        // one of a clean frame.
        const int settled = Presents(a);
        draw.Flip();
        EXPECT_EQ(Presents(a), settled) << "full screen without the bar: a clean frame copies nothing";

        // The first move hides the bar's state (it starts shown), a move at
        // the top shows it.
        Move(a, 400, 300);
        EXPECT_EQ(EngineLog().GetLast(), "menu off");
        Move(a, 400, 5, MK_LBUTTON);
        EXPECT_EQ(draw.GetMenuHeight(), 0) << "not with a button held";
        Move(a, 400, 5);
        EXPECT_EQ(EngineLog().GetLast(), "menu on");
        EXPECT_EQ(draw.GetMenuHeight(), platform::kMenuBarHeight);
        EXPECT_TRUE(a.Handle()->MenuShown());
        POINT origin{0, 0};
        platform::ClientToScreen(a.Handle(), &origin);
        EXPECT_EQ(origin.y, platform::kMenuBarHeight);

        draw.Flip();
        EXPECT_EQ(Presents(a), settled + 1);
        // The copy starts below the bar, so the picture does not paint over the menu.
        EXPECT_EQ(PresenterOf(a)->GetLastRect(), (RECT{0, platform::kMenuBarHeight, 800, 600}));
        draw.Flip();
        EXPECT_EQ(Presents(a), settled + 2) << "every frame while the bar is shown";

        Move(a, 400, 100);
        EXPECT_EQ(EngineLog().GetLast(), "menu off");
        EXPECT_FALSE(a.Handle()->MenuShown());
        Move(a, 400, 200);
        EXPECT_EQ(EngineLog().GetLast(), "menu off") << "a second move below does nothing";
        draw.SetFullScreen(0);
        (void)back;
    });
}

TEST_F(DrawTest, InAWindowMovesNeverTouchTheMenu)
{
    WithApp([&](TestApp& a, CDraw& draw, CDirectDrawSurface&) {
        Move(a, 400, 5);
        a.GetWindow().SetMenu(GameMenu());
        Move(a, 400, 5);
        Move(a, 400, 300);
        EXPECT_EQ(draw.GetMenuHeight(), 0);
        EXPECT_NE(EngineLog().GetLast(), "menu on");
        EXPECT_NE(EngineLog().GetLast(), "menu off");
        MINMAXINFO info;
        platform::SendMessageA(a.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.ptMaxTrackSize, (POINT{1024, 1024}));
    });
}

TEST_F(DrawTest, FullScreenWithoutAMenuHasNoBar)
{
    WithApp([&](TestApp& a, CDraw& draw, CDirectDrawSurface&) {
        draw.SetFullScreen(1);
        RECT r;
        draw.GetWindowRectFor(&r);
        EXPECT_EQ(r.top, -(19 + 1 + 2));
        Move(a, 400, 5);
        EXPECT_EQ(draw.GetMenuHeight(), 0);
        draw.SetFullScreen(0);
    });
}

TEST_F(DrawTest, DisplayMessagesAreNotedAndLoseNothing)
{
    WithApp([&](TestApp& a, CDraw&, CDirectDrawSurface& back) {
        back.FillRect(0, 0, 800, 600, 9, 8, 7);
        const auto picture = Pixels(back);
        // The message reaches Reload, but no surface is lost, so the picture must come through
        // unchanged.
        platform::SendMessageA(a.Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
        EXPECT_EQ(EngineLog().GetLast(), "CDirectDrawManager::Reload");
        EXPECT_EQ(Pixels(back), picture);
        platform::SendMessageA(a.Handle(), WM_PALETTECHANGED, 0, 0);
        EXPECT_EQ(Pixels(back), picture);
    });
}

TEST_F(DrawTest, AFailedPresentIsNotedByNameAndCode)
{
    WithApp([&](TestApp& a, CDraw& draw, CDirectDrawSurface& back) {
        // Two lines are expected, so the last line alone would not do. The object installs itself
        // as the engine log and puts the old one back when the callback ends.
        apptest::RecordingLog log;
        platform::DestroyWindow(a.Handle());
        back.AddDirtyRect(0, 0, 10, 10);
        draw.Flip();
        EXPECT_TRUE(log.InOrder({"flip DDERR_GENERIC", "Flip 80004005"})) << testing::PrintToString(log.lines);
        EXPECT_EQ(back.IsDirty(), 0) << "the rectangle is cleared all the same";
    });
}

TEST_F(DrawTest, DestroyLeavesFullScreenAndEmptiesTheSurfaceList)
{
    WithApp([&](TestApp& a, CDraw& draw, CDirectDrawSurface&) {
        draw.SetFullScreen(1);
        EXPECT_GT(CDirectDrawManager::GetSurfaceCount(), 0u);
        platform::DestroyWindow(a.Handle());
        // Both checks run right after DestroyWindow while draw still exists, so the cleanup comes
        // from handling the window's end and not from the destructor of draw.
        EXPECT_EQ(draw.IsFullScreen(), 0);
        EXPECT_EQ(CDirectDrawManager::GetSurfaceCount(), 0u);
    });
}

} // namespace

namespace {

// Serves the screen but refuses every off-screen surface.
class NoOffscreenDirectDraw final : public platform::ScreenDirectDraw {
public:
    std::int32_t CreateSurface(int w, int h, std::uint32_t caps, int format,
                               std::unique_ptr<platform::DrawSurface>* out) override
    {
        if (caps & platform::kCapsPrimarySurface)
            return ScreenDirectDraw::CreateSurface(w, h, caps, format, out);
        return platform::kDrawErrOutOfMemory;
    }
};

class DrawInitTest : public apptest::EngineFixture {};

TEST_F(DrawInitTest, ABackSurfaceThatCannotBeMadeFallsBackToADib)
{
    m_globals->GetDirectDrawManager().SetDirectDrawForTest(std::make_unique<NoOffscreenDirectDraw>());
    TestApp app;
    // The -1 values differ from the expected 0, so the checks after Run fail if the callback never
    // ran.
    int backFormat = -1, managerFormat = -1, primaryFormat = -1, backWidth = 0;
    app.body = [&](TestApp& a) {
        backFormat = a.GetDraw().GetBackSurface()->GetPixelFormat();
        backWidth = a.GetDraw().GetBackSurface()->GetWidth();
        primaryFormat = a.GetDraw().GetPrimarySurface()->GetPixelFormat();
        managerFormat = m_globals->GetDirectDrawManager().GetFormat();
        // The whole DIB goes to the window, and the frame is paced.
        a.GetDraw().GetBackSurface()->FillRect(0, 0, 800, 600, 255, 0, 0);
        const std::uint32_t t = m_clock.NowMs();
        a.GetDraw().Flip();
        EXPECT_GT(m_clock.NowMs(), t);
        const platform::Presenter* p = platform::Presenter::ForWindow(a.Handle());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetLastRect(), (RECT{0, 0, 800, 600}));
        if (platform::DisplayFormatCode() == 8888) {
            // The last pixel of the picture, row 599 and column 799, shows that the copy reached
            // the far corner. Its bytes are blue, green, red; other display formats skip this
            // check.
            const std::uint8_t* px = p->GetPicture() + 599 * p->GetPitch() + 799 * 4;
            EXPECT_EQ(px[2], 255);
            EXPECT_EQ(px[1], 0);
            EXPECT_EQ(px[0], 0);
        }
    };
    app.Run(800, 600, CDirectDrawSurface::kCapsSystemMemory, 0);
    // Format 0 stands for a DIB here, and the manager and the primary have to agree with the back
    // surface.
    EXPECT_EQ(backFormat, 0);
    EXPECT_EQ(backWidth, 800);
    EXPECT_EQ(primaryFormat, 0);
    EXPECT_EQ(managerFormat, 0);
    // The message box sink stores title and text joined by a bar, and the text ends in the error
    // code as a signed decimal number. Exactly one box may appear.
    ASSERT_EQ(m_boxTexts.size(), 1u);
    EXPECT_EQ(m_boxTexts[0], std::string("Error|SecondarySurfaceの作成に失敗") +
                                 std::to_string(static_cast<int>(platform::kDrawErrOutOfMemory)));
}

} // namespace
