// Start-up time of the game to its first title frame: the real application
// in the frame runner (the installation laid out beforehand, outside the
// measured time), from the program entry's first step to the end of the
// first frame in which the title runs, with the logo movie starting.
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "tests/support/FrameRunner.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double Seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_StartupToFirstTitleFrame(benchmark::State& state)
{
    for (auto _ : state) {
        framerunner::FrameRunner runner;
        platform::FakeGlyphSource glyphs;
        CGamePlay play(runner.App());
        play.SetGlyphSource(&glyphs);
        play.SetFirstScreen(CGamePlay::FirstScreen::kTitle);
        runner.App().SetPlayServices(&play);
        double seconds = 0;
        const double start = Seconds();
        runner.Run([&](framerunner::FrameRunner& r) {
            r.Frame();
            seconds = Seconds() - start;
            if (!play.GetTitle().IsLinked())
                state.SkipWithError("the title is not running");
        });
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartupToFirstTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
