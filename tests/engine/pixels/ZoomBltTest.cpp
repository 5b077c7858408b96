// The zoom blits in every format and SIMD level against the per-pixel walk
// of their definition (16.16 steps, Bilinear through the product table, the
// lerp of the 565 paths), with the edge sample repeated where the footprint
// leaves the sampled rectangle; every clip case; then the fixed values.

#include "tests/engine/pixels/BlitFixture.h"

#include <cstring>

using namespace blittest;

namespace {

// Checks the zoom blits by recomputing each result pixel by pixel in plain scalar code and
// comparing whole pictures. A case fills the destination at random, takes a snapshot, runs the
// real blit, lets RefZoom draw the same ZoomCase into the snapshot, and compares the two. The
// snapshot has to come after the fill and before the blit, so that clipped and skipped pixels are
// compared as well. ForEachPath repeats the cases at each SIMD level against that one reference.
// The last tests check return codes, huge rectangles and a few fixed values without the walk.
struct ZoomCase {
    int x, y;          // destination position
    int sx, sy, sw, sh;  // sampled source rectangle (already cut to the source)
    int dw, dh;        // zoomed size
    int constAlpha;    // 0: by the sampled alpha
    // Moves each colour toward its maximum by colour times alpha, instead of blending toward the
    // source colour.
    bool lighten;
    // Adds the interpolated alpha to the destination's plane, before constAlpha is applied, and
    // stops at 255.
    bool accumulate;
};

// Lightens one field of a 16-bit pixel: shift moves it down to 0..max, and the result goes back in
// place. Dividing by max + 1 keeps it within the field while the scaled source is at most max.
// With d = 10, s = 31, max = 31 and p = 255, sp is 31 * 255 >> 8 = 30, and 10 + 21 * 30 / 32 gives
// 29.
uint32_t Lighten16(uint32_t d, uint32_t s, int shift, uint32_t max, int p)
{
    const uint32_t df = d >> shift;
    const uint32_t sp = std::min<uint32_t>(255, ((s >> shift) * static_cast<uint32_t>(p)) >> 8);
    return (df + (max - df) * sp / (max + 1)) << shift;
}

// Draws z into d one destination pixel at a time. dw and dh must be above zero, since both steps
// divide by them.
void RefZoom(Pic& d, const Pic& s, const ZoomCase& z)
{
    // The step is rounded down, so i * xstep stays below sw << 16 and the column never passes
    // lastC. For 13 columns zoomed to 19 it is 851968 / 19 = 44840. The 64-bit shift keeps wide
    // rectangles from overflowing.
    const uint32_t xstep = static_cast<uint32_t>((uint64_t(z.sw) << 16) / z.dw);
    const uint32_t ystep = static_cast<uint32_t>((uint64_t(z.sh) << 16) / z.dh);
    const int lastC = z.sx + z.sw - 1, lastR = z.sy + z.sh - 1;
    for (int j = 0; j < z.dh; ++j) {
        const int Y = z.y + j;
        // Clipping only skips pixels. The source position still counts from the unclipped corner,
        // so a cut picture shows the same samples as an uncut one.
        if (Y < 0 || Y >= d.h)
            continue;
        const uint32_t v = (uint32_t(z.sy) << 16) + j * ystep;
        const int r = v >> 16, r1 = std::min(r + 1, lastR), fy = (v >> 8) & 255;
        for (int i = 0; i < z.dw; ++i) {
            const int X = z.x + i;
            if (X < 0 || X >= d.w)
                continue;
            const uint32_t u = (uint32_t(z.sx) << 16) + i * xstep;
            // The whole part picks the column and the next eight bits are the weight of its right
            // neighbour. With a step of 44840, i = 2 gives 89680: column 1, fx 94. The neighbour
            // stops at the edge of the sampled rectangle, even where the source goes on beyond it.
            const int c = u >> 16, c1 = std::min(c + 1, lastC), fx = (u >> 8) & 255;
            const int a00 = s.A(c, r), a10 = s.A(c1, r), a01 = s.A(c, r1), a11 = s.A(c1, r1);
            int a;
            if (d.code == 565) {
                // 565 skips a pixel only when all four samples are transparent, so a clear pixel
                // beside a visible one can still draw.
                if (a00 + a10 + a01 + a11 == 0)
                    continue;
                a = Lerp(Lerp(a00, a10, fx), Lerp(a01, a11, fx), fy);
            } else {
                // The other formats decide by the top-left sample alone: where it is 0 nothing is
                // drawn, whatever the neighbours hold. The skip also leaves the destination's
                // plane as it was.
                if (a00 == 0)
                    continue;
                a = Bil(fx, fy, a00, a10, a01, a11);
            }
            const int p = z.constAlpha ? Product(a, z.constAlpha) : a;
            // The blends need a weight of at most 255 so that 255 - w cannot go negative.
            // Lightening takes the unclamped p and limits its own product.
            const int w = std::min(p, 255);
            if (d.bpp == 2) {
                const uint32_t ul = s.Word(c, r), ur = s.Word(c1, r), ll = s.Word(c, r1), lr = s.Word(c1, r1);
                const uint32_t dv = d.Word(X, Y);
                // The fields are interpolated where they sit in the word, so fraction bits fall
                // into the field below. Masking with m at the end drops them before the three
                // fields are joined.
                const uint32_t masks[3] = {RedMask(d.code), GreenMask(d.code), 0x1F};
                const int shifts[3] = {d.code == 565 ? 11 : 10, 5, 0};
                const uint32_t maxima[3] = {31, d.code == 565 ? 63u : 31u, 31};
                uint32_t out = 0;
                for (int f = 0; f < 3; ++f) {
                    const uint32_t m = masks[f];
                    int colour;
                    if (d.code == 565) {
                        colour = Lerp(Lerp(ul & m, ur & m, fx), Lerp(ll & m, lr & m, fx), fy);
                    } else {
                        // The weights add up to 255 but the shift divides by 256, so each pass
                        // loses a little. A full 555 red of 0x7C00 becomes 31620 after the first
                        // pass and 31496 after the second, which is field value 30 instead of 31.
                        const uint32_t t0 = ((ul & m) * (255 - fx) + (ur & m) * fx) >> 8;
                        const uint32_t t1 = ((ll & m) * (255 - fx) + (lr & m) * fx) >> 8;
                        colour = static_cast<int>((t0 * (255 - fy) + t1 * fy) >> 8);
                    }
                    if (z.lighten)
                        out |= Lighten16(dv & m, static_cast<uint32_t>(colour), shifts[f], maxima[f], p) & m;
                    else if (d.code == 565)
                        out |= static_cast<uint32_t>(Lerp(static_cast<int>(dv & m), colour, w)) & m;
                    else
                        out |= ((static_cast<uint32_t>(colour) * w + (dv & m) * (255 - w)) >> 8) & m;
                }
                d.SetWord(X, Y, out);
            } else {
                // Only three bytes are written, so the fourth byte of an 8888 pixel keeps its old
                // value.
                for (int k = 0; k < 3; ++k) {
                    const int colour = Bil(fx, fy, s.At(c, r)[k], s.At(c1, r)[k], s.At(c, r1)[k], s.At(c1, r1)[k]);
                    uint8_t& out = d.At(X, Y)[k];
                    // Lightening by bytes: out = 100, colour = 200 and p = 128 give 200 * 128 >> 8
                    // = 100, then 155 * 100 >> 8 = 60, so 160.
                    if (z.lighten)
                        out = static_cast<uint8_t>(out + (((255 - out) * std::min(255, (colour * p) >> 8)) >> 8));
                    else
                        out = static_cast<uint8_t>(Table(out, colour, w));
                }
            }
            if (z.accumulate)
                d.A(X, Y) = static_cast<uint8_t>(std::min(d.A(X, Y) + a, 255));
        }
    }
}

}  // namespace

