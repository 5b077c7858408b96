// The timer thread: one thread that runs due callbacks one after another, as
// the system's multimedia timer does.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/timer/Timer.h"

namespace platform {

class ThreadTimer final : public Timer {
public:
    ThreadTimer();
    // Cancels what is pending and joins the thread.
    ~ThreadTimer() override;

    UINT SetEvent(UINT delayMs, TimerProc proc, std::uintptr_t user) override;
    bool KillEvent(UINT id, bool wait = true) override;
    void KillUser(std::uintptr_t user) override;
    std::size_t GetPendingCount() override;

private:
    struct Event {
        std::chrono::steady_clock::time_point due;
        TimerProc proc;
        std::uintptr_t user;
    };

    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;  // the thread: something changed
    std::condition_variable m_done;  // killers: a callback returned
    std::map<UINT, Event> m_events;
    UINT m_nextId = 1;
    UINT m_runningId = 0;
    std::uintptr_t m_runningUser = 0;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace platform
