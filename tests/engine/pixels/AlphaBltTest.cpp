// Blt mode 2 (InnerAlphaBlt) and BitBltAlpha in every format, on both
// formula paths and every SIMD level, against the formulas over random
// pictures and every clip case; then the values the formulas fix.

#include "tests/engine/pixels/BlitFixture.h"

#include <cstring>

using namespace blittest;

namespace {

// The expected picture of an alpha blit of the clipped rectangle c; constAlpha
// < 0 for the plane alone (Blt mode 2), else BitBltAlpha's alpha product.
void RefAlphaBlit(Pic& d, const Pic& s, const Clip& c, bool mmx, int constAlpha)
{
    // The clip must already lie inside both pictures, since rows are addressed directly. The blend
    // reads the old destination from d, so d has to be a snapshot taken before the real blit.
    for (int j = 0; j < c.h; ++j) {
        // One weight per byte, not per pixel: the byte formulas work on runs of bytes that may
        // begin or end inside a pixel.
        std::vector<int> a(static_cast<size_t>(c.w) * d.bpp);
        for (int i = 0; i < c.w; ++i) {
            const int p = s.A(c.sx + i, c.sy + j);
            int weight;
            // 16-bit weights run from 0 to 256, so full alpha can reach the source exactly: plane
            // byte 255 becomes 256, 1 becomes 2 and 0 stays 0. The byte formats keep the plane
            // byte as it is and cap the product at 255.
            if (d.bpp == 2)
                weight = constAlpha < 0 ? p + (p != 0) : Product(p, constAlpha);
            else
                weight = constAlpha < 0 ? p : std::min(Product(p, constAlpha), 255);
            for (int k = 0; k < d.bpp; ++k)
                a[static_cast<size_t>(i) * d.bpp + k] = weight;
        }
        uint8_t* dr = d.At(c.dx, c.dy + j);
        const uint8_t* sr = s.At(c.sx, c.sy + j);
        // A 16-bit pixel is blended as a whole word, so only the first of its two equal weights,
        // a[2 * i], is used.
        if (d.bpp == 2) {
            for (int i = 0; i < c.w; ++i)
                d.SetWord(c.dx + i, c.dy + j,
                          Blend16(d.code, d.Word(c.dx + i, c.dy + j), s.Word(c.sx + i, c.sy + j), a[2 * i]));
        } else if (d.code == 0) {
            // The DIB format has one formula on both paths, so mmx is not consulted.
            for (int k = 0; k < 3 * c.w; ++k)
                dr[k] = static_cast<uint8_t>(Lerp(dr[k], sr[k], a[k]));
        } else if (mmx) {
            // The whole row goes in at once because the result of a byte depends on the other
            // weights in its group. Groups are counted from the clipped left edge, so a wrong clip
            // would also change the values.
            MmxGroupRow(dr, sr, a, c.w * d.bpp);
        } else {
            for (int k = 0; k < c.w * d.bpp; ++k)
                dr[k] = static_cast<uint8_t>(Table(dr[k], sr[k], a[k]));
        }
    }
}

}  // namespace

// Every width 1..33 at a few start columns: each residue of the 8-byte
// groups of the MMX formulas and of the 16- and 32-byte vectors.
TEST(AlphaBlt, EveryWidthResidueAtEveryLevel)
{
    // A fixed seed makes a failing picture come back on the next run.
    std::mt19937 rng(43);
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 40, 3, rng);
        auto src = MakeSurface(code, 40, 3, rng);
        const Pic source = Snap(*src);
        ForEachPath([&](bool mmx) {
            for (int w = 1; w <= 33; ++w)
                for (int alpha : {-1, 160}) {
                    // BitBltAlpha refuses code 0, so there is no drawing to compare.
                    if (alpha >= 0 && code == 0)
                        continue;
                    SCOPED_TRACE("width " + std::to_string(w) + " alpha " + std::to_string(alpha));
                    // The start columns vary with the width but never cause clipping: dx is at
                    // most 6, and 6 + 33 = 39 still fits in 40. The width under test is thus the
                    // width drawn.
                    const int dx = w % 7, sx = w % 5;
                    FillRandom(*dst, rng);
                    // Must come between the random fill and the blit, because the expected picture
                    // starts from the same old pixels that the blit reads.
                    Pic want = Snap(*dst);
                    if (alpha < 0)
                        dst->Blt(dx, 0, w, 3, src.get(), sx, 0, 2);
                    else
                        dst->BitBltAlpha(dx, 0, w, 3, src.get(), sx, 0, alpha);
                    RefAlphaBlit(want, source, ClipBoth(dx, 0, w, 3, 40, 3, sx, 0, 40, 3), mmx, alpha);
                    const Pic got = Snap(*dst);
                    ASSERT_TRUE(got == want) << FirstDifference(got, want);
                }
        });
    }
}

