// BlendBlt and MaskBlend in every format, on both formula paths and every
// SIMD level, against the formulas over random pictures; every alpha, every
// clip case, odd widths; then the values the formulas fix and the refusals.

#include "tests/engine/pixels/BlitFixture.h"

#include <cstring>

using namespace blittest;

namespace {

// Only bpp bytes are copied into a zeroed value, so the unused bytes of a narrower pixel are 0 and
// two loads are equal exactly when the pixels' bytes are.
uint32_t Load(const Pic& p, int x, int y)
{
    uint32_t v = 0;
    std::memcpy(&v, p.At(x, y), p.bpp);
    return v;
}

// The expected picture of BlendBlt and its answer.
RECT RefBlend(Pic& d, const Pic& a, const Pic& b, int ax, int ay, int w, int h, int bx, int by, int alpha, bool mmx)
{
    // Format 0 is the plain DIB. It skips both shortcuts below, so at alpha 0 and 255 it still
    // goes through the clip and answers the clipped rectangle, where a surface answers an empty
    // one.
    const bool dib = d.code == 0;
    if (!dib && alpha == 0)
        return RECT{};
    // An opaque blend on a surface is a row copy of B. A takes no part, not even in the clip, so
    // an A of 20x9 does not limit what is copied into a 37x13 destination. The answer is empty
    // although pixels changed.
    if (!dib && alpha == 255) {
        const Clip c = ClipBoth(ax, ay, w, h, d.w, d.h, bx, by, b.w, b.h);
        for (int j = 0; j < c.h; ++j)
            std::memcpy(d.At(c.dx, c.dy + j), b.At(c.sx, c.sy + j), static_cast<size_t>(c.w) * d.bpp);
        return RECT{};
    }
    // A is read at the destination's own coordinates, so the area has to fit the smaller of the
    // two pictures. With a destination of 37x13 and an A of 20x9, columns from 20 and rows from 9
    // stay as they were.
    const Clip c = ClipBoth(ax, ay, w, h, std::min(d.w, a.w), std::min(d.h, a.h), bx, by, b.w, b.h);
    if (c.empty())
        return RECT{};
    for (int j = 0; j < c.h; ++j)
        for (int i = 0; i < c.w; ++i) {
            const int x = c.dx + i, y = c.dy + j;
            if (d.bpp == 2) {
                // The weight is out of 256. The MMX path takes alpha as it is, the other path
                // alpha + 1, so the same call may differ by a step per channel between the paths.
                const uint32_t w16 = static_cast<uint32_t>(mmx ? alpha : alpha + 1);
                d.SetWord(x, y, Blend16(d.code, a.Word(x, y), b.Word(c.sx + i, c.sy + j), w16));
                continue;
            }
            for (int k = 0; k < d.bpp; ++k) {
                const int av = a.At(x, y)[k], bv = b.At(c.sx + i, c.sy + j)[k];
                uint8_t& out = d.At(x, y)[k];
                // The table formula is exact at both ends and needs no special case. The MMX
                // formula shifts by 8 and would lose one there, 200 at alpha 255 giving 199, so a
                // DIB keeps or copies the byte at the ends instead. Surfaces never get here with
                // alpha 0 or 255.
                if (!mmx)
                    out = static_cast<uint8_t>(Table(av, bv, alpha));
                else if (dib && alpha == 0)
                    ;  // the group rule: alpha 0 everywhere keeps the destination
                else if (dib && alpha == 255)
                    out = static_cast<uint8_t>(bv);
                else
                    out = static_cast<uint8_t>(Mmx(av, bv, alpha));
            }
        }
    // The answer is in destination coordinates, with right and bottom one past the last pixel
    // written.
    return RECT{c.dx, c.dy, c.dx + c.w, c.dy + c.h};
}

bool SameRect(const RECT& x, const RECT& y)
{
    return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
}

// The expected picture of MaskBlend over the whole of A's size.
void RefMask(Pic& d, const Pic& a, const Pic& b, const std::vector<uint8_t>& mask, bool mmx)
{
    for (int y = 0; y < a.h; ++y) {
        // The MMX path blends only whole groups by its own formula and leaves the end of each row
        // to the table. A DIB groups by 8 pixels of 3 bytes, the other formats by 8 bytes. Eleven
        // pixels wide, a DIB has 24 of 33 bytes grouped, and a 4-byte format 40 of 44.
        const int bytes = a.w * d.bpp;
        const int grouped = !mmx ? 0 : d.code == 0 ? a.w / 8 * 24 : bytes / 8 * 8;
        for (int x = 0; x < a.w; ++x) {
            // The mask holds one byte per pixel and its rows follow each other without padding, a
            // destination width apart.
            const int m = mask[static_cast<size_t>(y) * d.w + x];
            if (d.bpp == 2) {
                // The 16-bit weight is the same on both paths here, unlike in BlendBlt. Adding one
                // to every value but 0 makes 255 a full 256, while 0 still means A alone.
                d.SetWord(x, y, Blend16(d.code, a.Word(x, y), b.Word(x, y), static_cast<uint32_t>(m + (m != 0))));
                continue;
            }
            for (int k = 0; k < d.bpp; ++k) {
                const int byte = x * d.bpp + k;
                const int av = a.At(x, y)[k], bv = b.At(x, y)[k];
                d.At(x, y)[k] = static_cast<uint8_t>(byte < grouped ? Mmx(av, bv, m) : Table(av, bv, m));
            }
        }
    }
}

// Widths of every residue of the 8-byte groups of the MMX formulas and the
// 16- and 32-byte vectors, in pixels of each size, and one wide row.
std::vector<int> WidthsOfEveryResidue()
{
    std::vector<int> widths;
    // 33 consecutive widths give every remainder of 32, so each possible row tail occurs,
    // including none at all.
    for (int w = 1; w <= 33; ++w)
        widths.push_back(w);
    // 801 is a hundred groups of 8 pixels and one more, so a long grouped run is followed by a
    // tail of a single pixel.
    widths.push_back(801);
    return widths;
}

}  // namespace

