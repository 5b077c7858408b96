// One-shot timer events in the manner of the multimedia timer: a callback
// runs once, after a delay, on the timer's own thread, and is given its
// event id and the user value it was armed with.
//
// Callbacks run outside the timer's lock, so they may arm and kill events.
// Killing an event whose callback is running on another thread waits for
// that callback to return; killed from inside a callback it never waits.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

namespace platform {

using TimerProc = void (*)(UINT id, std::uintptr_t user);

class Timer {
public:
    virtual ~Timer() = default;

    // Arms a one-shot event; its id (never 0), or 0 when it cannot be armed.
    virtual UINT SetEvent(UINT delayMs, TimerProc proc, std::uintptr_t user) = 0;
    // Cancels a pending event; with wait, also waits for its running
    // callback (not when called from a callback). False when the id is
    // neither pending nor running.
    virtual bool KillEvent(UINT id, bool wait = true) = 0;
    // Cancels every pending event armed with user and waits for a running
    // callback armed with it (not when called from a callback).
    virtual void KillUser(std::uintptr_t user) = 0;
    // Events armed and not yet run or killed.
    virtual std::size_t GetPendingCount() = 0;
};

// The timer in use: the process-wide timer thread unless one was installed.
Timer& CurrentTimer();
// Installs a timer (nullptr restores the timer thread); answers the old one.
Timer* SetCurrentTimer(Timer* timer);

class ScopedTimer {
public:
    explicit ScopedTimer(Timer& timer) : m_old(SetCurrentTimer(&timer)) {}
    ~ScopedTimer() { SetCurrentTimer(m_old); }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
    Timer* m_old;
};

} // namespace platform