TEST(ZoomBlt, WholeSourceZoomsMatchTheWalkInEveryFormatAndClipCase)
{
    std::mt19937 rng(31);
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 41, 23, rng);
        auto src = MakeSurface(code, 13, 9, rng);
        // One snapshot of the source serves all cases, because only the destination is refilled
        // and drawn on.
        const Pic source = Snap(*src);
        ForEachPath([&](bool) {
            // The positions are inside, cut at each edge, or outside, and some change with the
            // scale. At (-40, 0) the 13 columns stay hidden at 1024, but at 3333 they become 42
            // and two of them show.
            for (int scale : {1024, 1536, 512, 700, 2048, 3333, 333})
                for (auto [x, y] : {std::pair{3, 2}, {-7, 4}, {30, -5}, {35, 18}, {-40, 0}, {0, 23}})
                    for (bool accumulate : {true, false}) {
                        SCOPED_TRACE("scale " + std::to_string(scale) + " at " + std::to_string(x) + "," +
                                     std::to_string(y) + (accumulate ? " accum" : ""));
                        FillRandom(*dst, rng);
                        Pic want = Snap(*dst);
                        const int dw = 13 * scale / 1024, dh = 9 * scale / 1024;
                        const bool inside = x < 41 && y < 23 && x + dw > 0 && y + dh > 0;
                        const int result = accumulate ? dst->ZoomAlphaBltAccum(x, y, src.get(), scale)
                                                      : dst->ZoomAlphaBlt(x, y, src.get(), scale);
                        // For a picture wholly outside, RefZoom changes nothing, so the comparison
                        // below also proves that the blit left the destination alone.
                        EXPECT_EQ(result, inside ? 0 : 3);
                        // The DIB twin always adds into its plane.
                        RefZoom(want, source, ZoomCase{x, y, 0, 0, 13, 9, dw, dh, 0, false, accumulate || code == 0});
                        const Pic got = Snap(*dst);
                        ASSERT_TRUE(got == want) << FirstDifference(got, want);
                    }
        });
    }
}

