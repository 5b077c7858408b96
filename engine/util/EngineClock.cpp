#include "engine/util/EngineClock.h"

#include "platform/time/Clock.h"

std::uint32_t NowMs() { return platform::CurrentClock().NowMs(); }

std::uint32_t timeGetTime() { return platform::CurrentClock().NowMs(); }

void Sleep(std::uint32_t ms) { platform::CurrentClock().Sleep(ms); }
