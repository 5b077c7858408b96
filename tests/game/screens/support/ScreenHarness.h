// What every screen test drives its screen with: a task host of its own on
// the fake clock, stepped 33 ms a frame through both phases, and an opener
// task that counts its callbacks and starts again, as the title and the
// interpreter do when a screen they opened ends. A menu screen's world
// adds the surfaces, the real cross-fade and recorded services.
#pragma once

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/runtime/task/CBaseTask.h"
#include "game/screens/layout/CMenuScreen.h"
#include "platform/time/Clock.h"
#include "tests/support/TestTaskHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace screentest {

constexpr std::uint32_t kFrameMs = 33;

using Host = testsupport::TestTaskHost;

class Opener : public CBaseTask {
public:
    Opener() { SetNames("Opener", "opener"); }
    void Resume()
    {
        ++resumed;
        Start(kDefaultPriority);
    }
    int resumed = 0;
};

// The clock and the host a test world starts with; the world's own
// members come after them, so the tasks they hold find the host.
struct FrameWorld {
    platform::ManualClock clock{1000};
    platform::ScopedClock scoped{clock};
    Host host;

    void Frame(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            host.tasks.BeginFrame();
            host.tasks.Run(0);
            host.tasks.Run(1);
            host.tasks.EndFrame();
            clock.Advance(kFrameMs);
        }
    }
};

// The back and the two work surfaces (800 x 600), the real cross-fade,
// the interpreter as an opener, whether a question is open, and what the
// screen asked of play.
struct MenuWorld : FrameWorld {
    CUpdateCross cross;
    CDirectDrawSurface back, work0, work1;
    Opener interpreter;
    int dialog = 0;
    std::vector<std::string> calls;

    MenuWorld()
    {
        for (CDirectDrawSurface* s : {&back, &work0, &work1})
            s->Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
    }
    // The services over them; play redraws black and every call to play
    // is recorded.
    MenuScreenServices RecordedServices()
    {
        MenuScreenServices services;
        services.back = &back;
        services.work[0] = &work0;
        services.work[1] = &work1;
        services.cross = &cross;
        services.interpreter = &interpreter;
        services.isYesNoOpen = [this] { return dialog; };
        services.redrawPlay = [this](CDirectDrawSurface* target, int withWindows) {
            calls.push_back("redraw play " + std::to_string(withWindows));
            target->Fill(0, 0, 0);
        };
        services.suspendOverlays = [this](int flag) { calls.push_back("overlays " + std::to_string(flag)); };
        return services;
    }
    // The screen opened by owner, which ends itself as openers do.
    int OpenBy(CMenuScreen& screen, Opener& owner)
    {
        owner.Start(CBaseTask::kDefaultPriority);
        const int answer = screen.Open(&owner, CBaseTask::Resume(&Opener::Resume));
        if (answer)
            owner.End();
        return answer;
    }
};

} // namespace screentest
