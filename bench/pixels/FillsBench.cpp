// The per-frame pixel work of tints and weather on the 800 x 600 back
// surface (8888), timed beside pixman doing the same operation where it
// has one, so the ratios hold on whatever machine runs them:
//   full-screen tint    - pixman OVER of a solid premultiplied colour
//   full-screen grey    - no pixman operation
//   2,000 rain lines    - no pixman operation
//   1,000 snow flakes   - pixman ADD under a nearest scale transform
//   300 leaves 64 x 64  - pixman OVER under an affine nearest transform,
//                         the colour key given as alpha 0
#include "engine/graphics/CDirectDrawSurface.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Times drawing calls on a CDirectDrawSurface and, for three of the workloads, the same work done
// by pixman straight on the surface's memory. Surfaces and random scenes are set up before the
// timed loop starts. Fixed seeds give both halves of a pair the same background, sprite and
// placements, so a changed seed or order of random draws must reach both. The target is not
// refilled between passes: a pass draws on what the one before left.
constexpr int kWidth = 800, kHeight = 600;

// The C++ standard fixes this generator's output, so a seed gives the same pixels on any machine.
// The top byte stays 0.
void Randomize(CDirectDrawSurface& s, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uint8_t* bits = s.Lock();
    for (int y = 0; y < s.GetHeight(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * s.GetPitch());
        for (int x = 0; x < s.GetWidth(); ++x)
            row[x] = rng() & 0x00FFFFFF;
    }
    s.Unlock();
}

// A pixman image over the surface's own pixels.
pixman_image_t* Wrap(CDirectDrawSurface& s, pixman_format_code_t format)
{
    // pixman works on these pixels in place and does not own them: unref frees the image alone, so
    // the surface has to outlive it. The stride is in bytes, as the pitch is.
    return pixman_image_create_bits(format, s.GetWidth(), s.GetHeight(), reinterpret_cast<std::uint32_t*>(s.Lock()),
                                    s.GetPitch());
}

struct Screen {
    CDirectDrawSurface surface;
    Screen()
    {
        surface.Create(kWidth, kHeight, CDirectDrawSurface::kCapsSystemMemory, 8888);
        Randomize(surface, 1);
    }
};

void BM_Tint(benchmark::State& state)
{
    Screen screen;
    for (auto _ : state)
        screen.surface.ColorBlend(128, 0, 0, 0);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Tint)->Unit(benchmark::kMicrosecond);

void BM_Tint_Pixman(benchmark::State& state)
{
    Screen screen;
    pixman_image_t* dst = Wrap(screen.surface, PIXMAN_x8r8g8b8);
    // Black at alpha 128, premultiplied.
    const pixman_color_t colour{0, 0, 0, 0x8080};
    // pixman colours have 16 bits a channel, so the 8-bit 128 is widened by 257: 128 * 257 =
    // 0x8080. OVER then keeps 127/255 of the target, taking a channel of 200 to about 100 in one
    // pass.
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_unref(solid);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Tint_Pixman)->Unit(benchmark::kMicrosecond);

void BM_MonoTone(benchmark::State& state)
{
    Screen screen;
    for (auto _ : state)
        screen.surface.MonoTone();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MonoTone)->Unit(benchmark::kMicrosecond);

void BM_RainLines(benchmark::State& state)
{
    Screen screen;
    std::mt19937 rng(5);
    struct Drop {
        int x1, y1, x2, y2;
    };
    // Slanted streaks of about 110 pixels, as the rain draws them.
    std::vector<Drop> drops(2000);
    for (Drop& d : drops) {
        // The cast to int comes before the subtraction, since an unsigned result would wrap below
        // 0. Starts run from -50 to 849 across and -50 to 649 down, so some drops cross an edge or
        // lie wholly outside, yet still count as items.
        d.x1 = static_cast<int>(rng() % 900) - 50;
        d.y1 = static_cast<int>(rng() % 700) - 50;
        d.x2 = d.x1 - 30;
        d.y2 = d.y1 + 106;
    }
    for (auto _ : state)
        for (const Drop& d : drops)
            screen.surface.DrawLine(d.x1, d.y1, d.x2, d.y2, 96);
    state.SetItemsProcessed(state.iterations() * drops.size());
}
BENCHMARK(BM_RainLines)->Unit(benchmark::kMicrosecond);

