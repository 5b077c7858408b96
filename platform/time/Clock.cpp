/*
 * Implements the real clock on the system's monotonic time, the manual clock's sleep, and the
 * atomic pointer that selects the current clock. A null pointer stands for the system clock.
 */
#include "platform/time/Clock.h"

#include <time.h>

namespace platform {

std::uint32_t SystemClock::NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits and truncated afterwards, so the result wraps cleanly at 2^32.
    const std::uint64_t ms = std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

void SystemClock::Sleep(std::uint32_t ms)
{
    timespec req{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
    timespec rem{};
    // A signal can cut nanosleep short; the loop then sleeps only the remainder.
    while (nanosleep(&req, &rem) != 0)
        req = rem;
}

void ManualClock::Sleep(std::uint32_t ms)
{
    m_now.fetch_add(ms);
    m_slept.fetch_add(ms);
    m_sleepCalls.fetch_add(1);
}

namespace {

SystemClock g_systemClock;
std::atomic<Clock*> g_current{nullptr};

} // namespace

Clock& CurrentClock()
{
    Clock* c = g_current.load(std::memory_order_acquire);
    return c ? *c : g_systemClock;
}

Clock* SetCurrentClock(Clock* clock)
{
    Clock* old = g_current.exchange(clock, std::memory_order_acq_rel);
    return old;
}

} // namespace platform