TEST(AlphaBlt, ModeTwoMatchesTheFormulasInEveryFormatAndClipCase)
{
    std::mt19937 rng(42);
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        // The two pictures differ in size, so a rectangle can be cut by the destination, by the
        // source or by both.
        auto dst = MakeSurface(code, 37, 13, rng);
        auto src = MakeSurface(code, 29, 11, rng);
        // Taken once, as the source is only read during the runs.
        const Pic source = Snap(*src);
        ForEachPath([&](bool mmx) {
            for (const Rect& r : ClipCases(37, 13)) {
                SCOPED_TRACE("rect " + std::to_string(r.dx) + "," + std::to_string(r.dy) + " " + std::to_string(r.w) +
                             "x" + std::to_string(r.h) + " from " + std::to_string(r.sx) + "," + std::to_string(r.sy));
                FillRandom(*dst, rng);
                Pic want = Snap(*dst);
                dst->Blt(r.dx, r.dy, r.w, r.h, src.get(), r.sx, r.sy, 2);
                RefAlphaBlit(want, source, ClipBoth(r.dx, r.dy, r.w, r.h, 37, 13, r.sx, r.sy, 29, 11), mmx, -1);
                const Pic got = Snap(*dst);
                ASSERT_TRUE(got == want) << FirstDifference(got, want);
            }
        });
    }
}

TEST(AlphaBlt, BitBltAlphaMatchesTheFormulasInEveryFormatAndClipCase)
{
    std::mt19937 rng(7);
    // Code 0 is missing because BitBltAlpha refuses it; BitBltAlphaRefusals covers that case.
    for (int code : {8888, 888, 565, 555}) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 37, 13, rng);
        auto src = MakeSurface(code, 29, 11, rng);
        const Pic source = Snap(*src);
        ForEachPath([&](bool mmx) {
            for (const Rect& r : ClipCases(37, 13))
                for (int alpha : {0, 1, 128, 254, 255}) {
                    SCOPED_TRACE("rect " + std::to_string(r.dx) + "," + std::to_string(r.dy) + " " +
                                 std::to_string(r.w) + "x" + std::to_string(r.h) + " alpha " + std::to_string(alpha));
                    FillRandom(*dst, rng);
                    Pic want = Snap(*dst);
                    const Clip c = ClipBoth(r.dx, r.dy, r.w, r.h, 37, 13, r.sx, r.sy, 29, 11);
                    // A rectangle with nothing left after clipping returns 1, otherwise 0. The
                    // pictures are compared in both cases, so a refused call must not have drawn.
                    EXPECT_EQ(dst->BitBltAlpha(r.dx, r.dy, r.w, r.h, src.get(), r.sx, r.sy, alpha), c.empty() ? 1 : 0);
                    RefAlphaBlit(want, source, c, mmx, alpha);
                    const Pic got = Snap(*dst);
                    ASSERT_TRUE(got == want) << FirstDifference(got, want);
                }
        });
    }
}

TEST(AlphaBlt, BitBltAlphaMatchesTheFormulasAtEveryAlpha)
{
    std::mt19937 rng(8);
    for (int code : {8888, 888, 565, 555}) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 45, 6, rng);
        auto src = MakeSurface(code, 45, 6, rng);
        const Pic source = Snap(*src);
        ForEachPath([&](bool mmx) {
            for (int alpha = 0; alpha <= 255; ++alpha) {
                // dx is 0 to 8 and w is 1 to 36, so the right edge is at most 44 of 45 columns and
                // nothing is clipped. Rows 1 to 4 are drawn, leaving rows 0 and 5 to reveal a blit
                // that strays.
                const int dx = static_cast<int>(rng() % 9), w = 1 + static_cast<int>(rng() % 36);
                SCOPED_TRACE("alpha " + std::to_string(alpha));
                FillRandom(*dst, rng);
                Pic want = Snap(*dst);
                dst->BitBltAlpha(dx, 1, w, 4, src.get(), 0, 0, alpha);
                RefAlphaBlit(want, source, ClipBoth(dx, 1, w, 4, 45, 6, 0, 0, 45, 6), mmx, alpha);
                const Pic got = Snap(*dst);
                ASSERT_TRUE(got == want) << FirstDifference(got, want);
            }
        });
    }
}

