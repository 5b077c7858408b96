/*
 * Checks that a ScopedClock swaps the clock CurrentClock returns only for its own lifetime, and
 * that SystemClock advances across a Sleep.
 */
#include "platform/time/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, ManualClockIsInstalledForAScope)
{
    // Starts 16 ms below the 32-bit wrap: 0xFFFFFFF0 + 0x20 leaves 0x10.
    platform::ManualClock fake(0xFFFFFFF0u);
    {
        platform::ScopedClock scope(fake);
        EXPECT_EQ(platform::CurrentClock().NowMs(), 0xFFFFFFF0u);
        platform::CurrentClock().Sleep(0x20);
        // Wraps like the Windows tick counters.
        EXPECT_EQ(platform::CurrentClock().NowMs(), 0x10u);
        EXPECT_EQ(fake.SleptMs(), 0x20u);
        EXPECT_EQ(fake.SleepCalls(), 1u);
    }
    EXPECT_NE(&platform::CurrentClock(), static_cast<platform::Clock*>(&fake));
}

TEST(Clock, SystemClockMovesForward)
{
    platform::SystemClock clock;
    const std::uint32_t a = clock.NowMs();
    clock.Sleep(5);
    const std::uint32_t b = clock.NowMs();
    // Unsigned subtraction gives the right interval even if the counter wraps.
    EXPECT_GE(static_cast<std::uint32_t>(b - a), 5u);
}

} // namespace
