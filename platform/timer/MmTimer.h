// The multimedia-timer calls the engine makes, over the current Timer.
#pragma once

#include "platform/timer/Timer.h"

namespace platform {

inline constexpr UINT TIME_ONESHOT = 0;
inline constexpr UINT TIMERR_NOERROR = 0;
inline constexpr UINT TIMERR_NOCANDO = 97;

struct TIMECAPS {
    UINT wPeriodMin = 0;
    UINT wPeriodMax = 0;
};

// Our timer thread waits with a steady clock: 1 ms is its finest period.
UINT timeGetDevCaps(TIMECAPS* caps, UINT size);
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
// One-shot events only (TIME_ONESHOT); the resolution is not needed.
UINT timeSetEvent(UINT delay, UINT resolution, TimerProc proc, std::uintptr_t user, UINT flags);
UINT timeKillEvent(UINT id);

} // namespace platform
