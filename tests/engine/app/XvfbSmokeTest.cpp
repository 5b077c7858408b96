// Opens the real window on a virtual X display, presents a known picture
// with the menu bar, in a window and in full screen, and compares a
// screenshot of the display with it.
#include "AppTestUtil.h"
#include "TestApp.h"

#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Runs the application against a private X server, draws four coloured quadrants and checks single
// pixels in a grab of the root window. The fixture starts the server and exports the display
// variables before the test body creates the app, because SDL reads them when its video starts.
// The checks live in the app's body callback, which runs as its message loop. They go from window
// to full screen and back. Where a tool or the server is lacking, the test is skipped, not failed.
extern char** environ;

// SDL's X11 video opens a D-Bus connection that lives until the process
// ends; the leak checker is not to count it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

bool OnPath(const char* program)
{
    // "command -v" is built into the shell, so it needs no extra tool; its exit status is 0 when
    // the program is found.
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// An X server of our own for the test, on a free display number.
class VirtualDisplay {
public:
    bool Start()
    {
        // The pid spreads the first number tried over 90 to 129, so parallel runs tend not to
        // collide: pid 1234 gives 90 + 34 = 124.
        for (int n = 90 + getpid() % 40; n < 200; ++n) {
            if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
                continue;
            m_name = ":" + std::to_string(n);
            std::vector<std::string> args = {"Xvfb", m_name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
            std::vector<char*> argv;
            // The pointers lead into the strings of args, so args must stay unchanged until the
            // spawn is done.
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            const int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0)
                return false;
            // The socket's appearance is the sign that the server can be reached. 100 polls of 50
            // ms allow it about five seconds.
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int i = 0; i < 100; ++i) {
                struct stat st;
                if (stat(socket.c_str(), &st) == 0)
                    return true;
                int status = 0;
                // The server has exited, for instance because another took the number first. This
                // call has reaped it, so the pid is cleared to keep Stop from signalling an
                // unrelated process, and the next number is tried.
                if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_pid = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            Stop();
        }
        return false;
    }
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = 0;
    }
    ~VirtualDisplay() { Stop(); }
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = 0;
    std::string m_name;
};

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::vector<int> At(int x, int y) const
    {
        // Rows are packed without padding, three bytes a pixel: (200, 150) at width 1024 starts at
        // (150 * 1024 + 200) * 3 = 461400. The point must lie inside the picture.
        const std::uint8_t* p = &rgb[static_cast<std::size_t>(y * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

bool TakeScreenshot(const std::string& display, Screenshot* out)
{
    const std::string file = "/tmp/moriha2_smoke_" + std::to_string(getpid()) + ".ppm";
    const std::string cmd = "import -display " + display + " -window root -depth 8 ppm:" + file + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return false;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> out->width >> out->height >> maxval;
    // Exactly one whitespace byte parts the header from the pixels. Skipping more could swallow
    // pixel bytes that look like whitespace.
    in.get();
    out->rgb.resize(static_cast<std::size_t>(out->width) * out->height * 3);
    in.read(reinterpret_cast<char*>(out->rgb.data()), static_cast<std::streamsize>(out->rgb.size()));
    std::remove(file.c_str());
    return magic == "P6" && maxval == 255 && in.good();
}

// Quadrants: red, green, blue, white.
void DrawQuadrants(CDirectDrawSurface& back)
{
    back.FillRect(0, 0, 400, 300, 255, 0, 0);
    back.FillRect(400, 0, 400, 300, 0, 255, 0);
    back.FillRect(0, 300, 400, 300, 0, 0, 255);
    back.FillRect(400, 300, 400, 300, 255, 255, 255);
}

class XvfbSmoke : public testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("Xvfb") || !OnPath("import"))
            GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed; the real-window smoke test needs both";
        if (!m_display.Start())
            GTEST_SKIP() << "Xvfb did not start";
        setenv("DISPLAY", m_display.Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    // A fixture member outlives the test body's locals, so the server is still up while the app is
    // torn down.
    VirtualDisplay m_display;
};

TEST_F(XvfbSmoke, ShowsThePictureInAWindowAndInFullScreen)
{
    CEngineGlobals globals;
    apptest::TestApp app;
    app.body = [&](apptest::TestApp& a) {
        // A failed ASSERT leaves just this lambda; control then returns to the message loop's
        // caller.
        ASSERT_NE(a.Handle()->sdl, nullptr) << "SDL has no X11 window";
        HMENU bar = platform::CreateMenu();
        HMENU file = platform::CreatePopupMenu();
        platform::AppendMenuA(file, MF_STRING, 40047, "終了(&X)");
        platform::AppendMenuA(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(file), "ﾌｧｲﾙ(&F)");
        a.GetWindow().SetMenu(bar);
        CDraw& draw = a.GetDraw();
        CDirectDrawSurface& back = *draw.GetBackSurface();
        // Window changes reach the X server asynchronously, so messages are pumped for at least 20
        // * 10 ms before anything is measured.
        auto settle = [&] {
            for (int i = 0; i < 20; ++i) {
                a.PumpMessage();
                SDL_Delay(10);
            }
        };
        settle();
        DrawQuadrants(back);
        draw.Flip();
        settle();
        draw.Flip();

        int wx = 0, wy = 0;
        SDL_GetWindowPosition(a.Handle()->sdl, &wx, &wy);
        const int top = wy + platform::kMenuBarHeight;
        Screenshot shot;
        ASSERT_TRUE(TakeScreenshot(m_display.Name(), &shot));
        ASSERT_EQ(shot.width, 1024);
        EXPECT_EQ(shot.At(wx + 200, top + 150), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ(shot.At(wx + 600, top + 150), (std::vector<int>{0, 255, 0}));
        EXPECT_EQ(shot.At(wx + 200, top + 450), (std::vector<int>{0, 0, 255}));
        // The picture's last pixel: a picture shifted or cut by one would miss it.
        EXPECT_EQ(shot.At(wx + 799, top + 599), (std::vector<int>{255, 255, 255}));
        // The drawn menu bar above the picture.
        EXPECT_EQ(shot.At(wx + 500, wy + 5), (std::vector<int>{240, 240, 240}));

        draw.SetFullScreen(1);
        settle();
        // The quadrants are not drawn again after the switch; the later screenshots rely on the
        // back surface still holding them.
        back.AddDirtyRect(0, 0, 800, 600);
        draw.Flip();
        settle();
        back.AddDirtyRect(0, 0, 800, 600);
        draw.Flip();
        ASSERT_TRUE(TakeScreenshot(m_display.Name(), &shot));
        // 800 x 600 scaled to the whole 1024 x 768 screen.
        EXPECT_EQ(shot.At(10, 10), (std::vector<int>{255, 0, 0}));
        // Both axes scale by 1.28, so no bars are expected. Column 1013 maps back to about 791 of
        // 800, well inside the right-hand quadrants.
        EXPECT_EQ(shot.At(1013, 10), (std::vector<int>{0, 255, 0}));
        EXPECT_EQ(shot.At(10, 757), (std::vector<int>{0, 0, 255}));
        EXPECT_EQ(shot.At(1013, 757), (std::vector<int>{255, 255, 255}));

        draw.SetFullScreen(0);
        settle();
        EXPECT_FALSE(a.Handle()->fullScreen);
        back.AddDirtyRect(0, 0, 800, 600);
        draw.Flip();
        settle();
        back.AddDirtyRect(0, 0, 800, 600);
        draw.Flip();
        // The position is asked for again, since the window may have moved on leaving full screen.
        SDL_GetWindowPosition(a.Handle()->sdl, &wx, &wy);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(a.Handle()->sdl, &ww, &wh);
        EXPECT_EQ(ww, 800);
        EXPECT_EQ(wh, 600 + platform::kMenuBarHeight);
        ASSERT_TRUE(TakeScreenshot(m_display.Name(), &shot));
        EXPECT_EQ(shot.At(wx + 799, wy + platform::kMenuBarHeight + 599), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(shot.At(wx + 10, wy + platform::kMenuBarHeight + 10), (std::vector<int>{255, 0, 0}));
    };
    app.Run(800, 600, CDirectDrawSurface::kCapsSystemMemory, 0);
}

} // namespace
