// The row kernels of every SIMD level against references written straight
// from the blend formulas (plain divisions by 255), over random rows with
// runs of transparent and opaque alpha, odd widths and misaligned starts.

#include "engine/pixels/BlendRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace pixelrows;

namespace {

int Mul(int c, int a) { return c * a / 255; }
// Both products round down by themselves, and the destination's share is what its product leaves
// over. For d = 100, s = 200, a = 64 that is 50 + (100 - 25) = 125. Alpha 0 gives exactly d and
// alpha 255 exactly s.
int Table(int d, int s, int a) { return Mul(s, a) + (d - Mul(d, a)); }
// The weights add up to 255 but the shift divides by 256, so the ends are not exact: d = 100 at
// alpha 0 gives 99, and s = 255 at alpha 255 gives 254.
int Mmx(int d, int s, int a) { return (d * (255 - a) + s * a) >> 8; }

// Alpha rows drawn as runs of 0, of 255 and of random values, so that groups
// come uniform, mixed, and with 0 or 255 inside mixed groups.
std::vector<uint8_t> AlphaRuns(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> a(n);
    size_t i = 0;
    while (i < n) {
        // A quarter of the runs are 0, a quarter 255, and the other half random bytes.
        const int kind = rng() % 4;
        // Now and then a run long enough for the vector paths' whole groups.
        const size_t len = 1 + rng() % (rng() % 4 == 0 ? 48 : 9);
        for (size_t k = 0; k < len && i < n; ++k, ++i)
            a[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
    }
    return a;
}

std::vector<uint8_t> Random(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

std::vector<SimdLevel> Levels()
{
    std::vector<SimdLevel> levels;
    // A level is tested only if the processor has it and kernels exist for it, so on a smaller
    // machine the higher levels are left out without a failure. The comparison relies on the enum
    // rising from Portable to Avx2.
    for (SimdLevel l : {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2})
        if (static_cast<int>(l) <= static_cast<int>(DetectedSimdLevel()) && KernelsFor(l))
            levels.push_back(l);
    return levels;
}

std::string Name(SimdLevel l) { return l == SimdLevel::Portable ? "portable" : l == SimdLevel::Sse2 ? "sse2" : "avx2"; }

// Reference rows, from the formulas of the alpha, blend and mask blits.
void RefAlphaMmx32(uint8_t* d, const uint8_t* s, const uint8_t* a, int n)
{
    // A group is 8 bytes, two pixels. Five pixels make 20 bytes, 16 of them grouped, and the fifth
    // pixel goes to the table formula below.
    const int bytes = 4 * n, grouped = bytes / 8 * 8;
    for (int g = 0; g < grouped; g += 8) {
        // The exact keep and copy apply only when both pixels of the group agree. If one has alpha
        // 0 and the other 255, both go through the formula, so the transparent pixel may lose one,
        // 100 becoming 99.
        bool all0 = true, all255 = true;
        for (int k = 0; k < 8; ++k) {
            all0 &= a[(g + k) / 4] == 0;
            all255 &= a[(g + k) / 4] == 255;
        }
        for (int k = g; k < g + 8; ++k)
            d[k] = all0 ? d[k] : all255 ? s[k] : static_cast<uint8_t>(Mmx(d[k], s[k], a[k / 4]));
    }
    for (int k = grouped; k < bytes; ++k)
        d[k] = static_cast<uint8_t>(Table(d[k], s[k], a[k / 4]));
}

void RefMaskMmx32(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* m, int n)
{
    // Unlike the alpha row there is no keep or copy for uniform groups: a mask of 255 inside the
    // groups turns 255 into 254, while the same mask in the tail gives 255.
    const int bytes = 4 * n, grouped = bytes / 8 * 8;
    for (int k = 0; k < bytes; ++k)
        d[k] = static_cast<uint8_t>(k < grouped ? Mmx(a[k], b[k], m[k / 4]) : Table(a[k], b[k], m[k / 4]));
}

}  // namespace

TEST(BlendRows, DivisionIdentitiesHoldForEveryProductOfTwoBytes)
{
    // 255 * 255 is the largest product of two bytes, so this is the whole range the kernels need.
    // Beyond it the identities are not tested.
    for (int x = 0; x <= 255 * 255; ++x) {
        ASSERT_EQ(Div255(x), x / 255) << x;
        // A multiply and a shift replace the division: 254 gives 255 * 257 = 65535, shifted to 0,
        // and 255 gives 256 * 257 = 65792, shifted to 1.
        ASSERT_EQ(((x + 1) * 257) >> 16, x / 255) << x;
    }
}

TEST(BlendRows, AlphaProductRowsMatchTheFormula)
{
    std::mt19937 rng(3);
    for (SimdLevel level : Levels())
        for (int alpha = 0; alpha <= 255; ++alpha) {
            const int n = 1 + alpha % 70;
            const auto p = AlphaRuns(rng, n);
            std::vector<uint8_t> got(n);
            KernelsFor(level)->alphaProduct(got.data(), p.data(), alpha, n);
            // Each factor except 0 is raised by one, so 255 acts as a full 256 and 0 stays 0. 128
            // by 128 gives 129 * 129 >> 8 = 65. 255 by 255 would give 256, so the result is capped
            // to fit a byte.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(got[i], std::min(((p[i] + (p[i] != 0)) * (alpha + (alpha != 0))) >> 8, 255))
                    << Name(level) << " alpha " << alpha << " p " << int(p[i]);
        }
}

TEST(BlendRows, PerPixelRowsMatchTheFormulas)
{
    std::mt19937 rng(1234);
    for (SimdLevel level : Levels()) {
        const Kernels& k = *KernelsFor(level);
        for (int n = 1; n <= 67; ++n)
            for (int off = 0; off < 16; ++off) {
                // All rows of a round share the offset, so every start within 16 bytes occurs with
                // every width.
                SCOPED_TRACE(Name(level) + " width " + std::to_string(n) + " offset " + std::to_string(off));
                const auto s = Random(rng, 4 * n + off), d0 = Random(rng, 4 * n + off);
                const auto b = Random(rng, 4 * n + off);
                const auto a = AlphaRuns(rng, n + off);
                // The full buffers are compared, so a kernel that writes into the bytes before its
                // row fails too.
                auto got = d0, want = d0;
                k.alphaMmx32(got.data() + off, s.data() + off, a.data() + off, n);
                RefAlphaMmx32(want.data() + off, s.data() + off, a.data() + off, n);
                ASSERT_EQ(got, want) << "alpha mmx";
                got = want = d0;
                k.alphaTable32(got.data() + off, s.data() + off, a.data() + off, n);
                // One alpha byte serves the four bytes of a pixel, the fourth byte included, which
                // is blended like a colour.
                for (int i = 0; i < 4 * n; ++i)
                    want[off + i] = static_cast<uint8_t>(Table(d0[off + i], s[off + i], a[off + i / 4]));
                ASSERT_EQ(got, want) << "alpha table";
                got = want = d0;
                // The mask kernels read s as A, b as B and a as the mask. The destination's old
                // content does not enter the result, in contrast to the alpha kernels.
                k.maskMmx32(got.data() + off, s.data() + off, b.data() + off, a.data() + off, n);
                RefMaskMmx32(want.data() + off, s.data() + off, b.data() + off, a.data() + off, n);
                ASSERT_EQ(got, want) << "mask mmx";
                got = want = d0;
                k.maskTable32(got.data() + off, s.data() + off, b.data() + off, a.data() + off, n);
                for (int i = 0; i < 4 * n; ++i)
                    want[off + i] = static_cast<uint8_t>(Table(s[off + i], b[off + i], a[off + i / 4]));
                ASSERT_EQ(got, want) << "mask table";
            }
    }
}

TEST(BlendRows, ConstantBlendRowsMatchTheFormulasAtEveryAlpha)
{
    std::mt19937 rng(99);
    for (SimdLevel level : Levels()) {
        const Kernels& k = *KernelsFor(level);
        for (int alpha = 0; alpha <= 255; ++alpha) {
            // Every length 1..97 (each residue of 8, 16 and 32 bytes), then longer ones.
            const int bytes = alpha < 97 ? 1 + alpha : 1 + static_cast<int>(rng() % 203), off = alpha % 16;
            SCOPED_TRACE(Name(level) + " alpha " + std::to_string(alpha) + " bytes " + std::to_string(bytes));
            const auto a = Random(rng, bytes + off), b = Random(rng, bytes + off);
            // The bytes before the row hold 7 in both buffers and must still hold it after each
            // kernel.
            std::vector<uint8_t> got(bytes + off, 7), want = got;
            k.blendMmx(got.data() + off, a.data() + off, b.data() + off, alpha, bytes);
            // The kernel applies the plain formula at alpha 0 and 255 as well, with its loss of
            // one. The exact ends that RefBlend expects of a DIB therefore cannot come from this
            // kernel.
            for (int i = 0; i < bytes; ++i)
                want[off + i] = static_cast<uint8_t>(Mmx(a[off + i], b[off + i], alpha));
            ASSERT_EQ(got, want);
            k.blendTable(got.data() + off, a.data() + off, b.data() + off, alpha, bytes);
            for (int i = 0; i < bytes; ++i)
                want[off + i] = static_cast<uint8_t>(Table(a[off + i], b[off + i], alpha));
            ASSERT_EQ(got, want);
            // In place over a, as when the destination is one of the pictures.
            auto inplace = a;
            k.blendTable(inplace.data() + off, inplace.data() + off, b.data() + off, alpha, bytes);
            // The bytes before the offset are skipped, because here they hold a's noise and not
            // the 7s of want.
            ASSERT_TRUE(std::equal(inplace.begin() + off, inplace.end(), want.begin() + off));
        }
    }
}

// Runs the two passes as a zoom would: zoomH samples the columns of an upper and a lower source
// row, zoomV mixes the two results by fy and blends them onto the destination. The expected bytes
// come from sampling the four neighbours directly for each pixel.
TEST(BlendRows, ZoomPassesGiveTheBilinearSampleAndTableBlend)
{
    std::mt19937 rng(5);
    for (SimdLevel level : Levels()) {
        const Kernels& k = *KernelsFor(level);
        for (int bpp : {3, 4})
            for (int constAlpha : {0, 1, 128, 254, 255})
                for (int trial = 0; trial < 80; ++trial) {
                    // Every count 1..40 (each residue of the 4- and 8-column
                    // groups), passes that start at columns 0..2, the weights 0
                    // and 255 of a row, and the lighten mode.
                    const int sw = 1 + rng() % 40, count = 1 + trial % 40;
                    // At least one column must remain, so the start is capped for rows of one or
                    // two columns.
                    const int begin = std::min(trial % 3, count - 1);
                    const int fy = trial % 5 == 0 ? 0 : trial % 7 == 0 ? 255 : static_cast<int>(rng() % 256);
                    // Lighten is tried only together with a constant alpha.
                    const bool lighten = constAlpha != 0 && trial % 2 == 1;
                    SCOPED_TRACE(Name(level) + " bpp " + std::to_string(bpp) + " K " + std::to_string(constAlpha) +
                                 " trial " + std::to_string(trial) + (lighten ? " lighten" : ""));
                    const auto r0 = Random(rng, bpp * sw), r1 = Random(rng, bpp * sw);
                    const auto a0 = AlphaRuns(rng, sw), a1 = AlphaRuns(rng, sw);
                    std::vector<int32_t> left(count), right(count);
                    std::vector<uint8_t> fx(count);
                    // Each weight is repeated four times, one 16-bit value per byte of a pixel.
                    // Left and right weights add up to 255 in every column.
                    std::vector<uint16_t> wl(4 * count), wr(4 * count), ml(4 * count), mr(4 * count);
                    // A running count of the columns whose weight is 0 or 255, so a difference of
                    // two entries tells how many a span holds. Weights 0, 128, 255 give 0, 1, 1,
                    // 2.
                    std::vector<int32_t> edges(count + 1);
                    // Every fifth trial steps by whole columns, so that only left samples weigh.
                    const uint32_t step = trial % 5 == 0 ? 65536u * (1 + rng() % 2)
                                                         : static_cast<uint32_t>(sw) * 65536u / count;
                    for (int i = 0; i < count; ++i) {
                        // Positions are 16.16 fixed point: the high half is the column, the next 8
                        // bits the weight. With sw = 3 and count = 2 the step is 98304, and column
                        // 1 lands on source column 1 with weight 128.
                        const uint32_t u = i * step;
                        // Whole-column steps can run past the source, so both samples are held at
                        // the last column.
                        left[i] = std::min<int>(u >> 16, sw - 1);
                        right[i] = std::min(left[i] + 1, sw - 1);
                        fx[i] = (u >> 8) & 255;
                        for (int k2 = 0; k2 < 4; ++k2) {
                            wl[4 * i + k2] = static_cast<uint16_t>(255 - fx[i]);
                            wr[4 * i + k2] = fx[i];
                            ml[4 * i + k2] = static_cast<uint16_t>(ByteScale(255 - fx[i]));
                            mr[4 * i + k2] = static_cast<uint16_t>(ByteScale(fx[i]));
                        }
                        edges[i + 1] = edges[i] + (fx[i] == 0 || fx[i] == 255);
                    }
                    std::vector<uint32_t> scratch(sw - left[0] + 2);
                    // This also holds outside the fifth trials, for example with a single column,
                    // whose position is 0.
                    const bool allLeft = std::all_of(fx.begin(), fx.end(), [](uint8_t f) { return f == 0; });
                    // Every other trial moves the weights off a 16-byte boundary,
                    // which the vector passes may not count on.
                    const std::size_t shift = trial % 2 ? 4 : 0;
                    auto placed = [&](const std::vector<uint16_t>& w) {
                        std::vector<uint16_t> v(shift, 0);
                        v.insert(v.end(), w.begin(), w.end());
                        return v;
                    };
                    const auto pwl = placed(wl), pwr = placed(wr), pml = placed(ml), pmr = placed(mr);
                    // The struct is given bare pointers, so the shifted weight vectors and the
                    // other arrays must outlive both passes.
                    const ZoomColumns cols{left.data(),       right.data(),       fx.data(),    pwl.data() + shift,
                                           pwr.data() + shift, pml.data() + shift, pmr.data() + shift,
                                           edges.data(),      sw - 1,             allLeft,      scratch.data()};
                    std::vector<uint8_t> h0(4 * count), h1(4 * count), t0(count), t1(count);
                    // zoomH takes whole arrays and a start column. zoomV below takes pointers
                    // already moved to that column and the remaining count. The rows between them
                    // use 4 bytes per column even when bpp is 3.
                    k.zoomH(h0.data(), t0.data(), r0.data(), a0.data(), cols, begin, count, bpp);
                    k.zoomH(h1.data(), t1.data(), r1.data(), a1.data(), cols, begin, count, bpp);
                    const auto d0 = Random(rng, bpp * count);
                    const auto p0 = Random(rng, count);
                    auto got = d0, want = d0;
                    auto gotPlane = p0, wantPlane = p0;
                    // The destination's alpha plane is passed only when the constant alpha is 0.
                    // Of the two alpha rows only the upper one, t0, goes in.
                    k.zoomV(got.data() + bpp * begin, constAlpha ? nullptr : gotPlane.data() + begin,
                            h0.data() + 4 * begin, h1.data() + 4 * begin, t0.data() + begin, fy, constAlpha, lighten,
                            count - begin, bpp);
                    // Every product rounds down on its own, first across and then down, so a
                    // reordered or merged formula gives other bytes. Four samples of 1 at f = 128
                    // already give 0 + 0 = 0.
                    auto bil = [&](int f, int g, int tl, int tr, int bl, int br) {
                        const int x = Mul(tl, 255 - f) + Mul(tr, f), y = Mul(bl, 255 - f) + Mul(br, f);
                        return Mul(x, 255 - g) + Mul(y, g);
                    };
                    for (int i = begin; i < count; ++i) {
                        const int c = left[i], c1 = right[i];
                        // The upper left sample alone decides: if its alpha is 0, the pixel and
                        // the plane stay untouched even when the other three neighbours are
                        // opaque.
                        if (a0[c] == 0)
                            continue;
                        const int alpha = bil(fx[i], fy, a0[c], a0[c1], a1[c], a1[c1]);
                        if (lighten) {
                            const int p = ((alpha + (alpha != 0)) * (constAlpha + 1)) >> 8;
                            for (int ch = 0; ch < 3; ++ch) {
                                const int s = bil(fx[i], fy, r0[bpp * c + ch], r0[bpp * c1 + ch], r1[bpp * c + ch],
                                                  r1[bpp * c1 + ch]);
                                // The source is scaled by its weight, then fills that share of the
                                // room left up to 255, so a channel never gets darker or
                                // overflows. With d = 100, s = 200, p = 256 it is 100 + (155 * 200
                                // >> 8) = 221.
                                const int d = d0[bpp * i + ch], sp = std::min(255, (s * p) >> 8);
                                want[bpp * i + ch] = static_cast<uint8_t>(d + (((255 - d) * sp) >> 8));
                            }
                            continue;
                        }
                        int w = alpha;
                        // A constant alpha of 0 does not mean invisible: the sampled alpha is then
                        // used unscaled, and the plane is updated below.
                        if (constAlpha)
                            w = std::min(((alpha + (alpha != 0)) * (constAlpha + 1)) >> 8, 255);
                        // Only three channels are blended. With bpp 4 the fourth byte keeps its
                        // old value.
                        for (int ch = 0; ch < 3; ++ch) {
                            const int s = bil(fx[i], fy, r0[bpp * c + ch], r0[bpp * c1 + ch], r1[bpp * c + ch],
                                              r1[bpp * c1 + ch]);
                            want[bpp * i + ch] = static_cast<uint8_t>(Table(d0[bpp * i + ch], s, w));
                        }
                        // Coverage adds up in the plane and stops at 255: 200 and 100 give 255.
                        if (!constAlpha)
                            wantPlane[i] = static_cast<uint8_t>(std::min(p0[i] + alpha, 255));
                    }
                    ASSERT_EQ(got, want);
                    ASSERT_EQ(gotPlane, wantPlane);
                    // With both weights 0 the bilinear sample is just the upper left pixel, so one
                    // pass must do. zoomPoint has no start column and no lighten mode, hence the
                    // other two conditions.
                    if (fy == 0 && allLeft && begin == 0 && !lighten) {
                        // The one-pass form of such rows gives the same bytes.
                        auto point = d0, pointPlane = p0;
                        k.zoomPoint(point.data(), constAlpha ? nullptr : pointPlane.data(), r0.data(), a0.data(),
                                    left.data(), constAlpha, count, bpp);
                        ASSERT_EQ(point, want);
                        ASSERT_EQ(pointPlane, wantPlane);
                    }
                }
    }
}
