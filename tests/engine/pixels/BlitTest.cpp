// Blt, CDIB::Blt and StretchBlt against references written from their
// formulas, over random pictures, every format, both paths and a table of
// clip cases.
#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/BlendTables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using platform::kPixelFormat555;
using platform::kPixelFormat565;
using platform::kPixelFormat888;
using platform::kPixelFormat8888;

// A picture as plain pixel values in its format, plus an alpha plane.
struct Grid {
    // Pixels lie row by row without padding, each value holding the pixel's bytes with the first
    // byte lowest. The plane has one byte per pixel in the same order; GetGrid leaves it empty, so
    // Alpha may only be called on grids from RandomGrid.
    int width = 0, height = 0, format = 0;
    std::vector<std::uint32_t> px;
    std::vector<std::uint8_t> alpha;
    std::uint32_t& At(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t Alpha(int x, int y) const { return alpha[static_cast<std::size_t>(y) * width + x]; }
};

int Bytes(int format) { return platform::BytesPerPixel(format); }

// The value starts at 0 because only 2, 3 or 4 bytes are copied over it. The bytes above them
// therefore read as 0, and values of every format can be compared as plain integers.
std::uint32_t LoadPixel(const std::uint8_t* p, int bytes)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, bytes);
    return v;
}

// Writes just the low bytes of the value, so storing a 3-byte pixel leaves the next pixel's first
// byte alone.
void StorePixel(std::uint8_t* p, int bytes, std::uint32_t v) { std::memcpy(p, &v, bytes); }

// The colour keys, written out per format.
bool IsKey(int format, std::uint32_t v)
{
    switch (format) {
    // The top byte of an 8888 pixel takes no part in the test: 0xAB00FF00 is as much a key as
    // 0x0000FF00. The other formats compare the whole value, so a 555 pixel with bit 15 set is not
    // a key.
    case kPixelFormat8888: return (v & 0xFFFFFF) == 0x00FF00;
    case kPixelFormat888: return v == 0x00FF00;
    case 0: return v == 0x00FF00;
    case kPixelFormat565: return v == 0x07E0;
    case kPixelFormat555: return v == 0x03E0;
    }
    return false;
}

std::uint32_t KeyOf(int format)
{
    switch (format) {
    case kPixelFormat565: return 0x07E0;
    case kPixelFormat555: return 0x03E0;
    default: return 0x00FF00;
    }
}

