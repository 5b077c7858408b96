// Copy and colour-key blits of a full 800 x 600 picture, beside memcpy of
// the same rows, pixman (Debian's) and SDL2 doing the nearest equivalent
// in the same run.
//
//   copy:  Blt mode 0  |  memcpy per row  |  pixman SRC
//   key:   Blt mode 1  |  pixman OVER (8888: source alpha 0 where keyed;
//          565: an a8 mask 0 where keyed)  |  SDL_BlitSurface with a colour key
#include "engine/graphics/CDirectDrawSurface.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Times full-picture copies and colour-key blits in the 8888 and 565 formats. Each benchmark
// builds its own Pictures, a keyed sprite and a plain destination, from the same seed, so rivals
// in one format work on identical pixels. The pixman and SDL versions wrap the surfaces' own
// memory where the format allows it, and prepare masks or converted pixels before the timed loop.
// All of them report throughput through SetBytes, counted in the surface's pixel size, which makes
// their figures comparable.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

using platform::kPixelFormat565;
using platform::kPixelFormat8888;

// A sprite-like picture: keyed margins a quarter wide on each side, keyed
// specks inside, random colours elsewhere.
template <class T>
std::uint32_t SpritePixel(int x, int y, std::mt19937& random)
{
    // At 800 x 600 the keyed border is x below 200, x from 600 up and y below 75.
    const bool margin = x < kWidth / 4 || x >= kWidth * 3 / 4 || y < kHeight / 8;
    if (margin || random() % 16 == 0)
        return T::kKey;
    std::uint32_t v = random() & (T::kBytes == 4 ? 0x00FFFFFFu : 0xFFFFu);
    // Flipping the lowest bit moves a random colour off the key, so that keyed pixels come only
    // from the test above.
    return T::IsKey(v) ? v ^ 1 : v;
}

// A source and destination of equal size and format. The visitor passes a tag object whose type
// supplies the pixel size, key and store for that format, so one loop fills both kinds.
struct Pictures {
    CDirectDrawSurface dst, src;
    explicit Pictures(int format)
    {
        dst.Create(kWidth, kHeight, CDirectDrawSurface::kCapsSystemMemory, format);
        src.Create(kWidth, kHeight, CDirectDrawSurface::kCapsSystemMemory, format);
        std::mt19937 random(1);
        std::uint8_t* bits = src.Lock();
        platform::VisitPixelFormat(format, [&](auto t) {
            using T = decltype(t);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    T::Store(bits + y * src.GetPitch() + x * T::kBytes, SpritePixel<T>(x, y, random));
        });
        src.Unlock();
        dst.Fill(10, 20, 30);
    }
};

// One pass counts as 1,920,000 bytes in 8888 and 960,000 in 565. Keyed pixels are counted too,
// even though they are not written.
void SetBytes(benchmark::State& state, int bytesPerPixel)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * bytesPerPixel);
}