TEST(ZoomBlt, ZoomBitBltAlphaMatchesTheWalkFromItsOwnRectangle)
{
    std::mt19937 rng(32);
    for (int code : {8888, 888, 565, 555}) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 37, 21, rng);
        auto src = MakeSurface(code, 19, 14, rng);
        const Pic source = Snap(*src);
        struct Sub {
            int sx, sy, sw, sh;
        };
        ForEachPath([&](bool) {
            // The third rectangle runs past the 19 by 14 source and is cut to 11 by 9. The last is
            // a single corner pixel, which is its own neighbour on every side and shrinks to
            // nothing at scales below 1024.
            for (Sub sub : {Sub{0, 0, 19, 14}, Sub{3, 2, 10, 7}, Sub{8, 5, 30, 30}, Sub{18, 13, 1, 1}})
                for (int scale : {1024, 1000, 1536, 512, 2500})
                    for (int alpha : {1, 128, 255})
                        for (int mode : {0, 1}) {
                            SCOPED_TRACE("rect " + std::to_string(sub.sx) + "," + std::to_string(sub.sy) + " scale " +
                                         std::to_string(scale) + " alpha " + std::to_string(alpha) + " mode " +
                                         std::to_string(mode));
                            FillRandom(*dst, rng);
                            Pic want = Snap(*dst);
                            // x runs from -8 to 31 and y from -6 to 17, so the picture may be cut
                            // on any side.
                            const int x = static_cast<int>(rng() % 40) - 8, y = static_cast<int>(rng() % 24) - 6;
                            const int result = dst->ZoomBitBltAlpha(x, y, src.get(), sub.sx, sub.sy, sub.sw,
                                                                    sub.sh, scale, alpha, mode);
                            const int sw = std::min(sub.sw, 19 - sub.sx), sh = std::min(sub.sh, 14 - sub.sy);
                            // The constant is 1/1024, and k is exact for these scales. A height of
                            // 7 at 1536 gives 7 * 1.5 = 10.5, cut to 10.
                            const float k = static_cast<float>(scale * 0.0009765625);
                            const int dw = static_cast<int>(sw * k), dh = static_cast<int>(sh * k);
                            const bool inside = x < 37 && y < 21 && x + dw > 0 && y + dh > 0;
                            // The width is judged before the height, so the 1 by 1 rectangle at
                            // 512 answers 1, not 2.
                            EXPECT_EQ(result, dw == 0 ? 1 : dh == 0 ? 2 : inside ? 0 : 3);
                            // An empty size would make RefZoom divide by zero. Without the call,
                            // want stays at the starting picture and the blit must not have drawn.
                            if (dw > 0 && dh > 0)
                                RefZoom(want, source, ZoomCase{x, y, sub.sx, sub.sy, sw, sh, dw, dh, alpha, mode != 0,
                                                               false});
                            const Pic got = Snap(*dst);
                            ASSERT_TRUE(got == want) << FirstDifference(got, want);
                        }
        });
    }
}

