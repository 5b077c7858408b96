// The engine's millisecond clock (timeGetTime / GetTickCount semantics:
// unsigned 32-bit, wrapping) and sleep, both through the replaceable
// platform clock.
#pragma once

#include <cstdint>

// timeGetTime when the clock runs at high resolution (the timer resolution
// object decides at start-up), else GetTickCount.
std::uint32_t NowMs();
// timeGetTime as the game's code reads it directly; the same clock.
std::uint32_t timeGetTime();
// The coarse tick count: the clock in whole ticks of 16 ms, as a system
// without a fine timer counts.
std::uint32_t GetTickCount();
void Sleep(std::uint32_t ms);

// The program-wide high-resolution flag (1 until the timer resolution
// object decides).
bool IsHighResolutionClock();
void SetHighResolutionClock(bool on);
