// The frame runner: the real game application object, driven frame by
// frame without a screen, a sound device or real time.
//
// It runs on the fake clock (every Sleep moves it), SDL's dummy video and
// audio drivers and memory presenters, with message boxes captured, the
// lock files in a folder of its own and an installation of the built
// sample game in a fresh temporary folder, named by its own registry file
// (MORIHA2_REGISTRY). Messages the test queues are delivered one per
// frame, as the game's own loop takes them.
//
// Use (link moriha2_frame_runner; one runner per test):
//
//     framerunner::FrameRunner runner;
//     runner.App().SetPlayServices(&fakePlay);    // optional, before Run
//     runner.Run([](framerunner::FrameRunner& r) {
//         r.Frames(3);                            // the game is up: step it
//         r.Click(400, 300);                      // down and up, a frame each
//         tools::Picture picture = r.BackPicture();
//     });                                         // ends the run (its tail)
//     EXPECT_TRUE(runner.Boxes().empty());
//
// Run goes through the program entry's own steps (the single-instance and
// registry checks, the window, drawing, sound, the game's start-up); body
// runs once the game is up, and when it returns the run ends as the frame
// loop's end does, unless the game left its loop before.
#pragma once

#include "game/runtime/app/CAdvApp.h"
#include "platform/registry/RegistryFile.h"
#include "platform/time/Clock.h"
#include "tools/picture/BmpWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace framerunner {

class FrameRunner {
public:
    using Body = std::function<void(FrameRunner&)>;
    using Box = std::pair<std::string, std::string>; // caption, text (CP932)

    FrameRunner();
    ~FrameRunner();
    FrameRunner(const FrameRunner&) = delete;
    FrameRunner& operator=(const FrameRunner&) = delete;

    // The game's application object (exists from the start).
    CAdvApp& App();
    // The installation folder (host path, no trailing '/'): its files can
    // be changed before Run.
    const std::string& Folder() const { return m_folder; }
    // The registry key Run writes to the registry file; change its values
    // before Run, or call RemoveRegistryFile for a game never installed.
    platform::RegistryFile& Registry() { return m_registry; }
    void RemoveRegistryFile() { m_writeRegistry = false; }
    std::string RegistryFilePath() const { return m_folder + "/MORIHA2.reg"; }

    // Runs the program; answers false when it stopped before it was up (a
    // box says why: a check before the window, or no DirectDraw) and body
    // never ran.
    bool Run(Body body);

    // One message (when one is queued) and one frame of the game's loop;
    // false once the game has left its loop (the run has then ended).
    bool Frame();
    // Up to n frames; answers how many ran.
    int Frames(int n);
    bool Running() const { return m_running; }

    // Queues a message to the main window (delivered one per frame).
    void Post(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Frames until no message waits (at most maxFrames); answers how many
    // ran. A key-down brings a WM_CHAR behind it, which takes a frame too.
    int Settle(int maxFrames = 100);
    // A left click at (x, y) of the picture: button down and up, each
    // followed by frames until it (and what it brought) was delivered.
    void Click(int x, int y);
    // A key press and release, the same way.
    void Key(WPARAM virtualKey);
    // A window-menu command, the same way.
    void Command(UINT id);

    // The back surface as a picture (top row first).
    tools::Picture BackPicture();

    const std::vector<Box>& Boxes() const { return m_boxes; }
    platform::ManualClock& Clock() { return m_clock; }

private:
    class RunnerApp;
    friend class RunnerApp;

    void RunBody();

    std::string m_folder;
    platform::ManualClock m_clock{1000};
    std::unique_ptr<platform::ScopedClock> m_clockScope;
    std::vector<Box> m_boxes;
    std::vector<std::pair<std::string, std::string>> m_savedEnv;
    platform::RegistryFile m_registry;
    bool m_writeRegistry = true;
    struct Engine;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<RunnerApp> m_app;
    Body m_body;
    bool m_running = false;
    bool m_bodyRan = false;
};

} // namespace framerunner
