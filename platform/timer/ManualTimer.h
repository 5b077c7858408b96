// A timer for tests: time moves only through Advance, and due callbacks run
// on the thread that calls Advance, in the order they fall due (by id when
// they fall due together). Killing from another thread waits for a running
// callback as the timer thread does.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/timer/Timer.h"

namespace platform {

class ManualTimer final : public Timer {
public:
    UINT SetEvent(UINT delayMs, TimerProc proc, std::uintptr_t user) override;
    bool KillEvent(UINT id, bool wait = true) override;
    void KillUser(std::uintptr_t user) override;
    std::size_t GetPendingCount() override;

    // Moves time on by ms, running every callback that falls due on the way
    // (also ones armed by those callbacks). Answers how many ran.
    int Advance(std::uint32_t ms);
    std::uint64_t GetNowMs();
    // When the earliest pending event falls due, or false when none is.
    bool GetNextDue(std::uint64_t* due);

private:
    struct Event {
        std::uint64_t due;
        TimerProc proc;
        std::uintptr_t user;
    };

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::map<UINT, Event> m_events;
    std::uint64_t m_now = 0;
    UINT m_nextId = 1;
    UINT m_runningId = 0;
    std::uintptr_t m_runningUser = 0;
    std::thread::id m_runningThread;
};

} // namespace platform