// A character-like plane: rows with transparent sides of every length, a
// row transparent all through, the rest runs of 0, 255 and mixed values.
void SpritePlane(CDirectDrawSurface& s)
{
    CAlphaPlane& plane = s.GetAlphaPlane();
    // Row y is cleared for y pixels on the left and y % 4 on the right, so row 6 loses six and
    // two.
    for (int y = 0; y < plane.GetHeight(); ++y)
        for (int x = 0; x < plane.GetWidth(); ++x)
            if (y == 3 || x < y || x >= plane.GetWidth() - y % 4)
                plane.GetLine(y)[x] = 0;
}

// Every visible width 1..33 (each residue of the 4- and 8-column groups and
// of the 8-, 16- and 32-byte groups of every pixel size), cut at the left and
// at the right edge, at the scales a zoom view meets.
TEST(ZoomBlt, EveryWidthResidueAtEveryLevelWithTransparentSides)
{
    std::mt19937 rng(35);
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 37, 6, rng);
        auto src = MakeSurface(code, 23, 9, rng);
        SpritePlane(*src);
        const Pic source = Snap(*src);
        ForEachPath([&](bool) {
            for (int scale : {600, 768, 1536, 2386}) {
                const int dw = 23 * scale / 1024, dh = 9 * scale / 1024;
                // The first x leaves k columns before the right edge of the 37 wide destination,
                // the second leaves the last k columns at the left. At scale 600 dw is 13, so k =
                // 5 gives x = -8 and columns 8 to 12 are visible. Where k exceeds dw, the picture
                // is simply uncut.
                for (int k = 1; k <= 33; ++k)
                    for (int x : {37 - k, k - dw}) {
                        SCOPED_TRACE("scale " + std::to_string(scale) + " width " + std::to_string(k) + " at " +
                                     std::to_string(x));
                        // Starting 0, 1 or 2 rows above the top also varies which row is drawn
                        // first.
                        const int y = -(k % 3);
                        FillRandom(*dst, rng);
                        Pic want = Snap(*dst);
                        dst->ZoomAlphaBltAccum(x, y, src.get(), scale);
                        RefZoom(want, source, ZoomCase{x, y, 0, 0, 23, 9, dw, dh, 0, false, true});
                        Pic got = Snap(*dst);
                        ASSERT_TRUE(got == want) << FirstDifference(got, want);
                        // ZoomBitBltAlpha leaves a format 0 destination unchanged, as the Answers
                        // test checks, so there is nothing to compare with the walk.
                        if (code == 0)
                            continue;
                        for (int mode : {0, 1}) {
                            SCOPED_TRACE("ZoomBitBltAlpha mode " + std::to_string(mode));
                            FillRandom(*dst, rng);
                            want = Snap(*dst);
                            const float f = static_cast<float>(scale * 0.0009765625);
                            // The rectangle leaves out a column on each side and the top row, so a
                            // sample taken past its left, right or top edge would read different
                            // pixels. It is also narrower than the whole source: at 600 bw is 12
                            // against a dw of 13, so the left-edge case with k = 1 draws nothing.
                            const int bw = static_cast<int>(21 * f), bh = static_cast<int>(8 * f);
                            dst->ZoomBitBltAlpha(x, y, src.get(), 1, 1, 21, 8, scale, 200, mode);
                            RefZoom(want, source, ZoomCase{x, y, 1, 1, 21, 8, bw, bh, 200, mode != 0, false});
                            got = Snap(*dst);
                            ASSERT_TRUE(got == want) << FirstDifference(got, want);
                        }
                    }
            }
        });
    }
}