TEST(BlendBlt, EveryWidthResidueAtEveryLevel)
{
    std::mt19937 rng(12);
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 40, 3, rng);
        auto a = MakeSurface(code, 40, 3, rng);
        auto b = MakeSurface(code, 40, 3, rng);
        // The sources are captured once, before any blend, and every expected picture is computed
        // from these copies. A blend that wrote into A or B would make later comparisons fail.
        const Pic pa = Snap(*a), pb = Snap(*b);
        ForEachPath([&](bool mmx) {
            for (int w = 1; w <= 33; ++w)
                for (int alpha : {77, 255}) {
                    SCOPED_TRACE("width " + std::to_string(w) + " alpha " + std::to_string(alpha));
                    // The destination start moves with w % 7 and the start in B with w % 5, so the
                    // two rows are misaligned in different ways. The furthest column reached is 38
                    // of 40, so nothing is clipped and each width is blended in full.
                    const int dx = w % 7;
                    // Fresh noise each time, so a blend that does nothing cannot pass on the
                    // pixels left by the previous round. The whole picture is compared, which also
                    // shows writes outside the rectangle.
                    FillRandom(*dst, rng);
                    Pic want = Snap(*dst);
                    RECT out;
                    dst->BlendBlt(&out, a.get(), dx, 0, w, 3, b.get(), w % 5, 0, alpha);
                    RefBlend(want, pa, pb, dx, 0, w, 3, w % 5, 0, alpha, mmx);
                    const Pic got = Snap(*dst);
                    ASSERT_TRUE(got == want) << FirstDifference(got, want);
                }
        });
    }
}