struct Flake {
    int x, y, d;
};

std::vector<Flake> Flakes()
{
    std::mt19937 rng(7);
    std::vector<Flake> flakes(1000);
    for (Flake& f : flakes) {
        // Sizes run from 4 to 18 and index the scale table in BM_SnowFlakes_Pixman, so a wider
        // range needs a longer table there.
        f.d = 4 + static_cast<int>(rng() % 15);
        f.x = static_cast<int>(rng() % kWidth) - f.d / 2;
        f.y = static_cast<int>(rng() % kHeight) - f.d / 2;
    }
    return flakes;
}

void BM_SnowFlakes(benchmark::State& state)
{
    Screen screen;
    CDirectDrawSurface flake;
    flake.Create(16, 16, CDirectDrawSurface::kCapsSystemMemory, 8888);
    Randomize(flake, 3);
    const std::vector<Flake> flakes = Flakes();
    for (auto _ : state)
        for (const Flake& f : flakes)
            screen.surface.StretchAddBlt(f.x, f.y, f.d, f.d, &flake);
    state.SetItemsProcessed(state.iterations() * flakes.size());
}
BENCHMARK(BM_SnowFlakes)->Unit(benchmark::kMicrosecond);

void BM_SnowFlakes_Pixman(benchmark::State& state)
{
    Screen screen;
    CDirectDrawSurface flake;
    flake.Create(16, 16, CDirectDrawSurface::kCapsSystemMemory, 8888);
    Randomize(flake, 3);
    pixman_image_t* dst = Wrap(screen.surface, PIXMAN_x8r8g8b8);
    pixman_image_t* src = Wrap(flake, PIXMAN_x8r8g8b8);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    const std::vector<Flake> flakes = Flakes();
    std::vector<pixman_transform_t> scales(19);
    // A pixman transform leads from destination to source, hence 16 / d and not d / 16: at d = 4,
    // one target pixel steps over 4 source pixels.
    for (int d = 1; d < 19; ++d)
        pixman_transform_init_scale(&scales[d], pixman_int_to_fixed(16) / d, pixman_int_to_fixed(16) / d);
    for (auto _ : state)
        for (const Flake& f : flakes) {
            pixman_image_set_transform(src, &scales[f.d]);
            pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, f.x, f.y, f.d, f.d);
        }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * flakes.size());
}
BENCHMARK(BM_SnowFlakes_Pixman)->Unit(benchmark::kMicrosecond);

// angle counts 1024 to the full turn and zoom 1024 to natural size. Zoom is worked out in integers
// before the cast, so 30 percent gives 307, not 307.2.
struct Leaf {
    int x, y, angle;
    float zoom;
};

std::vector<Leaf> Leaves()
{
    std::mt19937 rng(9);
    std::vector<Leaf> leaves(300);
    for (Leaf& l : leaves) {
        l.x = static_cast<int>(rng() % kWidth) - 32;
        l.y = static_cast<int>(rng() % kHeight) - 32;
        l.angle = static_cast<int>(rng() % 1024);
        // Depths of 30..100 percent, as the leaves fall.
        l.zoom = static_cast<float>(1024 * (30 + static_cast<int>(rng() % 71)) / 100);
    }
    return leaves;
}

// A 64 x 64 leaf: random colours, the outside pure green (the key).
void MakeLeaf(CDirectDrawSurface& leaf)
{
    leaf.Create(64, 64, CDirectDrawSurface::kCapsSystemMemory, 8888);
    Randomize(leaf, 4);
    std::uint8_t* bits = leaf.Lock();
    for (int y = 0; y < 64; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * leaf.GetPitch());
        // Distances are compared squared, and the limit itself stays inside: (62, 32) gives 900
        // and keeps its colour, (63, 32) gives 961 and becomes the key.
        for (int x = 0; x < 64; ++x)
            if ((x - 32) * (x - 32) + (y - 32) * (y - 32) > 30 * 30)
                row[x] = 0x00FF00;
    }
    leaf.Unlock();
}