// Makes about a quarter of the pixels the colour key, since plain random values would almost never
// hit it and the keyed modes would then look like plain copies. Everything is drawn from the
// caller's generator in a fixed order, so a given seed repeats the same pictures.
Grid RandomGrid(int w, int h, int format, std::mt19937& random)
{
    Grid g{w, h, format, {}, {}};
    g.px.resize(static_cast<std::size_t>(w) * h);
    g.alpha.resize(g.px.size());
    // Cuts the random value to the format's bytes. Without it the expected values would carry high
    // bits that StorePixel drops and LoadPixel returns as 0, and comparisons would fail.
    const std::uint32_t mask = Bytes(format) == 4 ? 0xFFFFFFFFu : Bytes(format) == 3 ? 0xFFFFFFu : 0xFFFFu;
    for (auto& v : g.px) {
        const std::uint32_t r = random();
        v = r & mask;
        // A key in 8888 gets a random top byte, so a routine that compares all 32 bits is caught.
        // In the 16-bit formats some other pixels become near misses one bit from the key, such as
        // 0x07E1 in 565, which must still be drawn.
        if (r % 4 == 0)
            v = KeyOf(format) | (format == kPixelFormat8888 ? (random() & 0xFF000000u) : 0);
        else if (r % 7 == 0 && Bytes(format) == 2)
            v = KeyOf(format) ^ 1;
    }
    // Runs of 0, runs of 255 and mixed values, so 8-byte groups come uniform and mixed.
    std::size_t i = 0;
    while (i < g.alpha.size()) {
        const int kind = static_cast<int>(random() % 3);
        // Runs are 1 to 12 pixels long. At 4 bytes a pixel a group of 8 bytes covers two pixels,
        // so a run of three or more of one value holds at least one whole uniform group, wherever
        // the groups begin.
        const std::size_t run = 1 + random() % 12;
        for (std::size_t k = 0; k < run && i < g.alpha.size(); ++k, ++i)
            g.alpha[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(random());
    }
    return g;
}

// Returns void because ASSERT_NE needs it; a failure there leaves this helper only and the calling
// test goes on. The surface must be at least as large as the grid and have the grid's format,
// since the offsets are worked out from the grid.
void PutGrid(CDirectDrawSurface& s, const Grid& g)
{
    std::uint8_t* bits = s.Lock();
    ASSERT_NE(bits, nullptr);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            StorePixel(bits + y * s.GetPitch() + x * Bytes(g.format), Bytes(g.format), g.At(x, y));
    s.Unlock();
    CAlphaPlane& plane = s.GetAlphaPlane();
    // A surface without a plane keeps none. Otherwise width * height bytes are copied in one go,
    // so the plane must have the grid's size.
    if (!plane.IsEmpty())
        plane.CopyBits(g.alpha.data(), g.alpha.size());
}

// Reads the whole surface, not just the blitted part, so that a stray write outside the clipped
// rectangle shows up in the comparison. The format is passed in because it decides how many bytes
// make a pixel.
Grid GetGrid(CDirectDrawSurface& s, int format)
{
    Grid g{s.GetWidth(), s.GetHeight(), format, {}, {}};
    g.px.resize(static_cast<std::size_t>(g.width) * g.height);
    const std::uint8_t* bits = s.Lock();
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.At(x, y) = LoadPixel(bits + y * s.GetPitch() + x * Bytes(format), Bytes(format));
    s.Unlock();
    return g;
}

// Mode 2 per byte or field, straight from the formulas.
struct AlphaRef {
    int format;
    bool mmx;

    std::uint32_t Field16(std::uint32_t s, std::uint32_t d, std::uint32_t a) const
    {
        // The weight runs over 0 and 2 to 256, so both ends are exact: alpha 0 keeps the
        // destination field and alpha 255 gives the source field. In between, a blue field of 31
        // over 0 at alpha 127 gets weight 128, and 31 * 128 >> 8 is 15.
        const std::uint32_t w = a == 0 ? 0 : a + 1;
        const std::uint32_t masks[3] = {0x001F, format == kPixelFormat565 ? 0x07E0u : 0x03E0u,
                                        format == kPixelFormat565 ? 0xF800u : 0x7C00u};
        std::uint32_t out = 0;
        // Each field is blended in place, without shifting it down first. The final mask removes
        // the fraction bits that slide below the field. No mask covers bit 15 of 555, so it comes
        // out 0 even at alpha 0.
        for (std::uint32_t m : masks)
            out |= (((s & m) * w + (d & m) * (256 - w)) >> 8) & m;
        return out;
    }
    // Each product is divided and rounded down by itself, as two table lookups would do; joining
    // them into one division changes some results. With s 200, d 100 and a 128 this is 100 + 100 -
    // 50 = 150. For inputs from 0 to 255 the result stays in that range, so the caller's cast
    // loses nothing.
    static int TableBlend(int s, int d, int a) { return d + s * a / 255 - d * a / 255; }
};

// One row of mode 2 in a byte format from the row's first clipped pixel.
void AlphaRowRef(int format, bool mmx, std::vector<std::uint8_t>& d, const std::vector<std::uint8_t>& s,
                 const std::vector<std::uint8_t>& a)
{
    // Counts bytes, not pixels. The three rows must have equal length, with the alpha repeated for
    // every byte of its pixel. The result replaces d.
    const int n = static_cast<int>(d.size());
    // Format 0 has one formula whatever mmx says. The added (d + 1) * 255 makes both ends exact:
    // at alpha 0 the sum is 256 * d + 255 - d, which shifts down to d, and at alpha 255 it is (s +
    // 1) * 255, which gives s.
    if (format == 0) {
        for (int i = 0; i < n; ++i)
            d[i] = static_cast<std::uint8_t>(((s[i] - d[i]) * a[i] + (d[i] + 1) * 255) >> 8);
        return;
    }
    // Groups are counted from the clipped row's first byte and ignore pixel borders. Twenty 3-byte
    // pixels make 60 bytes: 56 go in seven groups and the last 4 take the table formula. Without
    // mmx the grouped part is empty and the table formula covers the row.
    const int grouped = mmx ? n / 8 * 8 : 0;
    for (int g = 0; g < grouped; g += 8) {
        // Uniform groups need their own handling because the shifted formula is not exact at its
        // ends: d 200 at alpha 0 gives 200 * 255 >> 8 = 199. An all-zero group therefore leaves d
        // alone and an all-255 group copies s, while a transparent byte in a mixed group does lose
        // one.
        bool zero = true, full = true;
        for (int k = 0; k < 8; ++k) {
            zero = zero && a[g + k] == 0;
            full = full && a[g + k] == 255;
        }
        for (int k = 0; k < 8; ++k) {
            const int i = g + k;
            if (zero)
                continue;
            d[i] = full ? s[i] : static_cast<std::uint8_t>((d[i] * (255 - a[i]) + s[i] * a[i]) >> 8);
        }
    }
    // The bytes after the last full group differ in rounding from the grouped ones, so where a row
    // ends decides which result a pixel gets.
    for (int i = grouped; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(AlphaRef::TableBlend(s[i], d[i], a[i]));
}

// One width and height serve both pictures, as these blits do not scale. The order of the fields
// is that of Blt's arguments with the source left out.
struct Clip {
    int dx, dy, w, h, sx, sy;
};

// Destination 37 x 23, source 29 x 31.
const Clip kClips[] = {
    {3, 2, 20, 15, 4, 5},        // inside both
    {-5, 4, 20, 10, 0, 0},       // crosses the destination's left edge
    {30, 4, 20, 10, 0, 0},       // right edge
    {3, -7, 20, 15, 0, 0},       // top edge
    {3, 18, 20, 15, 0, 0},       // bottom edge
    {-10, -10, 80, 80, -3, -3},  // every edge of both
    {2, 2, 15, 10, -4, 3},       // crosses the source's left edge
    {2, 2, 15, 10, 20, 3},       // source right edge
    {2, 2, 15, 10, 3, -6},       // source top edge
    {2, 2, 15, 10, 3, 25},       // source bottom edge
    {37, 0, 5, 5, 0, 0},         // right of the destination
    {-20, 0, 20, 5, 0, 0},       // left of it, touching
    {0, 23, 5, 5, 0, 0},         // below it
    {0, 0, 5, 5, 29, 0},         // right of the source
    {0, 0, 5, 5, 0, -5},         // above the source
    {4, 4, 0, 5, 0, 0},          // empty width
    {4, 4, 5, 0, 0, 0},          // empty height
    {4, 4, -3, 5, 0, 0},         // negative width
    {INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX, INT_MIN / 2, INT_MIN / 2},  // huge, covering
    {INT_MAX - 5, 0, INT_MAX, 5, 0, 0},                                      // huge, outside
    {0, 0, 1, 1, 28, 30},        // the last source pixel
};

// Blt on grids: per pixel, independent of ClipBlt. Returns the clipped
// rectangle (left, top, right, bottom), all 0 when nothing is left.
RECT ReferenceBlt(Grid& dst, const Grid& src, const Clip& c, int mode, bool mmx)
{
    // Changes dst into the expected picture. Both grids must share one format, since the key test
    // and the byte count come from dst alone. They must also be separate objects, or pixels
    // already written would be read again as source.
    RECT out{};
    std::int64_t x0, y0, x1, y1;
    // Surviving offsets form a rectangle; find it by intervals to allow huge inputs.
    auto range = [](std::int64_t d, std::int64_t s, std::int64_t n, std::int64_t dl, std::int64_t sl, std::int64_t& lo,
                    std::int64_t& hi) {
        // Keeps the offsets i with 0 <= i < n for which both d + i and s + i lie inside their
        // pictures. For the case {-5, 4, 20, 10, 0, 0} the columns give lo = 5 and hi = min(20,
        // 42, 29) = 20, so destination columns 0 to 14 are written.
        lo = std::max<std::int64_t>({0, -d, -s});
        hi = std::min<std::int64_t>({n, dl - d, sl - s});
    };
    std::int64_t ilo, ihi, jlo, jhi;
    range(c.dx, c.sx, c.w, dst.width, src.width, ilo, ihi);
    range(c.dy, c.sy, c.h, dst.height, src.height, jlo, jhi);
    // Zero and negative sizes need no check of their own: hi is then at most n, so at most 0,
    // while lo is never below 0.
    if (ilo >= ihi || jlo >= jhi)
        return out;
    x0 = c.dx + ilo;
    x1 = c.dx + ihi;
    y0 = c.dy + jlo;
    y1 = c.dy + jhi;
    // The casts back to int are exact, because after clipping the corners lie within the
    // destination. Right and bottom are exclusive.
    out = RECT{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
    const int bytes = Bytes(dst.format);
    for (std::int64_t j = jlo; j < jhi; ++j) {
        const int dy = static_cast<int>(c.dy + j), sy = static_cast<int>(c.sy + j);
        // Byte formats are blended a row at a time, since the rounding of a byte depends on its
        // place in the clipped row and on its neighbours' alpha. The 16-bit formats have no such
        // rule and go pixel by pixel below.
        if (mode == 2 && bytes != 2) {
            std::vector<std::uint8_t> d, s, a;
            for (std::int64_t i = ilo; i < ihi; ++i) {
                const int dx = static_cast<int>(c.dx + i), sx = static_cast<int>(c.sx + i);
                // The pixel's alpha is repeated once per byte, including the fourth byte of 8888,
                // which is blended like a colour.
                for (int k = 0; k < bytes; ++k) {
                    d.push_back(static_cast<std::uint8_t>(dst.At(dx, dy) >> (8 * k)));
                    s.push_back(static_cast<std::uint8_t>(src.At(sx, sy) >> (8 * k)));
                    a.push_back(src.Alpha(sx, sy));
                }
            }
            AlphaRowRef(dst.format, mmx, d, s, a);
            // The same counter runs on across pixels, so the bytes must be taken out in exactly
            // the order they were pushed above.
            std::size_t n = 0;
            for (std::int64_t i = ilo; i < ihi; ++i) {
                std::uint32_t v = 0;
                for (int k = 0; k < bytes; ++k)
                    v |= std::uint32_t(d[n++]) << (8 * k);
                dst.At(static_cast<int>(c.dx + i), dy) = v;
            }
            continue;
        }
        for (std::int64_t i = ilo; i < ihi; ++i) {
            const int dx = static_cast<int>(c.dx + i), sx = static_cast<int>(c.sx + i);
            const std::uint32_t s = src.At(sx, sy);
            // Mode 0 copies, mode 2 blends the 16-bit fields, and the remaining modes tested, 1
            // and 3, share the last branch and skip source pixels that equal the key.
            if (mode == 0)
                dst.At(dx, dy) = s;
            else if (mode == 2)
                dst.At(dx, dy) = AlphaRef{dst.format, mmx}.Field16(s, dst.At(dx, dy), src.Alpha(sx, sy));
            else if (!IsKey(dst.format, s))
                dst.At(dx, dy) = s;
        }
    }
    return out;
}

struct BltCase {
    int format;
    int mode;
    // Passed to SetMmxOverride as it is: 1 forces the MMX formulas and 0 the table ones.
    int mmx;
};

class BltAgainstReference : public testing::TestWithParam<BltCase> {};

TEST_P(BltAgainstReference, EveryClipCase)
{
    const BltCase p = GetParam();
    CDIB::SetMmxOverride(p.mmx);
    // The seed comes from the parameters, so each combination repeats its own pictures no matter
    // which other cases run.
    std::mt19937 random(p.format * 31 + p.mode * 7 + p.mmx);
    for (const Clip& c : kClips) {
        // The loop variable does not reseed the generator. Each round takes the next pictures of
        // the one stream, so a failure in a late round needs the earlier ones to be run again
        // first.
        for (int seed = 0; seed < 4; ++seed) {
            SCOPED_TRACE(testing::Message() << "clip " << c.dx << "," << c.dy << " " << c.w << "x" << c.h << " from "
                                            << c.sx << "," << c.sy << " seed " << seed);
            // Both surfaces are made afresh each round, so the dirty rectangle read at the end
            // comes from this one blit.
            CDirectDrawSurface dst, src;
            ASSERT_EQ(dst.Create(37, 23, CDirectDrawSurface::kCapsSystemMemory, p.format), 0);
            ASSERT_EQ(src.Create(29, 31, CDirectDrawSurface::kCapsSystemMemory, p.format), 0);
            Grid d = RandomGrid(37, 23, p.format, random);
            const Grid s = RandomGrid(29, 31, p.format, random);
            PutGrid(dst, d);
            PutGrid(src, s);
            // Must come after PutGrid: it turns d from the starting picture into the expected one.
            const RECT expectDirty = ReferenceBlt(d, s, c, p.mode, p.mmx != 0);
            // An empty rectangle comes back as all zeros, so comparing left and right is enough to
            // tell whether anything was left to draw. Blt is then expected to answer 1 instead of
            // 0.
            const bool any = expectDirty.right > expectDirty.left;
            EXPECT_EQ(dst.Blt(c.dx, c.dy, c.w, c.h, &src, c.sx, c.sy, p.mode), any ? 0 : 1);
            const Grid got = GetGrid(dst, p.format);
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x)
                    ASSERT_EQ(got.At(x, y), d.At(x, y)) << "pixel " << x << "," << y;
            // The dirty rectangle must be the clipped one even in the keyed modes, where some
            // pixels inside it were skipped. For a blit clipped away completely it must be all
            // zeros.
            RECT dirty;
            dst.GetDirtyRect(&dirty);
            EXPECT_EQ(dirty, expectDirty);
        }
    }
    CDIB::SetMmxOverride(-1);
}

// Four formats, four modes and two formula paths give 32 cases. Format 0 is not among them; the
// DibBlt test below covers its formulas.
std::vector<BltCase> AllBltCases()
{
    std::vector<BltCase> cases;
    for (int format : {kPixelFormat8888, kPixelFormat888, kPixelFormat565, kPixelFormat555})
        for (int mode : {0, 1, 3, 2})
            for (int mmx : {0, 1})
                cases.push_back({format, mode, mmx});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, BltAgainstReference, testing::ValuesIn(AllBltCases()),
                         [](const testing::TestParamInfo<BltCase>& info) {
                             // Test names must be unique within the suite, so all three parameters
                             // go into them, as in f565_mode2_table.
                             return "f" + std::to_string(info.param.format) + "_mode" +
                                    std::to_string(info.param.mode) + (info.param.mmx ? "_mmx" : "_table");
                         });

// The plain-DIB twin on random pictures.
TEST(DibBlt, EveryModeAndClipCaseAgainstTheReference)
{
    // Pixels are reached through PixelAddress on both sides, so the test relies on neither the
    // order nor the padding of the DIB's rows.
    std::mt19937 random(77);
    for (int mode : {0, 1, 2}) {
        for (const Clip& c : kClips) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " clip " << c.dx << "," << c.dy);
            CDIB dst, src;
            ASSERT_EQ(dst.Create(37, 23, 1, 24), 0);
            ASSERT_EQ(src.Create(29, 31, 1, 24), 0);
            Grid d = RandomGrid(37, 23, 0, random);
            const Grid s = RandomGrid(29, 31, 0, random);
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x)
                    StorePixel(dst.PixelAddress(x, y), 3, d.At(x, y));
            for (int y = 0; y < 31; ++y)
                for (int x = 0; x < 29; ++x)
                    StorePixel(src.PixelAddress(x, y), 3, s.At(x, y));
            // Only the source plane is filled, because the blend takes its alpha from there and
            // the reference never reads the destination's.
            src.GetAlphaPlane().CopyBits(s.alpha.data(), s.alpha.size());
            // The false for mmx has no effect here, since format 0 takes the first branch of
            // AlphaRowRef.
            ReferenceBlt(d, s, c, mode, false);
            dst.Blt(c.dx, c.dy, c.w, c.h, &src, c.sx, c.sy, mode);
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x)
                    ASSERT_EQ(LoadPixel(dst.PixelAddress(x, y), 3), d.At(x, y)) << x << "," << y;
        }
    }
}

