// Shared pieces of the blit tests: surfaces of every format filled with
// random pixels and alpha, plain copies of them to compute the expected
// picture on, the formulas written out from their definitions through the
// blend tables, and a loop over both formula paths and every SIMD level.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/BlendRows.h"
#include "engine/pixels/BlendTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace blittest {

inline const int kCodes[] = {8888, 888, 565, 555, 0};

inline int Bpp(int code) { return code == 8888 ? 4 : code == 565 || code == 555 ? 2 : 3; }

// A plain copy of a picture: rows of width * bpp bytes, the plane beside.
struct Pic {
    int code = 0, w = 0, h = 0, bpp = 0;
    std::vector<uint8_t> px, alpha;
    // Bytes no routine may change: each row's padding past the visible
    // width and the two spare rows below the last, of the pixels and then
    // of the plane.
    std::vector<uint8_t> outside;
    uint8_t* At(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * bpp]; }
    const uint8_t* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * bpp]; }
    uint8_t& A(int x, int y) { return alpha[static_cast<size_t>(y) * w + x]; }
    uint8_t A(int x, int y) const { return alpha[static_cast<size_t>(y) * w + x]; }
    uint32_t Word(int x, int y) const { return At(x, y)[0] | (At(x, y)[1] << 8); }
    void SetWord(int x, int y, uint32_t v)
    {
        At(x, y)[0] = static_cast<uint8_t>(v);
        At(x, y)[1] = static_cast<uint8_t>(v >> 8);
    }
    bool operator==(const Pic&) const = default;
};

enum class AlphaKind { Runs, Random, Zero, Opaque };

inline uint8_t AlphaValue(std::mt19937& rng, int kind)
{
    return kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
}

// Fills the picture's pixels with random bytes and its plane by kind: runs
// of 0, of 255 and of random values (uniform, mixed and edge groups).
// The padding and spare rows get random bytes too, so that a routine that
// writes there, or a copy that leaves out what it should copy, shows.
inline void FillRandom(CDirectDrawSurface& s, std::mt19937& rng, AlphaKind kind = AlphaKind::Runs)
{
    uint8_t* bits = s.Lock();
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(s.GetPitch()) * (s.GetHeight() + 2); ++i)
        bits[i] = static_cast<uint8_t>(rng());
    s.Unlock();
    CAlphaPlane& plane = s.GetAlphaPlane();
    if (!plane.IsEmpty())
        for (int i = 0; i < 2 * plane.GetWidth(); ++i)
            plane.GetBits()[static_cast<size_t>(plane.GetWidth()) * plane.GetHeight() + i] = static_cast<uint8_t>(rng());
    for (int y = 0; y < plane.GetHeight(); ++y) {
        uint8_t* row = plane.GetLine(y);
        int x = 0;
        while (x < plane.GetWidth()) {
            const int run = 1 + static_cast<int>(rng() % 9);
            const int k = kind == AlphaKind::Runs ? static_cast<int>(rng() % 4)
                          : kind == AlphaKind::Random ? 2
                          : kind == AlphaKind::Zero   ? 0
                                                      : 1;
            for (int i = 0; i < run && x < plane.GetWidth(); ++i, ++x)
                row[x] = AlphaValue(rng, k);
        }
    }
}

inline std::unique_ptr<CDirectDrawSurface> MakeSurface(int code, int w, int h, std::mt19937& rng,
                                                       AlphaKind kind = AlphaKind::Runs)
{
    auto s = std::make_unique<CDirectDrawSurface>();
    EXPECT_EQ(s->Create(w, h, CDirectDrawSurface::kCapsSystemMemory, code), 0);
    FillRandom(*s, rng, kind);
    return s;
}

inline Pic Snap(CDirectDrawSurface& s)
{
    Pic p;
    p.code = s.GetPixelFormat();
    p.w = s.GetWidth();
    p.h = s.GetHeight();
    p.bpp = Bpp(p.code);
    p.px.resize(static_cast<size_t>(p.w) * p.h * p.bpp);
    const uint8_t* bits = s.Lock();
    for (int y = 0; y < p.h; ++y)
        std::copy_n(bits + static_cast<ptrdiff_t>(y) * s.GetPitch(), p.w * p.bpp, p.At(0, y));
    s.Unlock();
    for (int y = 0; y < p.h + 2; ++y)
        for (int i = y < p.h ? p.w * p.bpp : 0; i < s.GetPitch(); ++i)
            p.outside.push_back(bits[static_cast<ptrdiff_t>(y) * s.GetPitch() + i]);
    const CAlphaPlane& plane = s.GetAlphaPlane();
    p.alpha.resize(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h && y < plane.GetHeight(); ++y)
        std::copy_n(plane.GetLine(y), std::min(p.w, plane.GetWidth()), &p.A(0, y));
    if (!plane.IsEmpty()) {
        const uint8_t* spare = plane.GetBits() + static_cast<size_t>(plane.GetWidth()) * plane.GetHeight();
        p.outside.insert(p.outside.end(), spare, spare + 2 * plane.GetWidth());
    }
    return p;
}

// The visible pixels and plane only: for pictures made apart, whose row
// padding and spare rows need not agree.
inline Pic SnapVisible(CDirectDrawSurface& s)
{
    Pic p = Snap(s);
    p.outside.clear();
    return p;
}

