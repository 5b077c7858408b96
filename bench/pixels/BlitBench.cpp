// 800 x 600 frames of the alpha, blend, zoom and mask blits in 8888, timed
// beside pixman and SDL2 doing the same job in the same run.
//
// Ours run on the MMX formulas (the path the game takes). A benchmark's
// first number is the SIMD level (0 portable, 1 SSE2, 2 AVX2); the zoom
// benchmarks take the scale in 1024ths as their second. The sprite plane is a
// character-like shape: about 45 % transparent, 40 % opaque and a soft edge;
// "mixed" planes hold random alpha everywhere (no uniform groups).

#include "bench/pixels/Anchors.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/BlendRows.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr int kW = 800, kH = 600;

enum class Plane { Sprite, Mixed };

uint8_t SpriteAlpha(int x, int y, int w, int h)
{
    // An ellipse covering about 55 % of the picture with a soft rim.
    const double nx = (x - w / 2.0) / (w * 0.42), ny = (y - h / 2.0) / (h * 0.47);
    // Distance from the centre in units of the ellipse's radii: 0 in the middle and 1 on the
    // outline. With w 800 the outline crosses the middle row at x 736, 336 pixels from the centre.
    const double d = std::sqrt(nx * nx + ny * ny);
    // Alpha ramps over the outer 12 % of the radius: d of 0.88 or less is opaque, 0.94 gives t of
    // 0.5 and alpha 127, and 1 or more is clear.
    const double t = (1.0 - d) / 0.12;
    return static_cast<uint8_t>(t <= 0 ? 0 : t >= 1 ? 255 : t * 255);
}

// Mixed draws 1 + rng() % 254, which is 1..254, so no pixel is wholly clear or wholly opaque. The
// seed has no effect on Sprite, whose shape depends on the size alone.
void FillPlane(CAlphaPlane& plane, Plane kind, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int y = 0; y < plane.GetHeight(); ++y)
        for (int x = 0; x < plane.GetWidth(); ++x)
            plane.GetLine(y)[x] = kind == Plane::Sprite ? SpriteAlpha(x, y, plane.GetWidth(), plane.GetHeight())
                                                        : static_cast<uint8_t>(1 + rng() % 254);
}

// Makes an 8888 surface of random bytes with an alpha plane. The same arguments give the same
// contents, which is how an engine benchmark and its anchors come to work on equal pictures: keep
// their seeds in step.
std::unique_ptr<CDirectDrawSurface> MakeSurface(int w, int h, Plane kind, uint32_t seed)
{
    auto s = std::make_unique<CDirectDrawSurface>();
    if (s->Create(w, h, CDirectDrawSurface::kCapsSystemMemory, 8888) != 0)
        std::abort();
    std::mt19937 rng(seed);
    uint8_t* bits = s->Lock();
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 4 * w; ++i)
            bits[static_cast<ptrdiff_t>(y) * s->GetPitch() + i] = static_cast<uint8_t>(rng());
    s->Unlock();
    // The plane gets a different seed, or a mixed plane would be drawn from the same random
    // sequence as the pixels.
    FillPlane(s->GetAlphaPlane(), kind, seed + 1);
    return s;
}

// The same picture for the anchors: opaque pixels, or premultiplied with the
// plane as alpha.
anchors::Picture32 ToPicture(CDirectDrawSurface& s, bool withAlpha)
{
    // Called only for a picture of the right size; the loop below overwrites each of its random
    // pixels.
    anchors::Picture32 p = anchors::MakePicture(s.GetWidth(), s.GetHeight(), 0);
    const uint8_t* bits = s.Lock();
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) {
            const uint8_t* px = bits + static_cast<ptrdiff_t>(y) * s.GetPitch() + 4 * x;
            const uint32_t a = withAlpha ? s.GetAlphaPlane().GetLine(y)[x] : 255;
            // Premultiplies each colour, rounding down: 200 under alpha 128 becomes 100. With
            // alpha 255 the colours pass through unchanged.
            const uint32_t b = px[0] * a / 255, g = px[1] * a / 255, r = px[2] * a / 255;
            p.Row(y)[x] = b | (g << 8) | (r << 16) | (a << 24);
        }
    s.Unlock();
    return p;
}

