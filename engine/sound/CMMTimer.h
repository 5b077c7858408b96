// Gives its owner one one-shot multimedia-timer event at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/timer/Timer.h"

class CMMTimer {
public:
    // Takes the finest timer period for the object's life; events go to the
    // timer current at construction.
    CMMTimer();
    virtual ~CMMTimer();
    CMMTimer(const CMMTimer&) = delete;
    CMMTimer& operator=(const CMMTimer&) = delete;

    // Arms a one-shot event; stores and answers its id.
    UINT Start(UINT delayMs, platform::TimerProc callback, std::uintptr_t user);
    // Cancels the pending event; id 0 afterwards. A callback already running
    // is not waited for: callbacks compare their own id with GetId().
    void Kill();
    UINT GetId() const { return m_timerId.load(); }
    UINT GetResolution() const { return m_resolution; }

protected:
    // Cancels every event armed for user and waits for one that is running.
    // Never called holding a lock that a callback takes.
    void KillAndWait(std::uintptr_t user);

private:
    std::atomic<UINT> m_timerId{0};
    UINT m_resolution = 1;
    platform::Timer& m_timer;
};
