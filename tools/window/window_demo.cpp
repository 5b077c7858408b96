// moriha2-window-demo: opens the game's 800x600 window with its menu bar,
// draws a moving picture at 30 frames per second and switches to full
// screen and back, through the engine's application base.
//
//   moriha2-window-demo                 runs until the window is closed;
//                                        the menu (or F5) toggles full screen
//   moriha2-window-demo --frames N      runs N frames, going full screen at
//                                        the first third and back at the
//                                        second, then prints the frame rate
#include "engine/app/CEngineGlobals.h"
#include "engine/app/CMAVApp.h"
#include "engine/util/EngineClock.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "platform/window/Menu.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The menu items carry these ids, and WM_COMMAND brings them back in the low word of wParam.
constexpr UINT kCommandFullScreen = 40100;
constexpr UINT kCommandQuit = 40047;

// Draws one picture for each run of its phase 1. The frame counter drives the movement and is also
// the number of frames reported at the end.
class DemoTask : public CTask {
public:
    DemoTask()
    {
        SetName("DemoTask");
        SetPhase(1, &DemoTask::Draw);
    }
    void Draw()
    {
        CDirectDrawSurface* back = GetMAVApp()->GetDraw().GetBackSurface();
        const int t = m_frame++;
        for (int band = 0; band < 12; ++band) {
            // The mask wraps the shade within a byte: band 11 at frame 10 gives 231 + 30 = 261,
            // which becomes 5. The twelve bands of 50 rows fill the 600 rows of the window.
            const int v = (band * 21 + t * 3) & 0xFF;
            back->FillRect(0, band * 50, 800, 50, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                           static_cast<std::uint8_t>(band * 20));
        }
        // Moves 7 pixels a frame. The left edge stays within 0 to 759, so the 40-pixel square fits
        // the 800-pixel width.
        back->FillRect((t * 7) % 760, 280, 40, 40, 255, 255, 255);
    }
    int GetFrame() const { return m_frame; }

private:
    int m_frame = 0;
};

class DemoApp : public CMAVApp {
public:
    explicit DemoApp(int frames) : m_frames(frames) {}

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Only notes the request. MessageLoop makes the switch between two frames, so the display
        // mode does not change while a message is being handled.
        if (msg == WM_COMMAND && LOWORD(wParam) == kCommandFullScreen)
            m_toggle = true;
        if (msg == WM_COMMAND && LOWORD(wParam) == kCommandQuit)
            platform::DestroyWindow(hwnd);
        if (msg == WM_KEYUP && wParam == VK_F5)
            m_toggle = true;
        // The base class also gets the messages acted on above.
        return CMAVApp::OnMessage(hwnd, msg, wParam, lParam);
    }

    void MessageLoop() override
    {
        HMENU bar = platform::CreateMenu();
        HMENU file = platform::CreatePopupMenu();
        platform::AppendMenuA(file, MF_STRING, kCommandFullScreen, "全画面(&F)");
        platform::AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        platform::AppendMenuA(file, MF_STRING, kCommandQuit, "終了(&X)");
        platform::AppendMenuA(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(file), "ﾌｧｲﾙ(&F)");
        GetWindow().SetMenu(bar);
        platform::SetCursor(platform::LoadCursorA(nullptr, platform::IDC_ARROW));

        CTaskManager& tasks = GetTaskManager();
        tasks.AddTask(&GetDraw(), CDraw::kTaskPriority);
        // The manager is given the address of a member, so the task must be taken out again before
        // this object goes; RemoveAll below does that.
        tasks.AddTask(&m_task, 0x80000000u);
        const std::uint32_t start = NowMs();
        // A count of 0 has no limit: the loop then ends only when PumpMessage returns false.
        for (int frame = 0; m_frames == 0 || frame < m_frames; ++frame) {
            if (!PumpMessage())
                break;
            // With 90 frames the switches come at frames 30 and 60.
            if (m_frames > 0 && (frame == m_frames / 3 || frame == 2 * m_frames / 3))
                m_toggle = true;
            if (m_toggle) {
                // Cleared before the switch, so several requests since the last frame make a
                // single switch.
                m_toggle = false;
                GetDraw().SetFullScreen(GetDraw().IsFullScreen() ? 0 : 1);
            }
            tasks.BeginFrame();
            // Phase 0 runs before phase 1, where DemoTask draws; both must lie between BeginFrame
            // and EndFrame.
            tasks.Run(0);
            tasks.Run(1);
            tasks.EndFrame();
        }
        // Taken before leaving full screen, so that last switch does not count in the frame rate.
        const std::uint32_t elapsed = NowMs() - start;
        // The run can end in full screen, when the window is closed there or with --frames 1,
        // where both switch points fall on frame 0 and make one switch.
        if (GetDraw().IsFullScreen())
            GetDraw().SetFullScreen(0);
        tasks.RemoveAll();
        // Guards the division below against a run too short to measure.
        if (elapsed > 0)
            std::printf("%d frames in %u ms: %.1f frames per second\n", m_task.GetFrame(), elapsed,
                        m_task.GetFrame() * 1000.0 / elapsed);
    }

private:
    int m_frames;
    bool m_toggle = false;
    DemoTask m_task;
};

} // namespace

int main(int argc, char** argv)
{
    int frames = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, which means running until the window is
            // closed.
            frames = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: moriha2-window-demo [--frames N]\n");
            return 2;
        }
    }
    // Declared before app, so it is destroyed after it.
    CEngineGlobals globals;
    // These strings are stored under ids 1 and 2, the last two arguments of SetAppInfo below, and
    // must be there before the application runs.
    platform::SetStringResource(1, "moriha2 ウィンドウの試験");
    platform::SetStringResource(2, "MORIHA2_WINDOW_DEMO");
    CMAVApp::SetAppInfo(nullptr, nullptr, "", SW_SHOW, 103, 1, 2);
    DemoApp app(frames);
    return app.Run(800, 600, CDirectDrawSurface::kCapsSystemMemory, 0);
}
