// The engine's millisecond clock (timeGetTime / GetTickCount semantics:
// unsigned 32-bit, wrapping) and sleep, both through the replaceable
// platform clock.
#pragma once

#include <cstdint>

std::uint32_t NowMs();
// timeGetTime as the game's code reads it directly; the same clock.
std::uint32_t timeGetTime();
void Sleep(std::uint32_t ms);