TEST(AlphaBlt, BitBltAlphaRefusals)
{
    std::mt19937 rng(9);
    auto surface = MakeSurface(8888, 8, 8, rng);
    // A surface cannot be its own source; this has its own code, 4, apart from the 1 for other
    // refusals.
    EXPECT_EQ(surface->BitBltAlpha(0, 0, 4, 4, surface.get(), 0, 0, 128), 4);
    auto dib = MakeSurface(0, 8, 8, rng);
    auto dibSource = MakeSurface(0, 8, 8, rng);
    const Pic before = Snap(*dib);
    EXPECT_EQ(dib->BitBltAlpha(0, 0, 4, 4, dibSource.get(), 0, 0, 128), 1);
    // The refusal has to come before any pixel is written.
    EXPECT_TRUE(Snap(*dib) == before);
}

// The other tests compare the blits with the reference formulas; this one pins the results to
// literal numbers, so an error shared by both sides would still show.
TEST(AlphaBlt, ValuesTheFormulasFix)
{
    // 565: weight 2 for plane byte 1, P = 65 for p = A = 128.
    EXPECT_EQ(Blend16(565, 0x0000, 0xF800, 2), 0x0000u);
    // Red is 31 in 0xF800: 31 * 65 / 256 is 7 after cutting, and 7 << 11 is 0x3800. With weight 2
    // the same sum cuts to 0.
    EXPECT_EQ(Blend16(565, 0x0000, 0xF800, 65), 0x3800u);
    EXPECT_EQ(Product(128, 128), 65);
    EXPECT_EQ(Product(254, 255), 255);
    // The product can reach 256, which the 16-bit blend uses as it is and RefAlphaBlit caps at 255
    // for byte formats.
    EXPECT_EQ(Product(255, 255), 256);

    std::mt19937 rng(1);
    // 888, MMX path: three pixels with alpha 0, 128, 0 over 100: the group of
    // 8 bytes is mixed, so its alpha-0 bytes become 99; the ninth byte is the
    // tail and keeps 100 through the table blend.
    auto dst = MakeSurface(888, 3, 1, rng), src = MakeSurface(888, 3, 1, rng);
    // Nine bytes are the three 3-byte pixels of the row.
    auto setRow = [](CDirectDrawSurface& s, uint8_t value) {
        uint8_t* p = s.Lock();
        std::fill_n(p, 9, value);
        s.Unlock();
    };
    const uint8_t planeRow[3] = {0, 128, 0};
    std::copy_n(planeRow, 3, src->GetAlphaPlane().GetLine(0));
    // The path is forced by hand because the expected numbers differ. At plane byte 128, halfway
    // from 100 to 200, the group formula gives 149 and the table gives 150.
    for (int mmx : {1, 0}) {
        CDIB::SetMmxOverride(mmx);
        setRow(*dst, 100);
        setRow(*src, 200);
        dst->Blt(0, 0, 3, 1, src.get(), 0, 0, 2);
        const uint8_t* p = dst->Lock();
        const std::vector<uint8_t> got(p, p + 9);
        dst->Unlock();
        if (mmx)
            EXPECT_EQ(got, (std::vector<uint8_t>{99, 99, 99, 149, 149, 149, 99, 99, 100}));
        else
            EXPECT_EQ(got, (std::vector<uint8_t>{100, 100, 100, 150, 150, 150, 100, 100, 100}));
    }
    // 8888: the fourth byte is blended with the colour bytes, and opaque
    // groups copy the source exactly.
    auto d4 = MakeSurface(8888, 2, 1, rng), s4 = MakeSurface(8888, 2, 1, rng);
    // Two pixels fill exactly one 8-byte group, so there is no tail. 0x64 is 100 and 0xC8 is 200.
    const uint32_t dv[2] = {0x64646464, 0x64646464}, sv[2] = {0xC8C8C8C8, 0xC8C8C8C8};
    for (int mmx : {1, 0}) {
        CDIB::SetMmxOverride(mmx);
        for (uint8_t plane : {uint8_t{255}, uint8_t{128}}) {
            std::memcpy(d4->Lock(), dv, 8);
            d4->Unlock();
            std::memcpy(s4->Lock(), sv, 8);
            s4->Unlock();
            std::fill_n(s4->GetAlphaPlane().GetLine(0), 2, plane);
            d4->Blt(0, 0, 2, 1, s4.get(), 0, 0, 2);
            uint32_t got[2];
            std::memcpy(got, d4->Lock(), 8);
            d4->Unlock();
            // Opaque gives the source on both paths. At 128 the paths part by one again, 0x95
            // being 149 and 0x96 being 150, and the fourth byte follows the other three.
            const uint32_t want = plane == 255 ? 0xC8C8C8C8 : mmx ? 0x95959595 : 0x96969696;
            EXPECT_EQ(got[0], want) << "mmx " << mmx << " plane " << int(plane);
            EXPECT_EQ(got[1], want);
        }
    }
    // The override is static and outlives the test, so it must be reset here. The checks above are
    // all EXPECT, so a failed one does not skip this line.
    CDIB::SetMmxOverride(-1);
}

