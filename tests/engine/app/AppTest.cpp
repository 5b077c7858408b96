/*
 * Tests the application object, its window and its frame loop on real platform windows. In the
 * tests that use TestApp, a lambda set as body checks the running application, and values needed
 * after Run are copied out of it, because the window is gone by then. Probe records the messages
 * that reach a receiver, and PaintTask draws a picture that can be predicted for each frame.
 */
#include "AppTestUtil.h"
#include "TestApp.h"

#include "engine/core/CTask.h"
#include "engine/util/CMouse.h"
#include "platform/display/Presenter.h"
#include "platform/win/WinMessages.h"
#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using apptest::TestApp;

// Records each message it gets and gives a fixed answer. The default 0 lets the dispatch go on to
// the next receiver; another value ends it.
class Probe : public CMessageReceiver {
public:
    explicit Probe(LRESULT answer = 0) : m_answer(answer) { SetName("Probe"); }
    LRESULT OnMessage(HWND, UINT msg, WPARAM, LPARAM) override
    {
        seen.push_back(msg);
        return m_answer;
    }
    bool Saw(UINT msg) const { return std::find(seen.begin(), seen.end(), msg) != seen.end(); }
    std::vector<UINT> seen;

private:
    LRESULT m_answer;
};

class AppTest : public apptest::EngineFixture {};

TEST_F(AppTest, RunBringsTheReceiversUpInOrderAndLogsItsSteps)
{
    apptest::RecordingLog log;
    TestApp app;
    std::vector<std::string> names;
    app.body = [&](TestApp& a) {
        for (CMessageReceiver* r : a.GetReceiverList().GetReceivers())
            names.push_back(r->GetName());
        EXPECT_EQ(GetMAVApp(), &a);
        EXPECT_EQ(GetTaskHost(), &a);
        RECT client;
        platform::GetClientRect(a.Handle(), &client);
        EXPECT_EQ(client, (RECT{0, 0, 800, 600}));
        EXPECT_TRUE(a.Handle()->visible);
        // The plain literal is compared with the window's own CP932 title, the u8 literal with the
        // UTF-8 title handed to SDL. Without video there is no SDL window to ask.
        EXPECT_EQ(a.Handle()->title, "テストの窓");
        if (a.Handle()->sdl) {
            EXPECT_STREQ(SDL_GetWindowTitle(a.Handle()->sdl), reinterpret_cast<const char*>(u8"テストの窓"));
        }
        EXPECT_EQ(a.GetDraw().GetBackSurface()->GetWidth(), 800);
        EXPECT_EQ(a.GetDraw().GetBackSurface()->GetPixelFormat(), platform::DisplayFormatCode());
        EXPECT_EQ(a.GetDraw().GetFrameRate().GetTimer().GetFps(), 30);
        const std::string dir = a.GetCurrentDir();
        ASSERT_FALSE(dir.empty());
        // The folder must end in exactly one backslash.
        EXPECT_EQ(dir.back(), '\\');
        EXPECT_NE(dir.substr(dir.size() - 2), "\\\\");
    };
    EXPECT_EQ(app.Run(800, 600, CDirectDrawSurface::kCapsSystemMemory, 0), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"CMAVWindow", "CMAVApp", "CDirectDrawManager", "CDraw",
                                               "CDirectDrawSurface", "CSoundManager", "CMouse"}));
    // Run has closed the window by the time it returns, and no message box text may have been
    // recorded.
    EXPECT_EQ(app.GetWindow().GetHandle(), nullptr);
    EXPECT_TRUE(m_boxTexts.empty());
    EXPECT_TRUE(log.InOrder({"CreateWindow", "CreateWindow done", "CDraw Initializing", "CDirectDrawManager::Init()",
                             "DirectDrawCreate = 0", "SetCooperativeLevel = 0", "CreateClipper = 0", "SetHWnd = 0",
                             "CDraw Initalized"}))
        << testing::PrintToString(log.lines);
    // The searched text is the Japanese for a failed creation, so no step may have logged one.
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find("の作成に失敗"), std::string::npos) << line;
}

TEST_F(AppTest, AStartFolderEndingInASeparatorGetsNoSecond)
{
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The root folder already ends in a separator, so the expected result is "/" alone, without
    // the backslash that other folders get.
    ASSERT_EQ(chdir("/"), 0);
    TestApp app;
    std::string dir;
    app.body = [&](TestApp& a) { dir = a.GetCurrentDir(); };
    app.Run(800, 600, CDirectDrawSurface::kCapsSystemMemory, 0);
    // Goes back before the result is checked, so that later tests in this process start from the
    // usual folder.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(dir, "/");
}