// Copies the plane row by row into a buffer without padding, so its pitch is the surface's width,
// whatever spacing the plane's own lines have.
std::vector<uint8_t> PlaneBytes(CDirectDrawSurface& s)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(s.GetWidth()) * s.GetHeight());
    for (int y = 0; y < s.GetHeight(); ++y)
        std::memcpy(&bytes[static_cast<size_t>(y) * s.GetWidth()], s.GetAlphaPlane().GetLine(y), s.GetWidth());
    return bytes;
}

// MORIHA2_BENCH_SIMD=sse2 (or portable) runs the whole program as on a
// processor without AVX2: the benchmarks of higher levels are skipped. For
// pixman's side of such a run, PIXMAN_DISABLE="ssse3 avx2" keeps it to its
// SSE2 paths (its bilinear OVER runs on them either way).
pixelrows::SimdLevel LevelCap()
{
    const char* cap = std::getenv("MORIHA2_BENCH_SIMD");
    if (cap && std::strcmp(cap, "sse2") == 0)
        return pixelrows::SimdLevel::Sse2;
    if (cap && std::strcmp(cap, "portable") == 0)
        return pixelrows::SimdLevel::Portable;
    // With the variable unset, or set to another word, the cap is what the processor was detected
    // to support.
    return pixelrows::DetectedSimdLevel();
}

// Must run before the timed loop. After SkipWithError the caller still carries on with its set-up,
// but its loop then makes no iterations.
void SetLevel(benchmark::State& state)
{
    const auto level = static_cast<pixelrows::SimdLevel>(state.range(0));
    // The levels are compared by number, so this relies on a higher value meaning a more demanding
    // level.
    if (static_cast<int>(level) > static_cast<int>(LevelCap())) {
        state.SkipWithError("level not available here");
        return;
    }
    // Neither this nor the MMX override belongs to a surface, so each engine benchmark sets both
    // again and does not depend on which one ran before.
    pixelrows::SetSimdLevel(level);
    CDIB::SetMmxOverride(1);
    state.SetLabel(level == pixelrows::SimdLevel::Avx2   ? "avx2"
                   : level == pixelrows::SimdLevel::Sse2 ? "sse2"
                                                         : "portable");
}

void Frames(benchmark::State& state, int w = kW, int h = kH)
{
    // Counts pixels as items, so the report shows pixels a second: 100 iterations of a full frame
    // are 48,000,000. It needs the final iteration count and so is called after the loop.
    state.SetItemsProcessed(state.iterations() * w * h);
}

// ------------------------------------------------------------- alpha blit

void BM_InnerAlphaBlt(benchmark::State& state, Plane kind)
{
    SetLevel(state);
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto src = MakeSurface(kW, kH, kind, 2);
    for (auto _ : state)
        dst->InnerAlphaBlt(0, 0, kW, kH, src.get(), 0, 0);
    Frames(state);
}
// The captured value picks the source's plane and Arg picks the SIMD level; the destination's
// plane is Sprite in either case.
BENCHMARK_CAPTURE(BM_InnerAlphaBlt, sprite, Plane::Sprite)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_InnerAlphaBlt, mixed, Plane::Mixed)->Arg(0)->Arg(1)->Arg(2);

// Seeds 1 and 2 are those of BM_InnerAlphaBlt, so pixman blends the same two pictures.
void BM_PixmanMaskedOver(benchmark::State& state, Plane kind)
{
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto src = MakeSurface(kW, kH, kind, 2);
    // The source stays unpremultiplied, because pixman applies the mask to it while compositing;
    // premultiplying here would apply the alpha twice.
    anchors::Picture32 s = ToPicture(*src, false), d = ToPicture(*dst, false);
    const std::vector<uint8_t> mask = PlaneBytes(*src);
    // op keeps pointers into s, mask and d, so it is declared after them and destroyed first.
    anchors::PixmanMaskedOver op(s, mask.data(), kW, d);
    for (auto _ : state)
        op.Run();
    Frames(state);
}
BENCHMARK_CAPTURE(BM_PixmanMaskedOver, sprite, Plane::Sprite);
BENCHMARK_CAPTURE(BM_PixmanMaskedOver, mixed, Plane::Mixed);