TEST(BlendBlt, MatchesTheFormulasInEveryFormatAndClipCase)
{
    std::mt19937 rng(11);
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 37, 13, rng);
        auto a = MakeSurface(code, 37, 13, rng);
        auto smallA = MakeSurface(code, 20, 9, rng);  // smaller than the destination: clipped to it
        auto b = MakeSurface(code, 29, 11, rng);
        const Pic pa = Snap(*a), psmall = Snap(*smallA), pb = Snap(*b);
        ForEachPath([&](bool mmx) {
            for (const Rect& r : ClipCases(37, 13))
                for (int alpha : {0, 1, 77, 128, 254, 255})
                    for (bool small : {false, true}) {
                        SCOPED_TRACE("rect " + std::to_string(r.dx) + "," + std::to_string(r.dy) + " " +
                                     std::to_string(r.w) + "x" + std::to_string(r.h) + " alpha " +
                                     std::to_string(alpha) + (small ? " small A" : ""));
                        FillRandom(*dst, rng);
                        // Without this the dirty rectangle could still hold the area of earlier
                        // rounds and would not equal this blend's answer.
                        dst->ClearDirtyRect();
                        Pic want = Snap(*dst);
                        // The answer starts out non-empty, so a call that leaves it untouched
                        // fails in the cases that must answer an empty rectangle.
                        RECT out{1, 2, 3, 4};
                        CDirectDrawSurface* av = small ? smallA.get() : a.get();
                        EXPECT_EQ(dst->BlendBlt(&out, av, r.dx, r.dy, r.w, r.h, b.get(), r.sx, r.sy, alpha), &out);
                        const RECT wantOut =
                            RefBlend(want, small ? psmall : pa, pb, r.dx, r.dy, r.w, r.h, r.sx, r.sy, alpha, mmx);
                        EXPECT_TRUE(SameRect(out, wantOut))
                            << out.left << "," << out.top << "," << out.right << "," << out.bottom;
                        // An empty answer says nothing about the dirty rectangle, since alpha 255
                        // on a surface writes pixels and still answers empty.
                        // AlphaEndsAndDirtyRectangle covers that case.
                        if (code != 0 && wantOut.right > wantOut.left) {
                            RECT dirty;
                            dst->GetDirtyRect(&dirty);
                            EXPECT_TRUE(SameRect(dirty, wantOut));
                        }
                        const Pic got = Snap(*dst);
                        ASSERT_TRUE(got == want) << FirstDifference(got, want);
                    }
        });
    }
}

TEST(BlendBlt, MatchesTheFormulasAtEveryAlphaAndInPlace)
{
    std::mt19937 rng(12);
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 41, 4, rng);
        auto b = MakeSurface(code, 41, 4, rng);
        const Pic pb = Snap(*b);
        ForEachPath([&](bool mmx) {
            for (int alpha = 0; alpha <= 255; ++alpha) {
                SCOPED_TRACE("alpha " + std::to_string(alpha));
                // The start is 0 to 6 and the width 1 to 40 in a picture of 41 columns, so some of
                // the blends are cut at the right edge.
                const int dx = static_cast<int>(rng() % 7), w = 1 + static_cast<int>(rng() % 40);
                FillRandom(*dst, rng);
                Pic want = Snap(*dst);
                // The destination is also A, so the reference needs A as it was before the blend.
                // This copy stays fixed while want is overwritten.
                const Pic before = want;
                RECT out;
                // The destination is A itself, as when a transition fades in place.
                dst->BlendBlt(&out, dst.get(), dx, 0, w, 4, b.get(), 0, 0, alpha);
                RefBlend(want, before, pb, dx, 0, w, 4, 0, 0, alpha, mmx);
                const Pic got = Snap(*dst);
                ASSERT_TRUE(got == want) << FirstDifference(got, want);
            }
        });
    }
}