TEST(AlphaBlt, ModeTwoMatchesTheFormulasAtEveryPlaneValue)
{
    // Rows of 257 pixels whose plane walks through every value 0..255, shifted
    // per row so that each value meets every position in a group.
    std::mt19937 rng(10);
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 257, 8, rng);
        auto src = MakeSurface(code, 257, 8, rng);
        // 7 shares no factor with 256, so 256 neighbouring columns give each byte value once: 0,
        // 7, 14 and so on, wrapping at x = 37 to 3.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 257; ++x)
                src->GetAlphaPlane().GetLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 3);
        // Has to follow the loop above, or the reference would work with the old plane.
        const Pic source = Snap(*src);
        ForEachPath([&](bool mmx) {
            FillRandom(*dst, rng);
            Pic want = Snap(*dst);
            // Uses source columns 0 to 255, a full cycle of plane values, and leaves destination
            // column 0 undrawn, so a write to the left of the rectangle is noticed.
            dst->Blt(1, 0, 256, 8, src.get(), 0, 0, 2);
            RefAlphaBlit(want, source, ClipBoth(1, 0, 256, 8, 257, 8, 0, 0, 257, 8), mmx, -1);
            const Pic got = Snap(*dst);
            ASSERT_TRUE(got == want) << FirstDifference(got, want);
        });
    }
}

// Here the expected picture comes from Blt and not from the formulas. Both calls run on the same
// path, so the test need not know which one is active.
TEST(AlphaBlt, InnerAlphaBltStaysInsideBothPicturesWhenGivenAnUnclippedRectangle)
{
    // Blt clips before it calls InnerAlphaBlt; a direct caller that does not
    // gets the same clipped drawing, never rows before or after the pictures.
    std::mt19937 rng(11);
    struct Call {
        int dx, dy, w, h, sx, sy;
    };
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto src = MakeSurface(code, 8, 5, rng);
        auto dst = MakeSurface(code, 10, 6, rng);
        auto expected = MakeSurface(code, 10, 6, rng);
        // In turn: over the left edge, over the right and bottom edges, a negative source origin,
        // sizes whose sum with the origin passes the int range, and the smallest int as dx, which
        // leaves nothing to draw.
        for (Call c : {Call{-3, 1, 8, 5, 0, 0}, Call{6, 4, 8, 5, 0, 0}, Call{0, 0, 8, 5, -2, -1},
                       Call{2, 1, 0x7FFFFFFF, 0x7FFFFFFF, 3, 2}, Call{-0x7FFFFFFF - 1, 0, 8, 5, 0, 0}}) {
            FillRandom(*dst, rng);
            // A plain copy in mode 0 gives both surfaces the same starting pixels, which the blend
            // then reads.
            ASSERT_EQ(expected->Blt(0, 0, 10, 6, dst.get(), 0, 0, 0), 0);
            expected->Blt(c.dx, c.dy, c.w, c.h, src.get(), c.sx, c.sy, 2);
            // Returns 0 even when clipping leaves nothing, unlike BitBltAlpha, which returns 1.
            EXPECT_EQ(dst->InnerAlphaBlt(c.dx, c.dy, c.w, c.h, src.get(), c.sx, c.sy), 0);
            const Pic got = Snap(*dst), want = Snap(*expected);
            ASSERT_TRUE(got.px == want.px) << c.dx << "," << c.dy << " " << FirstDifference(got, want);
        }
    }
}