TEST_F(AppTest, WindowProcedureSwallowsItsMessageAndForgetsTheWindowAfterDestroy)
{
    CMAVWindow window;
    Probe early;
    // Added before Create, since the creation messages are sent inside that call.
    window.GetReceiverList().Add(&early);
    ASSERT_EQ(window.Create(), 1);
    // Before the property existed, the creation parameters led to the object.
    EXPECT_TRUE(early.Saw(WM_NCCREATE));
    EXPECT_TRUE(early.Saw(WM_CREATE));
    HWND hwnd = window.GetHandle();
    EXPECT_EQ(platform::GetPropA(hwnd, "MAV_CLASS"), &window);

    Probe first(7), second;
    window.GetReceiverList().Add(&first);
    window.GetReceiverList().Add(&second);
    EXPECT_EQ(platform::SendMessageA(hwnd, WM_USER + 1, 0, 0), 7);
    EXPECT_FALSE(second.Saw(WM_USER + 1)) << "the first non-zero answer ends the dispatch";

    // The receiver first would answer 7, so an answer of 0 together with its empty list shows that
    // the message was stopped before the receivers.
    window.SetIgnoredMessage(WM_USER + 2);
    first.seen.clear();
    EXPECT_EQ(platform::SendMessageA(hwnd, WM_USER + 2, 0, 0), 0);
    EXPECT_TRUE(first.seen.empty());

    // Sends the message alone, without destroying the window, so the handle stays valid. Once the
    // property is gone, the procedure no longer finds its object, and the next message gets 0
    // instead of 7.
    platform::SendMessageA(hwnd, WM_DESTROY, 0, 0);
    EXPECT_EQ(platform::GetPropA(hwnd, "MAV_CLASS"), nullptr);
    first.seen.clear();
    EXPECT_EQ(platform::SendMessageA(hwnd, WM_USER + 3, 0, 0), 0);
    EXPECT_TRUE(first.seen.empty());

    window.Destroy();
    // A repeated Destroy must do no harm and leave the handle null.
    window.Destroy();
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_FALSE(platform::IsWindow(hwnd));
}