// Transparent sides from none to most of a wide row, which the spans pass
// over in steps of several sizes.
TEST(ZoomBlt, WideTransparentSidesAtEveryLevel)
{
    std::mt19937 rng(36);
    for (int code : {8888, 888}) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 90, 12, rng);
        auto src = MakeSurface(code, 101, 12, rng);
        CAlphaPlane& plane = src->GetAlphaPlane();
        // Most of these lengths lie on or next to 32 and 64. Each row takes its right side from
        // five entries further on, so left and right differ.
        const int sides[12] = {0, 1, 31, 32, 33, 40, 63, 64, 65, 70, 96, 5};
        for (int y = 0; y < plane.GetHeight(); ++y)
            for (int x = 0; x < plane.GetWidth(); ++x) {
                uint8_t& a = plane.GetLine(y)[x];
                // When both sides together cover the 101 columns the row is fully transparent, as
                // in row 4 with 33 and 70.
                if (x < sides[y] || x >= plane.GetWidth() - sides[(y + 5) % 12])
                    a = 0;
                else if (x == sides[y] || x == plane.GetWidth() - 1 - sides[(y + 5) % 12])
                    a = static_cast<uint8_t>(1 + rng() % 255);  // the first drawn column
            }
        // Must follow the changes to the plane, or the walk would use the old alpha.
        const Pic source = Snap(*src);
        ForEachPath([&](bool) {
            for (int scale : {600, 768, 1024, 1536})
                for (int x : {0, -3}) {
                    SCOPED_TRACE("scale " + std::to_string(scale) + " at " + std::to_string(x));
                    const int dw = 101 * scale / 1024, dh = 12 * scale / 1024;
                    FillRandom(*dst, rng);
                    Pic want = Snap(*dst);
                    dst->ZoomAlphaBltAccum(x, 0, src.get(), scale);
                    RefZoom(want, source, ZoomCase{x, 0, 0, 0, 101, 12, dw, dh, 0, false, true});
                    const Pic got = Snap(*dst);
                    ASSERT_TRUE(got == want) << FirstDifference(got, want);
                }
        });
    }
}

TEST(ZoomBlt, Answers)
{
    std::mt19937 rng(33);
    auto dst = MakeSurface(8888, 16, 16, rng), src = MakeSurface(8888, 10, 10, rng);
    EXPECT_EQ(dst->ZoomAlphaBltAccum(0, 0, src.get(), 100), 1);  // 10 * 100 / 1024 = 0
    auto flat = MakeSurface(8888, 10, 1, rng);
    EXPECT_EQ(dst->ZoomAlphaBlt(0, 0, flat.get(), 1000), 2);    // height 1 * 1000 / 1024 = 0
    EXPECT_EQ(dst->ZoomAlphaBlt(16, 0, src.get(), 1024), 3);
    EXPECT_EQ(dst->ZoomAlphaBlt(0, 0, src.get(), 0x7FFFFFFF), 3);  // too large to draw
    // Alpha 0 and 256 both answer 0. Neither is compared with the walk, where a constAlpha of 0
    // means the sampled alpha alone.
    EXPECT_EQ(dst->ZoomBitBltAlpha(0, 0, src.get(), 0, 0, 10, 10, 1024, 0, 0), 0);
    EXPECT_EQ(dst->ZoomBitBltAlpha(0, 0, src.get(), 0, 0, 10, 10, 1024, 256, 0), 0);
    EXPECT_EQ(dst->ZoomBitBltAlpha(0, 0, src.get(), 0, 0, 10, 10, 100, 128, 0), 1);
    EXPECT_EQ(dst->ZoomBitBltAlpha(0, 0, src.get(), 0, 0, 10, 0, 1024, 128, 0), 2);
    auto dib = MakeSurface(0, 16, 16, rng);
    const Pic before = Snap(*dib);
    // Source and destination are the same surface here. The answer is 0, yet the picture must stay
    // as it was.
    EXPECT_EQ(dib->ZoomBitBltAlpha(0, 0, dib.get(), 0, 0, 10, 10, 1024, 128, 0), 0);
    EXPECT_TRUE(Snap(*dib) == before);
}

