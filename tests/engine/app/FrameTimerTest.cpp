#include "engine/app/CFrameTimer.h"

#include "platform/time/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

struct LimiterCase {
    const char* name;
    int fps;
    std::uint32_t start;
    std::vector<std::uint32_t> work;    // ms spent before each Wait
    std::vector<std::uint32_t> sleeps;  // ms each Wait slept
};

void PrintTo(const LimiterCase& c, std::ostream* os) { *os << c.name; }

class FrameTimerTable : public testing::TestWithParam<LimiterCase> {};

TEST_P(FrameTimerTable, SleepsOutTheFrame)
{
    const LimiterCase& c = GetParam();
    platform::ManualClock clock(c.start);
    platform::ScopedClock scope(clock);
    CFrameTimer timer;
    timer.SetFps(c.fps);
    std::vector<std::uint32_t> slept;
    for (std::size_t i = 0; i < c.sleeps.size(); ++i) {
        clock.Advance(i < c.work.size() ? c.work[i] : 0);
        const std::uint32_t before = clock.SleptMs();
        timer.Wait();
        slept.push_back(clock.SleptMs() - before);
    }
    EXPECT_EQ(slept, c.sleeps);
}

INSTANTIATE_TEST_SUITE_P(
    FrameTimer, FrameTimerTable,
    testing::Values(
        LimiterCase{"Fps30", 30, 0, {}, {33, 33, 33, 34, 33, 33, 34, 33, 33, 34}},
        LimiterCase{"Fps60", 60, 0, {}, {16, 17, 16, 17, 17, 16, 17, 17, 16}},
        // Work eats into the frame; only the rest is slept.
        LimiterCase{"Fps30WithWork", 30, 0, {10, 20, 33}, {23, 13, 0, 34}},
        // 40 ms in a 33 ms frame: the next frame starts at once and keeps the phase.
        LimiterCase{"LateFrameKeepsPhase", 30, 0, {40, 0}, {0, 26}},
        // 249 ms over: catch-up frames run without sleeping.
        LimiterCase{"Over249CatchesUp", 30, 0, {282}, {0, 0, 0, 0, 0, 0, 0, 0, 17, 34}},
        // 250 ms over: the schedule restarts, no burst.
        LimiterCase{"Over250Restarts", 30, 0, {283}, {0, 33, 33, 34}},
        LimiterCase{"FpsZeroNeverSleeps", 0, 0, {}, {0, 0, 0}},
        LimiterCase{"NegativeFpsNeverSleeps", -1, 0, {}, {0, 0}},
        // Across the 32-bit wrap of the clock the sequence is unchanged.
        LimiterCase{"ClockWrap", 30, 0xFFFFFF00u, {}, {33, 33, 33, 34, 33, 33, 34, 33, 33, 34}},
        LimiterCase{"ClockWrapLate", 30, 0xFFFFFFF0u, {40, 0}, {0, 26}}),
    [](const testing::TestParamInfo<LimiterCase>& info) { return info.param.name; });

TEST(FrameTimer, PeriodIsSixteenDotSixteen)
{
    platform::ManualClock clock;
    platform::ScopedClock scope(clock);
    CFrameTimer timer;
    EXPECT_EQ(timer.GetFps(), 60);
    EXPECT_EQ(timer.GetPeriod(), 1092266u);
    timer.SetFps(30);
    EXPECT_EQ(timer.GetPeriod(), 2184533u);
    timer.SetFps(5000);
    EXPECT_EQ(timer.GetFps(), CFrameTimer::kMaxFps);
}

TEST(FrameTimer, SetFpsRestartsTheScheduleFromNow)
{
    platform::ManualClock clock(1000);
    platform::ScopedClock scope(clock);
    CFrameTimer timer;
    timer.SetFps(30);
    clock.Advance(500);
    timer.SetFps(30);
    EXPECT_EQ(timer.GetScheduledStart(), 1500u);
    timer.Wait();
    EXPECT_EQ(clock.NowMs(), 1533u);
}

} // namespace