TEST(DibBlt, OntoItselfDoesNothing)
{
    CDIB dib;
    ASSERT_EQ(dib.Create(4, 4, 1, 24), 0);
    // Paints the top left quarter with 9, so a blit that did run would put a 9 at (3, 3). Unlike a
    // surface, which handles overlapping blits onto itself, a plain DIB must leave its pixels as
    // they were.
    dib.FillRect(0, 0, 2, 2, 9, 9, 9);
    dib.Blt(2, 2, 2, 2, &dib, 0, 0, 0);
    EXPECT_EQ(dib.PixelAddress(3, 3)[0], 0);
}

TEST(SurfaceBlt, GoldenKeys)
{
    struct Key {
        int format;
        std::uint32_t value;
        bool skipped;
    };
    // Besides the keys themselves the table holds values one bit away, and the 565 key 0x07E0 in a
    // 555 surface, where it is an ordinary colour. This catches a key test that uses the wrong
    // format's constant or too wide a mask.
    const Key keys[] = {
        {kPixelFormat565, 0x07E0, true},      {kPixelFormat565, 0x07E1, false},     {kPixelFormat565, 0x07C0, false},
        {kPixelFormat555, 0x03E0, true},      {kPixelFormat555, 0x07E0, false},     {kPixelFormat8888, 0x0000FF00, true},
        {kPixelFormat8888, 0xAB00FF00, true}, {kPixelFormat8888, 0xAB00FF01, false}, {kPixelFormat888, 0x00FF00, true},
        {kPixelFormat888, 0x00FE00, false},
    };
    for (const Key& k : keys) {
        for (int mode : {1, 3}) {
            CDirectDrawSurface dst, src;
            ASSERT_EQ(dst.Create(1, 1, CDirectDrawSurface::kCapsSystemMemory, k.format), 0);
            ASSERT_EQ(src.Create(1, 1, CDirectDrawSurface::kCapsSystemMemory, k.format), 0);
            StorePixel(src.Lock(), Bytes(k.format), k.value);
            EXPECT_EQ(dst.Blt(0, 0, 1, 1, &src, 0, 0, mode), 0);
            // The new destination pixel is 0, and no value in the table is, so 0 can only mean
            // that the pixel was skipped. The blit itself still reports success.
            EXPECT_EQ(LoadPixel(dst.Lock(), Bytes(k.format)), k.skipped ? 0u : k.value)
                << k.format << " " << std::hex << k.value;
        }
    }
}