void BM_Leaves(benchmark::State& state)
{
    Screen screen;
    CDirectDrawSurface leaf;
    MakeLeaf(leaf);
    const std::vector<Leaf> leaves = Leaves();
    for (auto _ : state)
        for (const Leaf& l : leaves)
            screen.surface.RotateBlt(l.x, l.y, &leaf, 0, 0, 64, 64, l.angle, l.zoom);
    state.SetItemsProcessed(state.iterations() * leaves.size());
}
BENCHMARK(BM_Leaves)->Unit(benchmark::kMicrosecond);

void BM_Leaves_Pixman(benchmark::State& state)
{
    Screen screen;
    CDirectDrawSurface leaf;
    MakeLeaf(leaf);
    // The same leaf with the key as alpha 0 and every other pixel opaque.
    std::vector<std::uint32_t> argb(64 * 64);
    std::uint8_t* bits = leaf.Lock();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint32_t v;
            std::memcpy(&v, bits + y * leaf.GetPitch() + 4 * x, 4);
            // The top byte is masked off for the key test and set to 255 for opaque pixels. The
            // key's colour goes to 0 too, as premultiplied OVER adds the source colour even at
            // alpha 0.
            argb[y * 64 + x] = (v & 0xFFFFFF) == 0x00FF00 ? 0 : (v | 0xFF000000u);
        }
    pixman_image_t* dst = Wrap(screen.surface, PIXMAN_x8r8g8b8);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, argb.data(), 64 * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    const std::vector<Leaf> leaves = Leaves();
    // Per leaf: destination to source, turned about the leaf's centre and scaled.
    std::vector<pixman_transform_t> transforms(leaves.size());
    std::vector<int> reach(leaves.size());
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const Leaf& l = leaves[i];
        const double a = l.angle * 2.0 * 3.14159265358979323846 / 1024.0, k = 1024.0 / l.zoom;
        pixman_f_transform_t f;
        pixman_f_transform_init_identity(&f);
        // Each call adds its step after those already in f, so the order matters: centre to the
        // origin, turn, scale, then out to the place on screen. f leads from source to destination
        // and is inverted because pixman wants the opposite.
        pixman_f_transform_translate(&f, nullptr, -32.0, -32.0);
        pixman_f_transform_rotate(&f, nullptr, std::cos(a), -std::sin(a));
        pixman_f_transform_scale(&f, nullptr, 1.0 / k, 1.0 / k);
        pixman_f_transform_translate(&f, nullptr, 32.0 + l.x, 32.0 + l.y);
        pixman_f_transform_t inverse;
        pixman_f_transform_invert(&inverse, &f);
        pixman_transform_from_pixman_f_transform(&transforms[i], &inverse);
        // Half the scaled side, then half its diagonal, to allow for the turn. Zoom 1024 gives r =
        // 32 and a reach of 45; zoom 307 gives 9 and 12.
        const int r = static_cast<int>(64.0 * l.zoom / 2048.0);
        reach[i] = static_cast<int>(std::sqrt(2.0 * r * r));
    }
    for (auto _ : state)
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const Leaf& l = leaves[i];
            // Source and target positions are the same because the transform already holds the
            // leaf's place on screen. Parts of the square that map outside the 64 x 64 image read
            // as transparent, pixman's default without a repeat mode.
            const int cx = l.x + 32, cy = l.y + 32, R = reach[i];
            pixman_image_set_transform(src, &transforms[i]);
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, cx - R, cy - R, 0, 0, cx - R, cy - R, 2 * R,
                                     2 * R);
        }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * leaves.size());
}
BENCHMARK(BM_Leaves_Pixman)->Unit(benchmark::kMicrosecond);

}  // namespace
