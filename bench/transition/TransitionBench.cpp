// One 800 x 600 8888 frame of each transition at a middle level: the task
// is started on a fake clock held still, so every iteration is the same
// frame (mask building and blend included). Beside them, pixman doing the
// nearest equivalent in the same run: OVER through a solid alpha for the
// cross-fades, OVER through an a8 mask for the masked transitions.
//
//   build/bench/bench_transition --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_format=json > run.json
//   bench/transition/ratios.py run.json
#include "bench/pixels/Anchors.h"
#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/fx/CFxTables.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/transition/CTransitionSet.h"
#include "platform/time/Clock.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kW = 800;
constexpr int kH = 600;
constexpr std::uint32_t kStart = 100000;

class BenchHost : public CTaskHost {
public:
    BenchHost() { SetTaskHost(this); }
    ~BenchHost() override { SetTaskHost(nullptr); }
    CTaskManager& GetTaskManager() override { return tasks; }
    CReceiverList& GetReceiverList() override { return receivers; }
    CTaskManager tasks;
    CReceiverList receivers;
};

std::unique_ptr<CDirectDrawSurface> Picture(std::uint32_t seed, int w = kW, int h = kH)
{
    auto s = std::make_unique<CDirectDrawSurface>();
    s->Create(w, h, CDirectDrawSurface::kCapsSystemMemory, platform::kPixelFormat8888);
    std::mt19937 rng(seed);
    std::uint8_t* bits = s->Lock();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 4; ++x)
            bits[y * s->GetPitch() + x] = static_cast<std::uint8_t>(rng());
    s->Unlock();
    return s;
}

// A soft picture like the rule pictures: smooth values with some noise.
void FillRule(CAlphaPlane& plane, int w, int h)
{
    plane.Create(w, h);
    std::mt19937 rng(9);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane.GetLine(y)[x] = static_cast<std::uint8_t>(((x * 255 / w + y * 255 / h) / 2 + rng() % 16) & 255);
}

struct Scene {
    Scene() : scope(clock)
    {
        oldPic = Picture(1);
        newPic = Picture(2);
        dst = Picture(3);
        work = Picture(4);
        // Sixteen 50 x 50 frames whose alpha shrinks from opaque to clear.
        strip = Picture(5, 16 * 50, 50);
        CAlphaPlane& plane = strip->GetAlphaPlane();
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 16 * 50; ++x) {
                const int f = x / 50, dx = x % 50 - 25, dy = y - 25;
                plane.GetLine(y)[x] = dx * dx + dy * dy < (16 - f) * (16 - f) * 10 ? 255 : 0;
            }
        FillRule(rule, kW, kH);
        tables.Build(kW, kH, "/nonexistent/cr.dat");
        set.circle.SetTables(&tables);
    }
    void Frame()
    {
        host.tasks.BeginFrame();
        host.tasks.Run(1);
        host.tasks.EndFrame();
    }
    // Starts the transition, moves the clock to elapsed and times its frame.
    // The task is ended afterwards, so that each run times its task alone.
    void Run(benchmark::State& state, CBaseTask& task, const std::function<void()>& start, std::uint32_t elapsed)
    {
        clock.Set(kStart);
        start();
        clock.Set(kStart + elapsed);
        for (auto _ : state) {
            Frame();
            benchmark::ClobberMemory();
        }
        task.End();
        Frame();
        state.SetItemsProcessed(state.iterations() * kW * kH);
    }

    platform::ManualClock clock{kStart};
    platform::ScopedClock scope;
    BenchHost host;
    std::unique_ptr<CDirectDrawSurface> oldPic, newPic, dst, work, strip;
    CAlphaPlane rule;
    CFxTables tables;
    CTransitionSet set;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_Cross(benchmark::State& state)
{
    Scene& s = TheScene();
    // 1000 ms: step 3, level 128 after 384 ms.
    s.Run(state, s.set.cross, [&] { s.set.cross.Start(1000, s.dst.get(), s.oldPic.get(), s.newPic.get(), nullptr, nullptr, {}); },
          384);
}
BENCHMARK(BM_Cross);

void BM_Noise(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Run(state, s.set.noise,
          [&] {
              s.set.noise.Start(1000, s.dst.get(), s.oldPic.get(), s.newPic.get(), s.work.get(), nullptr, nullptr,
                                {});
          },
          128);
}
BENCHMARK(BM_Noise);