TEST(SurfaceBlt, ResultsWithoutPixels)
{
    CDirectDrawSurface empty, surface;
    ASSERT_EQ(surface.Create(4, 4, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 0);
    // Result 3 stands for a missing source or for either side having no pixels, and 1 for a
    // rectangle clipped away completely.
    EXPECT_EQ(surface.Blt(0, 0, 4, 4, &empty, 0, 0, 0), 3);
    EXPECT_EQ(surface.Blt(0, 0, 4, 4, nullptr, 0, 0, 0), 3);
    // Gives the surface a format code but no pixels, so this call tests a destination that cannot
    // be drawn to.
    empty.SetPixelFormat(kPixelFormat8888);
    EXPECT_EQ(empty.Blt(0, 0, 4, 4, &surface, 0, 0, 0), 3);
    EXPECT_EQ(surface.Blt(10, 0, 4, 4, &surface, 0, 0, 0), 1);
    EXPECT_EQ(surface.IsDirty(), 0);
}

TEST(SurfaceBlt, ModeTwoMarksDirtyEvenWhenNothingShows)
{
    CDirectDrawSurface dst, src;
    ASSERT_EQ(dst.Create(50, 50, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 0);
    ASSERT_EQ(src.Create(60, 60, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 0);
    // Makes the colours white but sets no alpha. The test expects the plane to count as
    // transparent, so the destination must stay 0 although the whole clipped rectangle is reported
    // dirty.
    src.Fill(255, 255, 255);
    EXPECT_EQ(dst.Blt(-10, -20, 50, 50, &src, 0, 0, 2), 0);
    RECT dirty;
    dst.GetDirtyRect(&dirty);
    // Of the 50 x 50 rectangle, 10 columns and 20 rows fall off the left and top, which leaves 40
    // x 30 at the corner.
    EXPECT_EQ(dirty, (RECT{0, 0, 40, 30}));
    EXPECT_EQ(LoadPixel(dst.Lock(), 4), 0u);
    EXPECT_EQ(dst.InnerAlphaBlt(0, 0, 1, 1, &dst, 0, 0), 4);
}

TEST(SurfaceBlt, SourceWithoutPlaneIsDrawnOpaque)
{
    CDirectDrawSurface bare, dst;
    ASSERT_EQ(bare.Create(8, 8, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 0);
    // With the plane gone there is no alpha to read, and the source pixel must arrive unchanged,
    // as if its alpha were 255.
    bare.GetAlphaPlane().Free();
    std::uint8_t* bits = bare.Lock();
    StorePixel(bits, 4, 0x123456);
    ASSERT_EQ(dst.Create(8, 8, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 0);
    EXPECT_EQ(dst.InnerAlphaBlt(0, 0, 4, 4, &bare, 0, 0), 0);
    EXPECT_EQ(LoadPixel(dst.Lock(), 4), 0x123456u);
    // A surface taken over from elsewhere has no description to read it by.
    std::unique_ptr<platform::DrawSurface> frame;
    ASSERT_EQ(platform::MemorySurface::Create(8, 8, kPixelFormat8888, platform::kCapsSystemMemory, &frame), 0);
    CDirectDrawSurface movie;
    // Ownership of the frame moves to the surface, and frame is empty afterwards.
    movie.Attach(std::move(frame), kPixelFormat8888);
    StorePixel(movie.Lock(), 4, 0x654321);
    // The call reports success but draws nothing: the pixel still holds the value of the earlier
    // blit, not 0x654321.
    EXPECT_EQ(dst.InnerAlphaBlt(0, 0, 8, 8, &movie, 0, 0), 0);
    EXPECT_EQ(LoadPixel(dst.Lock(), 4), 0x123456u);
}

// Blits of a surface onto itself behave as if through a temporary.
TEST(SurfaceBlt, OverlapOntoItself)
{
    std::mt19937 random(8);
    for (int format : {kPixelFormat8888, kPixelFormat565, kPixelFormat888})
        for (int mode : {0, 1})
            for (const Clip& c : {Clip{2, 3, 20, 10, 0, 0}, Clip{0, 0, 20, 10, 2, 3}, Clip{1, 0, 30, 5, 0, 0}}) {
                CDirectDrawSurface s;
                ASSERT_EQ(s.Create(37, 23, CDirectDrawSurface::kCapsSystemMemory, format), 0);
                Grid g = RandomGrid(37, 23, format, random);
                PutGrid(s, g);
                // The untouched copy plays the part of the temporary. The three rectangles move
                // the pixels down and right, up and left, and by one column within the same rows,
                // so no single copying direction gets them all right.
                const Grid before = g;
                ReferenceBlt(g, before, c, mode, false);
                EXPECT_EQ(s.Blt(c.dx, c.dy, c.w, c.h, &s, c.sx, c.sy, mode), 0);
                const Grid got = GetGrid(s, format);
                EXPECT_EQ(got.px, g.px) << format << " mode " << mode;
            }
}

// A DirectDraw whose surfaces record the rectangles of their scaling blits.
struct RecordingSurface : platform::DrawSurface {
    // Owns the real surface that holds the pixels; the wrapper passes most calls on to it and
    // notes the rectangles of Blt on the way.
    std::unique_ptr<platform::DrawSurface> inner;
    RECT lastDst{}, lastSrc{};
    int blits = 0;
    std::int32_t GetSurfaceDesc(platform::SurfaceDesc* d) const override { return inner->GetSurfaceDesc(d); }
    std::int32_t Lock(platform::SurfaceDesc* d, bool w) override { return inner->Lock(d, w); }
    std::int32_t Unlock() override { return inner->Unlock(); }
    std::int32_t GetDC(platform::PixelView* dc) override { return inner->GetDC(dc); }
    std::int32_t ReleaseDC() override { return inner->ReleaseDC(); }
    std::int32_t Restore() override { return 0; }
    bool IsLost() const override { return false; }
    std::int32_t Blt(const RECT* dst, platform::DrawSurface* src, const RECT* srcRect) override
    {
        lastDst = *dst;
        lastSrc = *srcRect;
        ++blits;
        // The cast holds only when the source was made by RecordingDirectDraw too. The real
        // surface needs the other real surface as its source, not the wrapper around it. Both
        // rectangles are read above and must not be null.
        auto* other = static_cast<RecordingSurface*>(src);
        return inner->Blt(dst, other->inner.get(), srcRect);
    }
};

struct RecordingDirectDraw : platform::DirectDraw {
    // Points to the surface created last without owning it. It is valid only as long as whoever
    // received the surface keeps it, and a failed creation leaves it unchanged.
    RecordingSurface* last = nullptr;
    std::int32_t CreateSurface(int w, int h, std::uint32_t caps, int format,
                               std::unique_ptr<platform::DrawSurface>* out) override
    {
        auto s = std::make_unique<RecordingSurface>();
        const std::int32_t r = platform::MemorySurface::Create(w, h, format, caps, &s->inner);
        if (r != 0)
            return r;
        last = s.get();
        *out = std::move(s);
        return 0;
    }
};

TEST(StretchBlt, RectanglesInDestinationScale)
{
    RecordingDirectDraw dd;
    CDirectDrawSurface big, thumb;
    ASSERT_EQ(big.CreateSurface(&dd, 800, 600, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 0);
    ASSERT_EQ(thumb.CreateSurface(&dd, 128, 96, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 0);
    // Must be read after thumb is created, since each creation replaces it; this way it records
    // the blits that arrive at thumb.
    RecordingSurface* rec = dd.last;
    EXPECT_EQ(thumb.StretchBlt(0, 0, 128, 96, &big, 0, 0, 800, 600), 0);
    EXPECT_EQ(rec->lastDst, (RECT{0, 0, 128, 96}));
    EXPECT_EQ(rec->lastSrc, (RECT{0, 0, 800, 600}));
    // Cut by 10 at the left: the source shrinks by 10 / kx in source scale.
    EXPECT_EQ(thumb.StretchBlt(-10, 0, 128, 96, &big, 0, 0, 800, 600), 0);
    // The scale is 128 / 800 = 0.16. Cutting 10 destination columns skips 10 / 0.16 = 62.5 source
    // columns, cut to 62, and the remaining 118 columns need 737.5, cut to 737. The source's right
    // edge is therefore 62 + 737 = 799, not 800.
    EXPECT_EQ(rec->lastDst, (RECT{0, 0, 118, 96}));
    EXPECT_EQ(rec->lastSrc, (RECT{62, 0, 799, 600}));

    // An empty size on either side gives 1, and a rectangle wholly outside the destination gives
    // 2.
    EXPECT_EQ(thumb.StretchBlt(0, 0, 0, 96, &big, 0, 0, 800, 600), 1);
    EXPECT_EQ(thumb.StretchBlt(0, 0, 128, 96, &big, 0, 0, 0, 600), 1);
    EXPECT_EQ(thumb.StretchBlt(200, 0, 128, 96, &big, 0, 0, 800, 600), 2);
    const int before = rec->blits;
    // The source rectangle runs from 700 to 1500 in a picture 800 wide. It has to be cut, but a
    // part remains, so exactly one more blit must reach the surface.
    EXPECT_EQ(thumb.StretchBlt(0, 0, 128, 96, &big, 700, 0, 800, 600), 0);
    EXPECT_EQ(rec->blits, before + 1);
}

TEST(StretchBlt, NearestPixelsAndNoReadsOutside)
{
    CDirectDrawSurface src, dst;
    ASSERT_EQ(src.Create(4, 2, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat565), 0);
    ASSERT_EQ(dst.Create(8, 4, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat565), 0);
    std::uint8_t* s = src.Lock();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            StorePixel(s + y * src.GetPitch() + 2 * x, 2, static_cast<std::uint32_t>(10 * y + x + 1));
    // Each source pixel has its own value, 1 to 4 in the first row and 11 to 14 in the second. At
    // twice the size, destination pixel (5, 3) must come from (2, 1) and hold 13.
    ASSERT_EQ(dst.StretchBlt(0, 0, 8, 4, &src, 0, 0, 4, 2), 0);
    const std::uint8_t* d = dst.Lock();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(LoadPixel(d + y * dst.GetPitch() + 2 * x, 2), static_cast<std::uint32_t>(10 * (y / 2) + x / 2 + 1));
    // A source rectangle past the source is cut at its edge, the destination with it.
    dst.Fill(0, 0, 0);
    // Only columns 2 and 3 of the source exist, so at scale 2 the picture fills destination
    // columns 0 to 3: 3 at the top left, 14 at column 3 of the last row. Column 4 must keep the 0
    // from Fill. The address d from the earlier Lock is used again, so the pixels must not move in
    // between.
    ASSERT_EQ(dst.StretchBlt(0, 0, 8, 4, &src, 2, 0, 4, 2), 0);
    EXPECT_EQ(LoadPixel(d, 2), 3u);
    EXPECT_EQ(LoadPixel(d + 3 * dst.GetPitch() + 6, 2), 14u);
    EXPECT_EQ(LoadPixel(d + 8, 2), 0u);
}

TEST(StretchBlt, CodeZeroGoesToTheDib)
{
    CDirectDrawSurface src, dst;
    ASSERT_EQ(src.Create(2, 2, CDirectDrawSurface::kCapsSystemMemory, 0), 0);
    ASSERT_EQ(dst.Create(4, 4, CDirectDrawSurface::kCapsSystemMemory, 0), 0);
    // Only source pixel (1, 1) is coloured, and it must fill the lower right quarter, (2, 2) to
    // (3, 3). The colour's last argument ends up in byte 0 and its first in byte 2, hence 70 and
    // 50 below.
    src.FillRect(1, 1, 1, 1, 50, 60, 70);
    EXPECT_EQ(dst.StretchBlt(0, 0, 4, 4, &src, 0, 0, 2, 2), 0);
    EXPECT_EQ(dst.PixelAddress(3, 3)[0], 70);
    EXPECT_EQ(dst.PixelAddress(2, 2)[2], 50);
    EXPECT_EQ(dst.PixelAddress(1, 1)[0], 0);
}

}  // namespace