TEST_F(AppTest, PumpTakesOneMessageAtATimeAndStopsAtQuit)
{
    TestApp app;
    app.body = [&](TestApp& a) {
        // An empty queue also answers 1; 0 is kept for the quit message checked at the end.
        EXPECT_EQ(a.PumpMessage(), 1) << "nothing waiting";
        platform::PostMessageA(a.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(11, 22));
        platform::PostMessageA(a.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(11, 22));
        platform::PostMessageA(a.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(33, 44));
        EXPECT_EQ(a.PumpMessage(), 1);
        EXPECT_EQ(CMouse::GetX(), 11);
        // One of the three posted messages has been taken, which leaves two.
        EXPECT_EQ(platform::ThreadQueue().Size(), 2u);
        EXPECT_EQ(a.PumpMessage(), 1);
        // Handling the button press has captured the mouse for the window.
        EXPECT_EQ(platform::GetCapture(), a.Handle());
        EXPECT_EQ(a.PumpMessage(), 1);
        EXPECT_EQ(CMouse::GetY(), 44);
        // The close box: the default chain destroys the window, the
        // application posts the quit message.
        platform::PostMessageA(a.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(a.PumpMessage(), 1);
        EXPECT_FALSE(platform::IsWindow(a.Handle()));
        EXPECT_EQ(a.PumpMessage(), 0);
    };
    EXPECT_EQ(app.Run(800, 600, CDirectDrawSurface::kCapsSystemMemory, 0), 0);
}

TEST_F(AppTest, SetMenuKeepsTheClientArea)
{
    TestApp app;
    app.body = [&](TestApp& a) {
        HMENU bar = platform::CreateMenu();
        HMENU file = platform::CreatePopupMenu();
        platform::AppendMenuA(file, MF_STRING, 40047, "終了(&X)");
        platform::AppendMenuA(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(file), "ﾌｧｲﾙ(&F)");
        // Answers the menu set before: none here, and bar when it is taken off below.
        EXPECT_EQ(a.GetWindow().SetMenu(bar), nullptr);
        RECT client;
        platform::GetClientRect(a.Handle(), &client);
        // Unlike platform::SetMenu, which keeps the window rectangle and shrinks the client area,
        // the application's call must keep the client at 800 x 600. The output therefore grows to
        // 600 + 19 = 619 rows.
        EXPECT_EQ(client, (RECT{0, 0, 800, 600}));
        int w = 0, h = 0;
        a.Handle()->OutputSize(&w, &h);
        EXPECT_EQ(h, 600 + platform::kMenuBarHeight);
        EXPECT_EQ(a.GetWindow().SetMenu(nullptr), bar);
        platform::GetClientRect(a.Handle(), &client);
        EXPECT_EQ(client, (RECT{0, 0, 800, 600}));
        // The window no longer holds the bar, so closing it would not destroy the menu; the test
        // does so itself.
        platform::DestroyMenu(bar);
    };
    app.Run(800, 600, CDirectDrawSurface::kCapsSystemMemory, 0);
}

// A task that draws one colour a frame into the back surface.
class PaintTask : public CTask {
public:
    PaintTask()
    {
        SetName("PaintTask");
        SetPhase(1, &PaintTask::Draw);
    }
    // Gives neighbouring frames different colours, so a picture that is one frame off is noticed.
    // Frame 58 yields 232, 197, 64.
    static void ColourOf(int frame, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
    {
        *r = static_cast<std::uint8_t>(frame * 4);
        *g = static_cast<std::uint8_t>(255 - frame);
        *b = 0x40;
    }
    void Draw()
    {
        std::uint8_t r, g, b;
        ColourOf(frame, &r, &g, &b);
        CDirectDrawSurface* back = GetMAVApp()->GetDraw().GetBackSurface();
        back->FillRect(0, 0, 800, 600, r, g, b);
        // The white square moves one pixel to the right per frame, over a background filled anew
        // each time.
        back->FillRect(100 + frame, 200, 50, 40, 255, 255, 255);
        ++frame;
    }
    int frame = 0;
};

TEST_F(AppTest, AWholeRunOfSixtyFramesPresentsWhatTheLastButOneFrameDrew)
{
    TestApp app;
    PaintTask paint;
    std::uint32_t started = 0, ended = 0;
    int presents = 0;
    const platform::Presenter* presenter = nullptr;
    std::vector<std::uint8_t> picture, drawn;
    app.body = [&](TestApp& a) {
        CTaskManager& tasks = a.GetTaskManager();
        ASSERT_EQ(tasks.AddTask(&a.GetDraw(), CDraw::kTaskPriority), 0u);
        ASSERT_EQ(tasks.AddTask(&paint, 0x80000000u), 0u);
        a.GetDraw().GetBackSurface()->Fill(0, 0, 0);
        started = m_clock.NowMs();
        for (int frame = 0; frame < 60; ++frame) {
            ASSERT_EQ(a.PumpMessage(), 1);
            tasks.BeginFrame();
            tasks.Run(0);
            // Copied between the two Run calls: the picture has been presented by then, and
            // PaintTask, which draws in phase 1, has not yet painted frame 59 over it.
            if (frame == 59) {
                // What frame 58 drew, just presented.
                CDirectDrawSurface* back = a.GetDraw().GetBackSurface();
                const std::uint8_t* p = back->Lock();
                // Only the pixels of each row are copied, because the surface's pitch may be
                // larger than 800 pixels.
                const std::size_t row = static_cast<std::size_t>(800 * platform::BytesPerPixel(back->GetPixelFormat()));
                for (int y = 0; y < 600; ++y)
                    drawn.insert(drawn.end(), p + y * back->GetPitch(), p + y * back->GetPitch() + row);
                back->Unlock();
            }
            tasks.Run(1);
            tasks.EndFrame();
        }
        ended = m_clock.NowMs();
        presenter = platform::Presenter::ForWindow(a.Handle());
        ASSERT_NE(presenter, nullptr);
        presents = presenter->GetPresentCount();
        picture.assign(presenter->GetPicture(), presenter->GetPicture() + presenter->GetPitch() * 600);
        // Takes the tasks out while paint still exists; declared after app, it is destroyed before
        // it.
        tasks.RemoveAll();
    };
    app.Run(800, 600, CDirectDrawSurface::kCapsSystemMemory, 0);
    // Every frame presents: frame 0 the cleared back surface, frame k what k - 1 drew.
    EXPECT_EQ(presents, 60);
    // Sixty frames at 30 a second take 2000 ms on the test's clock, give or take 2.
    EXPECT_NEAR(static_cast<double>(ended - started), 60 * 1000.0 / 30, 2.0);
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(800 * 600 * platform::BytesPerPixel(platform::DisplayFormatCode())));
    EXPECT_TRUE(picture == drawn) << "the screen shows the back surface as frame 58 left it";
    // The checks below read four bytes per pixel, stored blue, green, red, so they fit this format
    // only.
    if (platform::DisplayFormatCode() != 8888)
        return;
    std::uint8_t r, g, b;
    PaintTask::ColourOf(58, &r, &g, &b);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &picture[static_cast<std::size_t>(y * 800 + x) * 4];
        return std::vector<int>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{r, g, b}));
    EXPECT_EQ(at(799, 599), (std::vector<int>{r, g, b}));
    EXPECT_EQ(at(100 + 58, 200), (std::vector<int>{255, 255, 255}));
    // Frame 58's square covers x 158 to 207 and y 200 to 239, so 208 is the first column to its
    // right. Column 157 belonged to the square of frame 57 and must be background again.
    EXPECT_EQ(at(100 + 58 + 50, 239), (std::vector<int>{r, g, b}));
    EXPECT_EQ(at(100 + 57, 239), (std::vector<int>{r, g, b})) << "the square of frame 57 is gone";
}

} // namespace