void BM_SdlAlphaBlit(benchmark::State& state, Plane kind)
{
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto src = MakeSurface(kW, kH, kind, 2);
    anchors::Picture32 s = ToPicture(*src, false), d = ToPicture(*dst, false);
    const std::vector<uint8_t> alpha = PlaneBytes(*src);
    // Puts the plane into the top byte and leaves the colours as they are, since SDL's blend mode
    // multiplies by the source alpha itself.
    for (size_t i = 0; i < alpha.size(); ++i)
        s.pixels[i] = (s.pixels[i] & 0x00FFFFFF) | (uint32_t(alpha[i]) << 24);
    // An alphaMod of 255 leaves the per-pixel alpha unscaled.
    anchors::SdlBlendBlit op(s, true, 255, d);
    for (auto _ : state)
        op.Run();
    Frames(state);
}
BENCHMARK_CAPTURE(BM_SdlAlphaBlit, sprite, Plane::Sprite);
BENCHMARK_CAPTURE(BM_SdlAlphaBlit, mixed, Plane::Mixed);

void BM_BitBltAlpha(benchmark::State& state)
{
    SetLevel(state);
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto src = MakeSurface(kW, kH, Plane::Sprite, 2);
    for (auto _ : state)
        dst->BitBltAlpha(0, 0, kW, kH, src.get(), 0, 0, 160);
    Frames(state);
}
BENCHMARK(BM_BitBltAlpha)->Arg(0)->Arg(1)->Arg(2);

// ------------------------------------------------------------- constant alpha

void BM_BlendBlt(benchmark::State& state)
{
    SetLevel(state);
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto a = MakeSurface(kW, kH, Plane::Sprite, 3);
    auto b = MakeSurface(kW, kH, Plane::Sprite, 4);
    RECT out;
    for (auto _ : state)
        dst->BlendBlt(&out, a.get(), 0, 0, kW, kH, b.get(), 0, 0, 100);
    Frames(state);
}
BENCHMARK(BM_BlendBlt)->Arg(0)->Arg(1)->Arg(2);

// A transition fading the destination itself (A = destination).
void BM_BlendBltInPlace(benchmark::State& state)
{
    SetLevel(state);
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto b = MakeSurface(kW, kH, Plane::Sprite, 4);
    RECT out;
    for (auto _ : state)
        dst->BlendBlt(&out, dst.get(), 0, 0, kW, kH, b.get(), 0, 0, 100);
    Frames(state);
}
BENCHMARK(BM_BlendBltInPlace)->Arg(2);

void BM_PixmanSolidOver(benchmark::State& state)
{
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto b = MakeSurface(kW, kH, Plane::Sprite, 4);
    anchors::Picture32 s = ToPicture(*b, false), d = ToPicture(*dst, false);
    // The same 100 and the same two seeds as BM_BlendBltInPlace, which is the nearer match: pixman
    // too blends b over its own destination.
    anchors::PixmanSolidOver op(s, 100, d);
    for (auto _ : state)
        op.Run();
    Frames(state);
}
BENCHMARK(BM_PixmanSolidOver);

void BM_SdlAlphaModBlit(benchmark::State& state)
{
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto b = MakeSurface(kW, kH, Plane::Sprite, 4);
    anchors::Picture32 s = ToPicture(*b, false), d = ToPicture(*dst, false);
    // With perPixelAlpha false the source is wrapped without an alpha channel, so 100 acts as a
    // constant alpha over the whole frame.
    anchors::SdlBlendBlit op(s, false, 100, d);
    for (auto _ : state)
        op.Run();
    Frames(state);
}
BENCHMARK(BM_SdlAlphaModBlit);

// ------------------------------------------------------------- zoom

// Sources so that the zoomed picture covers the 800 x 600 frame.
int SourceSize(int frame, int scale) { return (frame * 1024 + scale - 1) / scale; }

