/*
 * Reads all time from the current platform clock, with one atomic flag choosing between fine and
 * coarse counting for NowMs.
 */
#include "engine/util/EngineClock.h"

#include "platform/time/Clock.h"

#include <atomic>

namespace {
std::atomic<bool> g_highResolution{true};
constexpr std::uint32_t kTickMs = 16;
} // namespace

std::uint32_t NowMs() { return g_highResolution.load(std::memory_order_relaxed) ? timeGetTime() : GetTickCount(); }

std::uint32_t timeGetTime() { return platform::CurrentClock().NowMs(); }

// Integer division drops the part tick: 1000 ms gives 62 * 16 = 992.
std::uint32_t GetTickCount() { return platform::CurrentClock().NowMs() / kTickMs * kTickMs; }

void Sleep(std::uint32_t ms) { platform::CurrentClock().Sleep(ms); }

bool IsHighResolutionClock() { return g_highResolution.load(std::memory_order_relaxed); }

void SetHighResolutionClock(bool on) { g_highResolution.store(on, std::memory_order_relaxed); }