TEST(BlendBlt, ValuesTheFormulasFix)
{
    std::mt19937 rng(13);
    // Blends one pixel of b over one of a on the chosen path and returns the raw destination
    // pixel. The override is a static setting shared by all pictures, so it is put back to -1
    // before returning and does not reach other tests.
    auto run = [&](int code, uint32_t a, uint32_t b, int alpha, bool mmx) {
        auto dst = MakeSurface(code, 1, 1, rng), sa = MakeSurface(code, 1, 1, rng), sb = MakeSurface(code, 1, 1, rng);
        const int bpp = Bpp(code);
        std::memcpy(sa->Lock(), &a, bpp);
        std::memcpy(sb->Lock(), &b, bpp);
        CDIB::SetMmxOverride(mmx);
        RECT out;
        dst->BlendBlt(&out, sa.get(), 0, 0, 1, 1, sb.get(), 0, 0, alpha);
        CDIB::SetMmxOverride(-1);
        uint32_t v = 0;
        std::memcpy(&v, dst->Lock(), bpp);
        return v;
    };
    for (bool mmx : {true, false}) {
        // Half of 31 and of 63 rounds down to 15 and 31, which packs to 0x7BEF. The weights 128
        // and 129 round alike here, so both paths agree, in both directions.
        EXPECT_EQ(run(565, 0x0000, 0xFFFF, 128, mmx), 0x7BEFu);
        EXPECT_EQ(run(565, 0xFFFF, 0x0000, 128, mmx), 0x7BEFu);
    }
    // The two weights add up to 256, so blending white with white loses nothing.
    EXPECT_EQ(run(555, 0x7FFF, 0x7FFF, 128, false), 0x7FFFu);
    // The MMX path gives 255 * 128 >> 8 = 127, the table path 255 * 128 / 255 = 128.
    EXPECT_EQ(run(888, 0x000000, 0xFFFFFF, 128, true), 0x7F7F7Fu);
    EXPECT_EQ(run(888, 0x000000, 0xFFFFFF, 128, false), 0x808080u);
    // The two 16-bit paths weigh by alpha and by alpha + 1.
    EXPECT_EQ(run(565, 0x0000, 0xFFFF, 8, true), 0x0020u);
    // With weight 8, 31 * 8 >> 8 is 0 and 63 * 8 >> 8 is 1, hence 0x0020. With weight 9 they
    // become 1 and 2, hence 0x0841.
    EXPECT_EQ(run(565, 0x0000, 0xFFFF, 8, false), 0x0841u);
    // A plain DIB at alpha 0: the table path writes A, the MMX path keeps the destination.
    auto dib = MakeSurface(0, 1, 1, rng), da = MakeSurface(0, 1, 1, rng), db = MakeSurface(0, 1, 1, rng);
    // Three different fills show by value which picture the result came from: 9 the destination,
    // 50 A, 200 B.
    std::memset(dib->Lock(), 9, 3);
    std::memset(da->Lock(), 50, 3);
    std::memset(db->Lock(), 200, 3);
    RECT out;
    CDIB::SetMmxOverride(1);
    dib->BlendBlt(&out, da.get(), 0, 0, 1, 1, db.get(), 0, 0, 0);
    EXPECT_EQ(dib->Lock()[0], 9);
    // The DIB answers the clipped rectangle even when alpha 0 left its pixels alone.
    EXPECT_EQ(out.right, 1);
    CDIB::SetMmxOverride(0);
    dib->BlendBlt(&out, da.get(), 0, 0, 1, 1, db.get(), 0, 0, 0);
    EXPECT_EQ(dib->Lock()[0], 50);
    CDIB::SetMmxOverride(-1);
}

TEST(BlendBlt, AlphaEndsAndDirtyRectangle)
{
    std::mt19937 rng(14);
    auto dst = MakeSurface(8888, 16, 8, rng), a = MakeSurface(8888, 16, 8, rng), b = MakeSurface(8888, 16, 8, rng);
    dst->ClearDirtyRect();
    const Pic before = Snap(*dst);
    RECT out{5, 5, 5, 5};
    dst->BlendBlt(&out, a.get(), 0, 0, 16, 8, b.get(), 0, 0, 0);
    EXPECT_TRUE(Snap(*dst) == before);
    EXPECT_TRUE(SameRect(out, RECT{}));
    EXPECT_FALSE(dst->IsDirty());
    dst->BlendBlt(&out, a.get(), 2, 1, 5, 4, b.get(), 3, 2, 255);
    // The opaque copy marks the surface dirty but answers an empty rectangle, so the answer does
    // not tell whether pixels changed.
    EXPECT_TRUE(SameRect(out, RECT{}));
    EXPECT_TRUE(dst->IsDirty());
    const Pic got = Snap(*dst), pb = Snap(*b);
    // The rectangle starts at 2,1 and is 5x4. B is read from 3,2, so each pixel comes from one
    // column right and one row down.
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 7; ++x)
            EXPECT_EQ(Load(got, x, y), Load(pb, x + 1, y + 1));
}

TEST(MaskBlend, MatchesTheFormulasInEveryFormat)
{
    std::mt19937 rng(21);
    for (int code : kCodes)
        for (int width : WidthsOfEveryResidue()) {
            SCOPED_TRACE("format " + std::to_string(code) + " width " + std::to_string(width));
            const int height = width > 100 ? 2 : 5;
            auto dst = MakeSurface(code, width, height, rng);
            auto a = MakeSurface(code, width, height, rng);
            auto b = MakeSurface(code, width, height, rng);
            const Pic pa = Snap(*a), pb = Snap(*b);
            std::vector<uint8_t> mask = Snap(*a).alpha;  // runs of 0, 255 and mixed values
            ForEachPath([&](bool mmx) {
                FillRandom(*dst, rng);
                dst->ClearDirtyRect();
                Pic want = Snap(*dst);
                // Success is 0 in every format, so for a DIB it cannot be told from a refusal by
                // the answer alone.
                EXPECT_EQ(dst->MaskBlend(a.get(), b.get(), mask.data(), mask.size()), 0);
                RefMask(want, pa, pb, mask, mmx);
                const Pic got = Snap(*dst);
                ASSERT_TRUE(got == want) << FirstDifference(got, want);
                if (code != 0) {
                    RECT dirty;
                    dst->GetDirtyRect(&dirty);
                    // The whole surface is marked, even where the mask is 0.
                    EXPECT_TRUE(SameRect(dirty, RECT{0, 0, width, height}));
                }
            });
        }
}