void BM_BltCopy(benchmark::State& state, int format)
{
    Pictures p(format);
    for (auto _ : state) {
        p.dst.Blt(0, 0, kWidth, kHeight, &p.src, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    SetBytes(state, platform::BytesPerPixel(format));
}

void BM_MemcpyRows(benchmark::State& state, int format)
{
    Pictures p(format);
    std::uint8_t* d = p.dst.Lock();
    const std::uint8_t* s = p.src.Lock();
    const std::size_t row = static_cast<std::size_t>(kWidth) * platform::BytesPerPixel(format);
    for (auto _ : state) {
        // Copied row by row because a surface's pitch may be larger than the 3,200 or 1,600 bytes
        // its pixels take.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(d + y * p.dst.GetPitch(), s + y * p.src.GetPitch(), row);
        benchmark::ClobberMemory();
    }
    SetBytes(state, platform::BytesPerPixel(format));
}

void BM_BltKey(benchmark::State& state, int format)
{
    Pictures p(format);
    for (auto _ : state) {
        p.dst.Blt(0, 0, kWidth, kHeight, &p.src, 0, 0, 1);
        benchmark::ClobberMemory();
    }
    SetBytes(state, platform::BytesPerPixel(format));
}

// The image uses the surface's pixels in place, so the surface must outlive it, and the format
// code must match the surface's pixel size.
pixman_image_t* Wrap(CDirectDrawSurface& s, pixman_format_code_t format)
{
    return pixman_image_create_bits(format, kWidth, kHeight, reinterpret_cast<std::uint32_t*>(s.Lock()), s.GetPitch());
}

void BM_PixmanSrc(benchmark::State& state, int format)
{
    Pictures p(format);
    const pixman_format_code_t code = format == kPixelFormat8888 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
    pixman_image_t* d = Wrap(p.dst, code);
    pixman_image_t* s = Wrap(p.src, code);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    SetBytes(state, platform::BytesPerPixel(format));
}

// OVER has no colour key, so the key is turned into alpha beforehand: in the source itself for
// 8888, in a separate mask for 565, which has no alpha bits. Making these is not timed.
void BM_PixmanKeyEquivalent(benchmark::State& state, int format)
{
    Pictures p(format);
    std::vector<std::uint32_t> argb;
    std::vector<std::uint8_t> mask;
    pixman_image_t* d = nullptr;
    pixman_image_t* s = nullptr;
    pixman_image_t* m = nullptr;
    const std::uint8_t* bits = p.src.Lock();
    if (format == kPixelFormat8888) {
        // Keyed pixels carry alpha 0, the others 255.
        argb.resize(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint32_t v;
                std::memcpy(&v, bits + y * p.src.GetPitch() + 4 * x, 4);
                // A keyed pixel becomes 0 as a whole, not just in its alpha. The source is
                // premultiplied, so any colour left under alpha 0 would be added to the
                // destination.
                argb[static_cast<std::size_t>(y) * kWidth + x] = ((v & 0xFFFFFF) == 0x00FF00) ? 0 : (v | 0xFF000000u);
            }
        d = Wrap(p.dst, PIXMAN_x8r8g8b8);
        s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, argb.data(), kWidth * 4);
    } else {
        // pixman wants a stride that is a multiple of four bytes, so the one-byte mask rows are
        // rounded up; 800 already fits and stays 800.
        const int maskPitch = (kWidth + 3) & ~3;
        mask.resize(static_cast<std::size_t>(maskPitch) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint16_t v;
                std::memcpy(&v, bits + y * p.src.GetPitch() + 2 * x, 2);
                // Mask 0 leaves the destination as it is and 255 copies the source pixel, which is
                // what a colour key does.
                mask[static_cast<std::size_t>(y) * maskPitch + x] = v == 0x07E0 ? 0 : 255;
            }
        d = Wrap(p.dst, PIXMAN_r5g6b5);
        s = Wrap(p.src, PIXMAN_r5g6b5);
        m = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, reinterpret_cast<std::uint32_t*>(mask.data()),
                                     maskPitch);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    // Only the 565 branch creates a mask; for 8888 m is still null.
    if (m)
        pixman_image_unref(m);
    pixman_image_unref(s);
    pixman_image_unref(d);
    SetBytes(state, platform::BytesPerPixel(format));
}

void BM_SdlColorKey(benchmark::State& state, int format)
{
    Pictures p(format);
    const Uint32 sdlFormat = format == kPixelFormat8888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.src.Lock(), kWidth, kHeight, 0, p.src.GetPitch(), sdlFormat);
    SDL_Surface* d = SDL_CreateRGBSurfaceWithFormatFrom(p.dst.Lock(), kWidth, kHeight, 0, p.dst.GetPitch(), sdlFormat);
    // The key is given in the surface's own pixel layout: pure green is 0x00FF00 in 8888 and
    // 0x07E0 in 565.
    SDL_SetColorKey(s, SDL_TRUE, format == kPixelFormat8888 ? 0x00FF00u : 0x07E0u);
    // Without blending, pixels that are not keyed are simply copied.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    for (auto _ : state) {
        SDL_BlitSurface(s, nullptr, d, nullptr);
        benchmark::ClobberMemory();
    }
    // Frees only the SDL headers; the pixels belong to p.
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
    SetBytes(state, platform::BytesPerPixel(format));
}

// The second argument is just the label in the reported name, BM_BltCopy/8888; the third is the
// format passed to the function.
BENCHMARK_CAPTURE(BM_BltCopy, 8888, kPixelFormat8888);
BENCHMARK_CAPTURE(BM_MemcpyRows, 8888, kPixelFormat8888);
BENCHMARK_CAPTURE(BM_PixmanSrc, 8888, kPixelFormat8888);
BENCHMARK_CAPTURE(BM_BltCopy, 565, kPixelFormat565);
BENCHMARK_CAPTURE(BM_MemcpyRows, 565, kPixelFormat565);
BENCHMARK_CAPTURE(BM_PixmanSrc, 565, kPixelFormat565);
BENCHMARK_CAPTURE(BM_BltKey, 8888, kPixelFormat8888);
BENCHMARK_CAPTURE(BM_PixmanKeyEquivalent, 8888, kPixelFormat8888);
BENCHMARK_CAPTURE(BM_SdlColorKey, 8888, kPixelFormat8888);
BENCHMARK_CAPTURE(BM_BltKey, 565, kPixelFormat565);
BENCHMARK_CAPTURE(BM_PixmanKeyEquivalent, 565, kPixelFormat565);
BENCHMARK_CAPTURE(BM_SdlColorKey, 565, kPixelFormat565);

}  // namespace