// The first pixel that differs, for a readable failure.
inline std::string FirstDifference(const Pic& got, const Pic& want)
{
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x) {
            for (int k = 0; k < want.bpp; ++k)
                if (got.At(x, y)[k] != want.At(x, y)[k])
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") byte " + std::to_string(k) +
                           ": got " + std::to_string(got.At(x, y)[k]) + ", want " + std::to_string(want.At(x, y)[k]);
            if (got.A(x, y) != want.A(x, y))
                return "plane (" + std::to_string(x) + ", " + std::to_string(y) + "): got " +
                       std::to_string(got.A(x, y)) + ", want " + std::to_string(want.A(x, y));
        }
    for (size_t i = 0; i < want.outside.size() && i < got.outside.size(); ++i)
        if (got.outside[i] != want.outside[i])
            return "byte " + std::to_string(i) + " of the row padding and spare rows: got " +
                   std::to_string(got.outside[i]) + ", want " + std::to_string(want.outside[i]);
    return "same";
}

// The formulas, from their definitions.
inline int Mul(int c, int a) { return g_BlendMul[c * 256 + a]; }
inline int Inv(int c, int a) { return g_BlendInv[c * 256 + a]; }
inline int Table(int d, int s, int a) { return Mul(s, a) + Inv(d, a); }
inline int Mmx(int d, int s, int a) { return (d * (255 - a) + s * a) >> 8; }
inline int Lerp(int x, int y, int t) { return ((y - x) * t + (x + 1) * 255) >> 8; }
inline int Product(int p, int a) { return ((p + (p != 0)) * (a + (a != 0))) >> 8; }
inline uint32_t RedMask(int code) { return code == 565 ? 0xF800 : 0x7C00; }
inline uint32_t GreenMask(int code) { return code == 565 ? 0x07E0 : 0x03E0; }
// The 16-bit blend: d towards s at weight w (0..256), per field.
inline uint32_t Blend16(int code, uint32_t d, uint32_t s, uint32_t w)
{
    uint32_t out = 0;
    for (uint32_t m : {RedMask(code), GreenMask(code), 0x1Fu})
        out |= (((s & m) * w + (d & m) * (256 - w)) >> 8) & m;
    return out;
}
inline uint8_t Bil(int fx, int fy, int tl, int tr, int bl, int br)
{
    uint8_t out;
    Bilinear(&out, fx, fy, tl, tr, bl, br, g_BlendProd);
    return out;
}

// One row of bytes blended by per-byte alpha with the group rule of the MMX
// paths from the row's first byte, the table blend after the last group.
inline void MmxGroupRow(uint8_t* d, const uint8_t* s, const std::vector<int>& a, int bytes)
{
    const int grouped = bytes / 8 * 8;
    for (int g = 0; g < grouped; g += 8) {
        const bool all0 = std::all_of(a.begin() + g, a.begin() + g + 8, [](int v) { return v == 0; });
        const bool all255 = std::all_of(a.begin() + g, a.begin() + g + 8, [](int v) { return v == 255; });
        for (int k = g; k < g + 8; ++k)
            d[k] = all0 ? d[k] : all255 ? s[k] : static_cast<uint8_t>(Mmx(d[k], s[k], a[k]));
    }
    for (int k = grouped; k < bytes; ++k)
        d[k] = static_cast<uint8_t>(Table(d[k], s[k], a[k]));
}

// The part of (dx, dy, w, h) <- (sx, sy) that lies inside both pictures.
struct Clip {
    int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};
inline Clip ClipBoth(int dx, int dy, int w, int h, int dstW, int dstH, int sx, int sy, int srcW, int srcH)
{
    const int i0 = std::max({0, -dx, -sx}), j0 = std::max({0, -dy, -sy});
    const int i1 = std::min({w, dstW - dx, srcW - sx}), j1 = std::min({h, dstH - dy, srcH - sy});
    Clip c{dx + i0, dy + j0, sx + i0, sy + j0, i1 - i0, j1 - j0};
    if (c.empty())
        c = Clip{};
    return c;
}

// Rectangles that cover the clip cases: inside, cut at each side and
// corner, larger than both pictures, outside, empty and negative sizes.
struct Rect {
    int dx, dy, w, h, sx, sy;
};
inline std::vector<Rect> ClipCases(int W, int H)
{
    return {{3, 2, 17, 9, 1, 2},    {0, 0, W, H, 0, 0},       {-5, 3, 20, 8, 2, 1},  {4, -3, 13, 9, 0, 5},
            {W - 7, 2, 19, 6, 3, 0}, {2, H - 4, 11, 12, 1, 1}, {-6, -7, W + 20, H + 20, 0, 0},
            {1, 1, 23, 10, -4, -2}, {5, 3, 30, 12, 20, 2},    {W + 1, 0, 10, 10, 0, 0}, {0, -20, 10, 10, 0, 0},
            {3, 3, 0, 5, 0, 0},     {3, 3, 5, -2, 0, 0},      {0, 0, 1, 1, 0, 0},    {W - 1, H - 1, 9, 9, 2, 3}};
}

// Runs body(mmx) for both formula paths at every SIMD level the processor has.
template <class F>
void ForEachPath(F&& body)
{
    for (int mmx : {1, 0})
        for (auto level : {pixelrows::SimdLevel::Portable, pixelrows::SimdLevel::Sse2, pixelrows::SimdLevel::Avx2}) {
            if (static_cast<int>(level) > static_cast<int>(pixelrows::DetectedSimdLevel()))
                continue;
            pixelrows::SetSimdLevel(level);
            CDIB::SetMmxOverride(mmx);
            SCOPED_TRACE(std::string(mmx ? "mmx" : "table") + " level " + std::to_string(static_cast<int>(level)));
            body(mmx != 0);
        }
    pixelrows::SetSimdLevel(pixelrows::DetectedSimdLevel());
    CDIB::SetMmxOverride(-1);
}

}  // namespace blittest
