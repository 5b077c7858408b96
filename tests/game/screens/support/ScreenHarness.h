// What every screen test drives its screen with: a task host of its own on
// the fake clock, stepped 33 ms a frame through both phases, and an opener
// task that counts its callbacks and starts again, as the title and the
// interpreter do when a screen they opened ends.
#pragma once

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "game/runtime/task/CBaseTask.h"
#include "platform/time/Clock.h"

#include <cstdint>

namespace screentest {

constexpr std::uint32_t kFrameMs = 33;

class Host : public CTaskHost {
public:
    Host() { SetTaskHost(this); }
    CTaskManager& GetTaskManager() override { return tasks; }
    CReceiverList& GetReceiverList() override { return receivers; }
    CTaskManager tasks;
    CReceiverList receivers;
};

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

} // namespace screentest