void BM_ImageCross(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Run(state, s.set.imageCross,
          [&] { s.set.imageCross.Start(1000, &s.rule, s.dst.get(), s.oldPic.get(), s.newPic.get(), nullptr, {}); },
          256);
}
BENCHMARK(BM_ImageCross);

void BM_ImageCrossDirection(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Run(state, s.set.imageCrossDirection,
          [&] {
              s.set.imageCrossDirection.Start(300, &s.rule, s.dst.get(), s.oldPic.get(), s.newPic.get(),
                                              static_cast<int>(state.range(0)), nullptr, {});
          },
          state.range(0) % 2 ? 112 : 150);
}
BENCHMARK(BM_ImageCrossDirection)->Arg(0)->Arg(1);

void BM_ImageBlind(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Run(state, s.set.imageBlind,
          [&] {
              s.set.imageBlind.Start(255, &s.rule, s.dst.get(), s.oldPic.get(), s.newPic.get(),
                                     static_cast<int>(state.range(0)), nullptr, {});
          },
          128);
}
BENCHMARK(BM_ImageBlind)->Arg(0)->Arg(1);

void BM_Blind(benchmark::State& state)
{
    Scene& s = TheScene();
    // 1000 ms over 66 levels: step 15, level 33 after 495 ms.
    s.Run(state, s.set.blind,
          [&] {
              s.set.blind.Start(1000, 0, static_cast<int>(state.range(0)), s.dst.get(), s.oldPic.get(),
                                s.newPic.get(), s.work.get(), nullptr, {});
          },
          495);
}
BENCHMARK(BM_Blind)->Arg(0)->Arg(1);

void BM_Circle(benchmark::State& state)
{
    Scene& s = TheScene();
    const int mode = static_cast<int>(state.range(0));
    s.Run(state, s.set.circle,
          [&] { s.set.circle.Start(1024, mode, s.dst.get(), s.oldPic.get(), s.newPic.get(), nullptr, {}); },
          mode ? 1024 : 512);
}
BENCHMARK(BM_Circle)->Arg(0)->Arg(1);

void BM_Pattern(benchmark::State& state)
{
    Scene& s = TheScene();
    // 16 frames over 1600 ms: frame 8 after 800 ms.
    s.Run(state, s.set.pattern,
          [&] { s.set.pattern.Start(1600, 16, 50, 50, s.dst.get(), s.newPic.get(), s.strip.get(), nullptr, {}); },
          800);
}
BENCHMARK(BM_Pattern);

void BM_Water(benchmark::State& state)
{
    Scene& s = TheScene();
    // 3000 ms: step 11, level 128 after 1408 ms.
    s.Run(state, s.set.water, [&] { s.set.water.Start(3000, s.dst.get(), s.oldPic.get(), s.newPic.get(), s.work.get(), nullptr, {}); },
          1408);
}
BENCHMARK(BM_Water);

// ------------------------------------------------------------- anchors

anchors::Picture32 ToPicture(CDirectDrawSurface& s)
{
    anchors::Picture32 p;
    p.width = s.GetWidth();
    p.height = s.GetHeight();
    p.pitch = p.width * 4;
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    const std::uint8_t* bits = s.Lock();
    for (int y = 0; y < p.height; ++y)
        std::memcpy(p.Row(y), bits + y * s.GetPitch(), static_cast<std::size_t>(p.pitch));
    s.Unlock();
    return p;
}

void BM_PixmanSolidOver(benchmark::State& state)
{
    Scene& s = TheScene();
    anchors::Picture32 src = ToPicture(*s.newPic), dst = ToPicture(*s.oldPic);
    anchors::PixmanSolidOver op(src, 128, dst);
    for (auto _ : state) {
        op.Run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_PixmanSolidOver);

void BM_PixmanMaskedOver(benchmark::State& state)
{
    Scene& s = TheScene();
    anchors::Picture32 src = ToPicture(*s.newPic), dst = ToPicture(*s.oldPic);
    // The rule picture as the mask, rows padded to 4 bytes (800 already is).
    std::vector<std::uint8_t> mask(s.rule.GetBits(), s.rule.GetBits() + kW * kH);
    anchors::PixmanMaskedOver op(src, mask.data(), kW, dst);
    for (auto _ : state) {
        op.Run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_PixmanMaskedOver);

}  // namespace