TEST(ZoomBlt, ZoomBitBltAlphaCutsHugeRectanglesWithoutWrapping)
{
    // sx + sw past the 32-bit range still means "to the source's edge".
    std::mt19937 rng(34);
    for (int code : {8888, 565}) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto src = MakeSurface(code, 12, 9, rng);
        auto dst = MakeSurface(code, 20, 16, rng);
        auto expected = MakeSurface(code, 20, 16, rng);
        const Pic before = Snap(*dst);
        ASSERT_EQ(expected->ZoomBitBltAlpha(0, 0, src.get(), 0, 0, 0, 0, 1024, 128, 0), 1);
        // Gives both destinations the same starting pixels; otherwise the areas outside the zoom
        // would differ.
        ASSERT_EQ(expected->Blt(0, 0, 20, 16, dst.get(), 0, 0, 0), 0);
        // 7 by 6 is exactly what is left of the 12 by 9 source from (5, 3), so this is the result
        // the oversized call has to match.
        ASSERT_EQ(expected->ZoomBitBltAlpha(1, 2, src.get(), 5, 3, 7, 6, 1536, 200, 0), 0);
        EXPECT_EQ(dst->ZoomBitBltAlpha(1, 2, src.get(), 5, 3, 0x7FFFFFFF, 0x7FFFFFFF, 1536, 200, 0), 0);
        const Pic got = Snap(*dst), want = Snap(*expected);
        EXPECT_TRUE(got.px == want.px) << FirstDifference(got, want);
        // Guards against a false pass in which both calls answer 0 and draw nothing.
        EXPECT_FALSE(got.px == before.px);
        // The smallest int plus 0x7FFFFFFF is -1, so the rectangle ends before column 0. Nothing
        // is left of its width and the answer is 1.
        EXPECT_EQ(dst->ZoomBitBltAlpha(0, 0, src.get(), -0x7FFFFFFF - 1, 0, 0x7FFFFFFF, 9, 1024, 128, 0), 1);
    }
}

TEST(ZoomBlt, ValuesTheFormulasFix)
{
    std::mt19937 rng(34);
    // Twice over the same spot with alpha 200: the plane goes 0, 200, 255.
    for (int code : {8888, 0}) {
        auto dst = MakeSurface(code, 4, 4, rng), src = MakeSurface(code, 4, 4, rng);
        dst->GetAlphaPlane().Fill(0);
        src->GetAlphaPlane().Fill(200);
        // At 1024 the step is exactly 65536, so both fractions stay 0 and each pixel reads its own
        // sample.
        dst->ZoomAlphaBltAccum(0, 0, src.get(), 1024);
        EXPECT_EQ(dst->GetAlphaPlane().GetLine(1)[1], 200);
        dst->ZoomAlphaBltAccum(0, 0, src.get(), 1024);
        EXPECT_EQ(dst->GetAlphaPlane().GetLine(1)[1], 255);
    }
    // 565: an opaque 0xF800 comes out with red 0xF000, the lerp's pull on large fields.
    auto d565 = MakeSurface(565, 2, 2, rng), s565 = MakeSurface(565, 2, 2, rng);
    const uint16_t red[4] = {0xF800, 0xF800, 0xF800, 0xF800};
    std::memcpy(s565->Lock(), red, 4);
    // Four bytes are one row of two pixels. The second row starts a pitch further on, which need
    // not be four bytes.
    std::memcpy(s565->Lock() + s565->GetPitch(), red, 4);
    s565->GetAlphaPlane().Fill(255);
    d565->ZoomAlphaBlt(0, 0, s565.get(), 1024);
    uint16_t got;
    std::memcpy(&got, d565->Lock(), 2);
    EXPECT_EQ(got & 0xF800, 0xF000);
    // At scale 1024 the 8888 zoom is the table-path alpha blit of the source
    // in the colour bytes (the fourth byte stays).
    auto a = MakeSurface(8888, 32, 32, rng), b = MakeSurface(8888, 32, 32, rng), src = MakeSurface(8888, 32, 32, rng);
    const Pic start = Snap(*a);
    b->Blt(0, 0, 32, 32, a.get(), 0, 0, 0);
    a->ZoomAlphaBlt(0, 0, src.get(), 1024);
    // Forces the table path for this one blit. The setting is static, so it has to go back to -1
    // or later blits would keep it.
    CDIB::SetMmxOverride(0);
    b->Blt(0, 0, 32, 32, src.get(), 0, 0, 2);
    CDIB::SetMmxOverride(-1);
    const Pic za = Snap(*a), zb = Snap(*b);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(za.At(x, y)[k], zb.At(x, y)[k]) << x << "," << y;
            // The fourth byte is checked against the picture before the zoom, not against b,
            // because the two blits are only expected to agree in the colour bytes.
            ASSERT_EQ(za.At(x, y)[3], start.At(x, y)[3]);
        }
}