void BM_ZoomAlphaBlt(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(1));
    SetLevel(state);
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    // The size is rounded up so that the frame is covered: at scale 600, 800 needs 819200 / 600 =
    // 1365.3, so 1366 source pixels, which zoom back to just over 800.
    auto src = MakeSurface(SourceSize(kW, scale), SourceSize(kH, scale), Plane::Sprite, 5);
    for (auto _ : state)
        dst->ZoomAlphaBlt(0, 0, src.get(), scale);
    Frames(state);
}
// The scales a zoom view meets: x0.5, x0.586, x0.75, x1.5, x2.33 (of 1024),
// at both vector levels; the portable form at two of them.
void ZoomScales(benchmark::internal::Benchmark* b)
{
    // Five scales at two levels make ten runs, and the portable pair makes twelve. Args must stay
    // in the order level, scale, as the benchmarks read range(0) and range(1).
    for (int scale : {512, 600, 768, 1536, 2386})
        for (int level : {1, 2})
            b->Args({level, scale});
    b->Args({0, 600})->Args({0, 1536});
}
BENCHMARK(BM_ZoomAlphaBlt)->Apply(ZoomScales);

void BM_ZoomBitBltAlpha(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(1));
    SetLevel(state);
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto src = MakeSurface(SourceSize(kW, scale), SourceSize(kH, scale), Plane::Sprite, 5);
    // The source rectangle is the whole picture, and 160 is the value BM_BitBltAlpha passes too.
    for (auto _ : state)
        dst->ZoomBitBltAlpha(0, 0, src.get(), 0, 0, src->GetWidth(), src->GetHeight(), scale, 160, 0);
    Frames(state);
}
// The extra run at 1024 is a scale of exactly 1.
BENCHMARK(BM_ZoomBitBltAlpha)->Apply(ZoomScales)->Args({2, 1024});

void BM_ZoomAlphaBltDib(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(1));
    SetLevel(state);
    CDIB dst, src;
    if (dst.Create(kW, kH, 1, 24) != 0 || src.Create(SourceSize(kW, scale), SourceSize(kH, scale), 1, 24) != 0)
        std::abort();
    std::mt19937 rng(9);
    // A 24-bit row has 3 bytes a pixel; filling by row leaves any padding at its end untouched.
    for (int y = 0; y < src.GetHeight(); ++y)
        for (int i = 0; i < 3 * src.GetWidth(); ++i)
            src.GetRow(y)[i] = static_cast<uint8_t>(rng());
    FillPlane(src.GetAlphaPlane(), Plane::Sprite, 10);
    for (auto _ : state)
        dst.ZoomAlphaBlt(0, 0, &src, scale);
    Frames(state);
}
BENCHMARK(BM_ZoomAlphaBltDib)->Args({1, 600})->Args({2, 600})->Args({1, 1536})->Args({2, 1536});

void BM_PixmanBilinearOver(benchmark::State& state)
{
    // The scale is the first argument here, as there is no SIMD level to choose; SetLevel would
    // misread it.
    const int scale = static_cast<int>(state.range(0));
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto src = MakeSurface(SourceSize(kW, scale), SourceSize(kH, scale), Plane::Sprite, 5);
    // The source is premultiplied with its plane, as pixman's OVER expects of a8r8g8b8; the
    // destination is opaque.
    anchors::Picture32 s = ToPicture(*src, true), d = ToPicture(*dst, false);
    // Turns 1024ths into a factor: 1536 becomes 1.5.
    anchors::PixmanBilinearOver op(s, scale / 1024.0, d);
    for (auto _ : state)
        op.Run();
    Frames(state);
}
BENCHMARK(BM_PixmanBilinearOver)->Arg(512)->Arg(600)->Arg(768)->Arg(1536)->Arg(2386);

// ------------------------------------------------------------- mask blend

void BM_MaskBlend(benchmark::State& state)
{
    SetLevel(state);
    auto dst = MakeSurface(kW, kH, Plane::Sprite, 1);
    auto a = MakeSurface(kW, kH, Plane::Sprite, 3);
    // b serves twice, as the second picture and as the origin of the mask. Its Mixed plane keeps
    // the mask within 1..254, so no pixel is simply one picture or the other.
    auto b = MakeSurface(kW, kH, Plane::Mixed, 4);
    const std::vector<uint8_t> mask = PlaneBytes(*b);
    for (auto _ : state)
        dst->MaskBlend(a.get(), b.get(), mask.data(), mask.size());
    Frames(state);
}
BENCHMARK(BM_MaskBlend)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