TEST(MaskBlend, ValuesTheFormulasFix)
{
    std::mt19937 rng(22);
    // m = 128 over A = 0, B = 255 in a DIB 11 pixels wide: the MMX path blends
    // the first 8 pixels by the group formula (127), the rest by the table (128).
    auto dst = MakeSurface(0, 11, 1, rng), a = MakeSurface(0, 11, 1, rng), b = MakeSurface(0, 11, 1, rng);
    // 33 bytes are the 11 pixels of the single row, 3 bytes each.
    std::memset(a->Lock(), 0, 33);
    std::memset(b->Lock(), 255, 33);
    const std::vector<uint8_t> mask(11, 128);
    for (int mmx : {1, 0}) {
        CDIB::SetMmxOverride(mmx);
        dst->MaskBlend(a.get(), b.get(), mask.data(), mask.size());
        const uint8_t* p = dst->Lock();
        for (int i = 0; i < 33; ++i)
            EXPECT_EQ(p[i], mmx && i < 24 ? 127 : 128) << "mmx " << mmx << " byte " << i;
    }
    CDIB::SetMmxOverride(-1);
}

TEST(MaskBlend, RefusesSizesThatDoNotAgree)
{
    std::mt19937 rng(23);
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 16, 8, rng), a = MakeSurface(code, 16, 8, rng), b = MakeSurface(code, 16, 8, rng);
        auto narrow = MakeSurface(code, 15, 8, rng), low = MakeSurface(code, 16, 7, rng);
        const std::vector<uint8_t> mask(16 * 8, 128);
        const Pic before = Snap(*dst);
        // For a DIB only the unchanged destination, compared at the end, proves that a call was
        // refused.
        const int refused = code == 0 ? 0 : 1;  // the DIB twin has no answer
        // In turn: A too narrow, B too low, a mask one byte short, no mask at all, and a
        // destination narrower than both sources.
        EXPECT_EQ(dst->MaskBlend(narrow.get(), b.get(), mask.data(), mask.size()), refused);
        EXPECT_EQ(dst->MaskBlend(a.get(), low.get(), mask.data(), mask.size()), refused);
        EXPECT_EQ(dst->MaskBlend(a.get(), b.get(), mask.data(), mask.size() - 1), refused);
        EXPECT_EQ(dst->MaskBlend(a.get(), b.get(), nullptr, 0), refused);
        EXPECT_EQ(narrow->MaskBlend(a.get(), b.get(), mask.data(), mask.size()), refused);
        EXPECT_TRUE(Snap(*dst) == before);
    }
}

TEST(MaskBlend, MatchesTheFormulasAtEveryMaskValue)
{
    std::mt19937 rng(24);
    for (int code : kCodes) {
        SCOPED_TRACE("format " + std::to_string(code));
        auto dst = MakeSurface(code, 257, 6, rng), a = MakeSurface(code, 257, 6, rng), b = MakeSurface(code, 257, 6, rng);
        const Pic pa = Snap(*a), pb = Snap(*b);
        std::vector<uint8_t> mask(257 * 6);
        // Steps of 5 run through all 256 byte values before repeating, since 5 is odd, so each row
        // of 257 pixels holds every mask value. Each row starts 6 further on than the last (row 1
        // at 1286, which is 6 as a byte), so a value meets different columns and group positions.
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = static_cast<uint8_t>(i * 5 + i / 257);
        ForEachPath([&](bool mmx) {
            FillRandom(*dst, rng);
            Pic want = Snap(*dst);
            dst->MaskBlend(a.get(), b.get(), mask.data(), mask.size());
            RefMask(want, pa, pb, mask, mmx);
            const Pic got = Snap(*dst);
            ASSERT_TRUE(got == want) << FirstDifference(got, want);
        });
    }
}
