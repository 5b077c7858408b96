/*
 * Offers multimedia-timer style functions on top of the current Timer. Events go to the installed
 * timer, or to a shared ThreadTimer when none is installed.
 */
#include "platform/timer/MmTimer.h"

#include <atomic>

#include "platform/timer/ThreadTimer.h"

namespace platform {

namespace {

std::atomic<Timer*> g_current{nullptr};

Timer& SystemTimer()
{
    // Started at first use, joined at exit.
    static ThreadTimer timer;
    return timer;
}

} // namespace

Timer& CurrentTimer()
{
    Timer* t = g_current.load(std::memory_order_acquire);
    return t ? *t : SystemTimer();
}

Timer* SetCurrentTimer(Timer* timer) { return g_current.exchange(timer, std::memory_order_acq_rel); }

UINT timeGetDevCaps(TIMECAPS* caps, UINT size)
{
    if (!caps || size < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

// Only the range is checked; no period is stored, so begin and end calls have no effect on timing.
UINT timeBeginPeriod(UINT period) { return period >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO; }
UINT timeEndPeriod(UINT period) { return period >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO; }

UINT timeSetEvent(UINT delay, UINT, TimerProc proc, std::uintptr_t user, UINT flags)
{
    // Periodic events are refused with 0, the same value ManualTimer returns for a null callback.
    if (flags != TIME_ONESHOT)
        return 0;
    return CurrentTimer().SetEvent(delay, proc, user);
}

UINT timeKillEvent(UINT id) { return CurrentTimer().KillEvent(id) ? TIMERR_NOERROR : TIMERR_NOCANDO; }

} // namespace platform
