// One frame of each weather at its full default count on the 800 × 600
// back surface: 1,999 rain lines, 1,000 snow flakes, 300 leaves. The game
// draws one such frame every 1/60 s beside everything else; the budget of
// each is 2 ms.
#include "game/presentation/weather/CEasyLeaf.h"
#include "game/presentation/weather/CEasyRain.h"
#include "game/presentation/weather/CEasySnow.h"

#include "engine/util/StdRandom.h"
#include "platform/display/PixelFormat.h"

#include <benchmark/benchmark.h>

namespace {

bool MakeBack(CDirectDrawSurface& back, int code)
{
    if (back.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, code) != 0)
        return false;
    back.Fill(40, 60, 90);
    return true;
}

// A sprite picture like the game's: a soft round mark, or a strip of them
// over the colour key.
void MakeSprite(CDirectDrawSurface& s, int w, int h, int code, int frames, bool keyed)
{
    s.Create(w, h, CDirectDrawSurface::kCapsSystemMemory, code);
    s.Fill(keyed ? 0 : 0, keyed ? 255 : 0, 0);
    const int fw = w / frames;
    for (int f = 0; f < frames; ++f)
        s.FillRect(f * fw + fw / 4, h / 4, fw / 2, h / 2, 180, 120 + 10 * f, 60);
}

int Format(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_RainFrame(benchmark::State& state)
{
    CDirectDrawSurface back;
    if (!MakeBack(back, Format(state))) {
        state.SkipWithError("no surface");
        return;
    }
    CEasyRain rain;
    rain.SetParam(1999, 10, 10, 5, 30);
    StdSrand(1);
    rain.Init(&back, 1);
    rain.SetRunning(1);
    for (auto _ : state)
        rain.Process();
    state.SetItemsProcessed(state.iterations() * 1999);
}
BENCHMARK(BM_RainFrame)->Arg(platform::kPixelFormat8888)->Arg(platform::kPixelFormat565)->Unit(benchmark::kMicrosecond);

void BM_SnowFrame(benchmark::State& state)
{
    CDirectDrawSurface back;
    if (!MakeBack(back, Format(state))) {
        state.SkipWithError("no surface");
        return;
    }
    CEasySnow snow;
    for (int n = 0; n < 3; ++n)
        MakeSprite(*snow.GetPicture(n), 16 + 8 * n, 16 + 8 * n, Format(state), 1, false);
    snow.SetParam(1000, 0, 1.0, 5, 50, 20, 0.0);
    StdSrand(1);
    snow.Init(&back, 1);
    snow.SetRunning(1);
    for (auto _ : state)
        snow.Process();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SnowFrame)->Arg(platform::kPixelFormat8888)->Arg(platform::kPixelFormat565)->Unit(benchmark::kMicrosecond);

void BM_LeafFrame(benchmark::State& state)
{
    CDirectDrawSurface back;
    if (!MakeBack(back, Format(state))) {
        state.SkipWithError("no surface");
        return;
    }
    // Leaves that spawn at depth 90 or more stay where they are and are not
    // drawn, so over thousands of frames the effect thins out to nothing;
    // the field is filled afresh every 100 frames to time frames that draw.
    CEasyLeaf leaf;
    MakeSprite(*leaf.GetPicture(0), 480, 64, Format(state), 6, true);
    MakeSprite(*leaf.GetPicture(1), 640, 80, Format(state), 8, true);
    MakeSprite(*leaf.GetPicture(2), 896, 48, Format(state), 8, true);
    leaf.SetParam(300, 10, 5.0, 10, 50, 80, 0.0, 0.2);
    StdSrand(1);
    const auto fill = [&] {
        leaf.Init(&back, 1);
        leaf.SetImageInfo(0, 80, 64, 6, 4);
        leaf.SetImageInfo(1, 80, 80, 8, 5);
        leaf.SetImageInfo(2, 112, 48, 8, 6);
        leaf.SetRunning(1);
    };
    fill();
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 100 == 0) {
            state.PauseTiming();
            fill();
            state.ResumeTiming();
        }
        leaf.Process();
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_LeafFrame)->Arg(platform::kPixelFormat8888)->Arg(platform::kPixelFormat565)->Unit(benchmark::kMicrosecond);

} // namespace
