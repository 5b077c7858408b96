// The additive stretch and the rotate-zoom blit: every format and clip case
// against walks written from the steps, the word additions against the
// per-field sums, and exact pictures for zooms and angles where the
// arithmetic is exact.
#include "PictureFixture.h"

#include "engine/fx/CFxTables.h"
#include "engine/pixels/RotateBlit.h"
#include "engine/pixels/TonePixels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fixture::Colour;
using fixture::Picture;
using fixture::Rect;

// min(d + s, maximum) per field or byte (all four bytes of 8888).
std::uint32_t AddReference(int code, std::uint32_t d, std::uint32_t s)
{
    std::uint32_t out = 0;
    if (fixture::Bytes(code) == 2) {
        // Summing a field in place needs no shifts: two full red fields of 565 give 0xF800 +
        // 0xF800 = 0x1F000, which is above the mask and is cut back to 0xF800. The low bits of a
        // sum stay zero, so a sum below the mask is already a valid field.
        for (std::uint32_t m : fixture::Fields(code))
            out |= std::min((d & m) + (s & m), m);
        return out;
    }
    for (int i = 0; i < fixture::Bytes(code); ++i)
        out |= std::min(((d >> (8 * i)) & 255) + ((s >> (8 * i)) & 255), 255u) << (8 * i);
    return out;
}

TEST(StretchAdd, WordAdditionsMatchTheFieldSums)
{
    // Every 16-bit word is paired with 64 random partners. For 555, bit 15 is cleared in both
    // operands, because the reference sums the three colour fields and would drop that bit.
    std::mt19937 rng(3);
    for (std::uint32_t p = 0; p < 0x10000; ++p)
        for (int n = 0; n < 64; ++n) {
            const std::uint32_t q = rng() & 0xFFFF;
            ASSERT_EQ(pixels::AddSaturate565(p, q), AddReference(565, p, q)) << p << " " << q;
            ASSERT_EQ(pixels::AddSaturate555(p & 0x7FFF, q & 0x7FFF), AddReference(555, p & 0x7FFF, q & 0x7FFF));
        }
    // Red is full and stays at 31, green goes from 0 to 1, and blue goes from 31 + 1 back to 31. A
    // carry out of a full field into its neighbour would change this value.
    EXPECT_EQ(pixels::AddSaturate565(0xF81F, 0x0821), 0xF83Fu);
    // Every byte pair in every lane, the other lanes random.
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t b = 0; b < 256; ++b) {
            // The other three lanes stay random so that a carry crossing from one byte into the
            // next shows up as a wrong neighbour.
            const std::uint32_t d = rng(), s = rng();
            for (int lane = 0; lane < 32; lane += 8) {
                const std::uint32_t dd = (d & ~(0xFFu << lane)) | a << lane, ss = (s & ~(0xFFu << lane)) | b << lane;
                ASSERT_EQ(pixels::AddSaturateBytes(dd, ss), AddReference(8888, dd, ss));
            }
        }
}

TEST(StretchAdd, EveryFormatAndClipCase)
{
    constexpr int kW = 29, kH = 17;
    for (int code : fixture::kFormats)
        for (const Rect& r : fixture::ClipCases(kW, kH))
            for (int masked = 0; masked < 2; ++masked) {
                SCOPED_TRACE(testing::Message() << code << " rect " << r.x << "," << r.y << " " << r.w << "x" << r.h);
                // The seed comes from the format and the rectangle, not from the masked flag, so
                // both runs of a case start from the same two pictures.
                std::mt19937 rng(code + r.x * 13 + r.w);
                Picture dst(code, kW, kH), src(code, 7, 5);
                dst.Randomize(rng);
                src.Randomize(rng);
                CAlphaPlane mask;
                // The mask is three columns narrower than the picture. Destination pixels to the
                // right of it have no mask byte and are expected to be drawn.
                ASSERT_EQ(mask.Create(kW - 3, kH), 0);
                // About a third of the bytes are 255, which protects the pixel. The rest are 254,
                // the nearest value that must not protect it.
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW - 3; ++x)
                        mask.GetLine(y)[x] = static_cast<std::uint8_t>(rng() % 3 == 0 ? 255 : 254);
                const std::vector<std::uint32_t> before = dst.Pixels();
                // The padding and spare rows are copied before the call, so a row written too wide
                // or too far down is caught even when the visible pixels are right.
                const std::vector<std::uint8_t> outside = dst.Outside();
                const Rect cut = fixture::Cut(r, kW, kH);
                const int result = masked ? dst.surface.StretchAddBltMasked(r.x, r.y, r.w, r.h, &src.surface, &mask)
                                          : dst.surface.StretchAddBlt(r.x, r.y, r.w, r.h, &src.surface);
                EXPECT_EQ(result, fixture::IsEmpty(cut) ? 3 : 0);
                ASSERT_EQ(dst.Outside(), outside);
                // A plain DIB has no masked form: the mask is not used.
                const bool useMask = masked && code != 0;
                // Steps are 16.16 and rounded down, so the last pixel stays inside the source.
                // Width 9 gives 458752 / 9 = 50972, and pixel 8 reads 407776 >> 16 = column 6 of
                // 7. The guards avoid dividing by a zero or negative size; those rectangles have
                // an empty cut and never use the steps.
                const std::uint64_t stepX = r.w > 0 ? (7ull << 16) / r.w : 0, stepY = r.h > 0 ? (5ull << 16) / r.h : 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        std::uint32_t want = before[y * kW + x];
                        // The column test has to come before the mask read, because x runs three
                        // columns past the end of a mask line.
                        const bool kept = useMask && x < kW - 3 && mask.GetLine(y)[x] == 255;
                        if (cut.Contains(x, y) && !kept) {
                            // The distance is taken from the uncut edge, so clipping does not
                            // shift the image. With r.x = -4 and width 10 the step is 45875, and
                            // picture column 0 reads 4 * 45875 >> 16 = source column 2.
                            const int sx = static_cast<int>(((x - r.x) * stepX) >> 16);
                            const int sy = static_cast<int>(((y - r.y) * stepY) >> 16);
                            want = AddReference(code, want, src.Get(sx, sy));
                        }
                        std::uint32_t got = dst.Get(x, y);
                        // Bit 15 carries no colour in 555 and the reference clears it, so it is
                        // removed on both sides before comparing.
                        if (code == 555)
                            got &= 0x7FFF, want &= 0x7FFF;
                        ASSERT_EQ(got, want) << "at " << x << "," << y;
                    }
            }
}

TEST(StretchAdd, DoubleSizeAndCutLeftEdge)
{
    // The sums below equal the source values because the new destination is expected to start at
    // zero. The values x * 16 + y run from 0 to 255 and differ for each source pixel, so a swapped
    // or shifted pixel cannot pass.
    Picture src(888, 16, 16), dst(888, 40, 32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            src.Set(x, y, std::uint32_t(x * 16 + y));
    // Going from 16 to 32 makes the step exactly half a source pixel, so each source pixel covers
    // a 2 x 2 block with no rounding involved.
    EXPECT_EQ(dst.surface.StretchAddBlt(0, 0, 32, 32, &src.surface), 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(dst.Get(x, y), std::uint32_t((x / 2) * 16 + y / 2));
    Picture cut(888, 40, 32);
    // Eight destination columns are cut off on the left, so column 0 shows source column 8 / 2 =
    // 4, whose value in row 0 is 64. The rectangle ends at -8 + 32 = 24, the first column that
    // stays black.
    EXPECT_EQ(cut.surface.StretchAddBlt(-8, 0, 32, 32, &src.surface), 0);
    EXPECT_EQ(cut.Get(0, 0), 4u * 16);
    EXPECT_EQ(cut.Get(24, 0), 0u);

    // Each byte adds to 200 + 100 = 300 and must stop at 255.
    Picture a(888, 1, 1), b(888, 1, 1);
    a.Set(0, 0, 0xC8C8C8);
    b.Set(0, 0, 0x646464);
    a.surface.StretchAddBlt(0, 0, 1, 1, &b.surface);
    EXPECT_EQ(a.Get(0, 0), 0xFFFFFFu);
    // The same pair of words as in the direct addition test, this time through the surface call.
    Picture w(565, 1, 1), v(565, 1, 1);
    w.Set(0, 0, 0xF81F);
    v.Set(0, 0, 0x0821);
    w.surface.StretchAddBlt(0, 0, 1, 1, &v.surface);
    EXPECT_EQ(w.Get(0, 0), 0xF83Fu);
}

TEST(StretchAdd, RefusedCalls)
{
    Picture dst(8888, 8, 8), src(8888, 4, 4), other(565, 4, 4);
    // The source is made non-black, so a refused call that still drew something would be seen by
    // the zero check further down.
    src.surface.Fill(9, 9, 9);
    // Answer 3 stands for a rectangle without area or outside the picture, and answer 2 for a
    // source that cannot be used: null, of another format, or without pixels.
    EXPECT_EQ(dst.surface.StretchAddBlt(0, 0, 0, 8, &src.surface), 3);
    EXPECT_EQ(dst.surface.StretchAddBlt(0, 0, 8, -1, &src.surface), 3);
    EXPECT_EQ(dst.surface.StretchAddBlt(8, 0, 8, 8, &src.surface), 3);
    EXPECT_EQ(dst.surface.StretchAddBlt(0, 0, 8, 8, nullptr), 2);
    EXPECT_EQ(dst.surface.StretchAddBlt(0, 0, 8, 8, &other.surface), 2);
    // This surface has the matching format code but was never created, so it gets past a format
    // comparison and has to be refused for having no pixels.
    CDirectDrawSurface empty;
    empty.SetPixelFormat(8888);
    EXPECT_EQ(dst.surface.StretchAddBlt(0, 0, 8, 8, &empty), 2);
    for (std::uint32_t p : dst.Pixels())
        ASSERT_EQ(p, 0u);
    Picture dib(0, 8, 8);
    // The source also has a different format code here, yet the missing area decides the answer.
    EXPECT_EQ(dib.surface.StretchAddBlt(0, 0, 0, 8, &src.surface), 3);
    EXPECT_EQ(dib.surface.StretchAddBlt(0, 0, 8, 8, nullptr), 2);
}

// Green in the format: the pixels the rotate blit leaves out.
std::uint32_t Key(int code) { return Colour(code, 0, 255, 0); }

// The rotate-zoom blit from its formulas: the Q10 sine and cosine, the
// 16.16 positions at (0, 0), (1, 0) and (0, 1) and their differences as
// steps, the box of half-side R around the centre, and the range test; the
// reads also kept inside the source picture.
struct RotateReference {
    // Starts at 2, the answer when nothing can be drawn. The constructor changes it to 1 for a
    // refused zoom or to 0 once both the box and the source rectangle are usable.
    int result = 2;
    // The box of destination pixels to visit, cut to the picture. Right and bottom are exclusive.
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    std::int64_t u00 = 0, v00 = 0, duX = 0, duY = 0, dvX = 0, dvY = 0;
    int sx = 0, sy = 0, w = 0, h = 0, srcW = 0, srcH = 0;

    RotateReference(int x, int y, int sx_, int sy_, int w_, int h_, int angle, float zoom, int dstW, int dstH,
                    int srcW_, int srcH_)
        : sx(sx_), sy(sy_), w(w_), h(h_), srcW(srcW_), srcH(srcH_)
    {
        // Zoom 1024 is natural size. Too small a zoom is answered before any position is worked
        // out, so the other fields keep their zeros.
        if (zoom < 4.0f) {
            result = 1;
            return;
        }
        // Integer halves put the centre of an odd size one half pixel low: height 3 gives 1, not
        // 1.5. The same halves appear in both the destination centre and the source position, so
        // at angle 0 the top left corners still line up.
        const int halfW = w / 2, halfH = h / 2;
        const std::int64_t cx = std::int64_t{x} + halfW, cy = std::int64_t{y} + halfH;
        // A full turn is 1024 units, so 256 is a quarter turn, and the mask wraps larger or
        // negative angles into one turn.
        const double turn = 2.0 * 3.14159265358979323846 * (angle & 1023) / 1024.0;
        // Truncating to Q10 also removes the tiny remainders of the library functions: the cosine
        // of a quarter turn comes out near 6e-17 and becomes exactly 0. An eighth of a turn gives
        // 724.
        const double sa = std::trunc(std::sin(turn) * 1024.0), ca = std::trunc(std::cos(turn) * 1024.0);
        // The scale is inverted because the walk goes from destination to source: zoom 2048 gives
        // 0.5, so one destination pixel advances half a source pixel.
        const float k = 1024.0f / zoom;
        auto u = [&](double X, double Y) {
            return static_cast<std::int64_t>((halfW + (ca * (X - cx) + sa * (Y - cy)) * k / 1024.0) * 65536.0);
        };
        auto v = [&](double X, double Y) {
            return static_cast<std::int64_t>((halfH + (sa * (cx - X) + ca * (Y - cy)) * k / 1024.0) * 65536.0);
        };
        u00 = u(0, 0);
        v00 = v(0, 0);
        // The steps are differences of positions already truncated to 16.16, not exact slopes.
        // Their rounding adds up with distance from pixel (0, 0), and the blit is held to the same
        // sums.
        duX = u(1, 0) - u00;
        duY = u(0, 1) - u00;
        dvX = v(1, 0) - v00;
        dvY = v(0, 1) - v00;
        // The longer scaled half-side serves both directions, and its diagonal gives the box. For
        // 10 x 10 at zoom 1024 that is 5, and sqrt(50) truncates to 7. Truncation can cost edge
        // pixels, and it leaves an empty box at tiny zooms.
        const double r = std::max(std::trunc(w * double{zoom} / 2048.0), std::trunc(h * double{zoom} / 2048.0));
        const std::int64_t R = static_cast<std::int64_t>(std::trunc(std::sqrt(2.0 * r * r)));
        left = cx - R, right = cx + R, top = cy - R, bottom = cy + R;
        // The comparisons are strict, so a box that merely touches an edge, such as left == dstW,
        // is not turned away here. It goes on to an empty loop and can still answer 0.
        if (left > dstW || top > dstH || right < 0 || bottom < 0)
            return;
        left = std::max<std::int64_t>(left, 0), top = std::max<std::int64_t>(top, 0);
        right = std::min<std::int64_t>(right, dstW), bottom = std::min<std::int64_t>(bottom, dstH);
        // A source rectangle wholly outside the source picture draws nothing.
        const bool readable = std::max(0, sx) < std::min(sx + w, srcW) && std::max(0, sy) < std::min(sy + h, srcH);
        result = readable ? 0 : 2;
    }
    // The source pixel (column, row) that destination pixel (X, Y) shows, or false.
    bool Sample(std::int64_t X, std::int64_t Y, int& column, int& row) const
    {
        // The position is computed afresh from pixel (0, 0) in 64 bits. Far from the origin the
        // start value alone can exceed 32 bits even though the final position is small.
        const std::int64_t U = u00 + X * duX + Y * duY, V = v00 + X * dvX + Y * dvY;
        // This tests against the requested source rectangle, with its far edges exclusive. The
        // return below tests against the real source picture, which the rectangle may overhang.
        if (U < 0 || U >= (std::int64_t{w} << 16) || V < 0 || V >= (std::int64_t{h} << 16))
            return false;
        column = sx + static_cast<int>(U >> 16);
        row = sy + static_cast<int>(V >> 16);
        return column >= 0 && column < srcW && row >= 0 && row < srcH;
    }
};

TEST(Rotate, RandomWalksMatchTheFormulas)
{
    constexpr int kW = 97, kH = 61, kSW = 40, kSH = 30;
    std::mt19937 rng(11);
    // Positions reach beyond the destination on each side, and source rectangles start up to 10
    // pixels before the source picture or run past its end, so partly and wholly unreadable
    // sources both occur.
    std::uniform_int_distribution<int> angle(0, 1023), pos(-80, 120), srcPos(-10, 35), size(1, 50);
    std::uniform_real_distribution<float> zoom(4.0f, 3000.0f);
    for (int code : fixture::kFormats)
        for (int n = 0; n < 80; ++n) {
            const int x = pos(rng), y = pos(rng), sx = srcPos(rng), sy = srcPos(rng), w = size(rng), h = size(rng);
            const int a = angle(rng);
            // Every fifth run uses exactly natural size, which a random real number would almost
            // never hit.
            const float z = n % 5 == 0 ? 1024.0f : zoom(rng);
            const bool masked = n % 2 == 1;
            SCOPED_TRACE(testing::Message() << code << ": " << x << "," << y << " src " << sx << "," << sy << " " << w
                                            << "x" << h << " angle " << a << " zoom " << z);
            Picture dst(code, kW, kH), src(code, kSW, kSH);
            dst.Randomize(rng);
            src.Randomize(rng);
            // Random contents would rarely contain the key, so it is planted. In 8888 it gets a
            // non-zero fourth byte, which must not stop it from being recognised. Which pixels are
            // hit does not matter, since the expected picture reads the source back.
            for (int i = 0; i < 200; ++i)
                src.Set(rng() % kSW, rng() % kSH, Key(code) | (code == 8888 ? 0xAB000000u : 0));
            CAlphaPlane mask;
            // The mask is five rows shorter than the picture; rows below its end count as
            // unprotected.
            ASSERT_EQ(mask.Create(kW, kH - 5), 0);
            for (int yy = 0; yy < kH - 5; ++yy)
                for (int xx = 0; xx < kW; ++xx)
                    mask.GetLine(yy)[xx] = static_cast<std::uint8_t>(rng() % 4 == 0 ? 255 : rng() % 255);
            const std::vector<std::uint32_t> before = dst.Pixels();
            const std::vector<std::uint8_t> outside = dst.Outside();
            const int result = masked ? dst.surface.RotateBltMasked(x, y, &src.surface, sx, sy, w, h, a, z, &mask)
                                      : dst.surface.RotateBlt(x, y, &src.surface, sx, sy, w, h, a, z);
            const RotateReference ref(x, y, sx, sy, w, h, a, z, kW, kH, kSW, kSH);
            ASSERT_EQ(result, ref.result);
            ASSERT_EQ(dst.Outside(), outside);
            std::vector<std::uint32_t> want = before;
            if (ref.result == 0) {
                // When the answer is not 0 this walk is skipped, and the destination must equal
                // its old contents.
                for (std::int64_t Y = ref.top; Y < ref.bottom; ++Y)
                    for (std::int64_t X = ref.left; X < ref.right; ++X) {
                        int column = 0, row = 0;
                        if (!ref.Sample(X, Y, column, row))
                            continue;
                        const std::uint32_t s = src.Get(column, row);
                        // The mask drops the fourth byte of 8888 but leaves 16-bit words whole, so
                        // in 555 a green with bit 15 set is not the key and is copied.
                        if ((s & 0xFFFFFF) == Key(code))
                            continue;
                        if (masked && Y < kH - 5 && mask.GetLine(int(Y))[X] == 255)
                            continue;
                        // The whole source value is copied, including the fourth byte of 8888 and
                        // bit 15 of 555; nothing is blended.
                        want[Y * kW + X] = s;
                    }
            }
            ASSERT_EQ(dst.Pixels(), want);
        }
}

// A 4 x 3 picture of distinct pixels (none of them green) at (0, 0) of a source.
void FillDistinct(Picture& src)
{
    // In the 4 x 3 source, reds 8, 48, 88 and 128 and greens 0, 8 and 16 stay distinct after the
    // 16-bit formats drop their low bits. The constant blue keeps each pixel different from the
    // black background.
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            src.Set(x, y, Colour(src.code, 8 + 40 * x, 8 * y, 200));
}

TEST(Rotate, QuarterTurnsAndDoubleSize)
{
    struct Case {
        int angle;
        float zoom;
        // Destination pixels drawn and the source pixel each shows.
        int x0, x1, y0, y1;
        int (*u)(int X, int Y);
        int (*v)(int X, int Y);
    };
    // The centre is (10 + 2, 10 + 1) = (12, 11), and at natural size the box covers columns 10 to
    // 13 and rows 9 to 12. At angle 512 source column 0 would fall on X = 14, outside the box, so
    // drawing ends at 13. At angle 768 row 13 is lost the same way.
    const Case cases[] = {
        {0, 1024.0f, 10, 13, 10, 12, [](int X, int) { return X - 10; }, [](int, int Y) { return Y - 10; }},
        {256, 1024.0f, 11, 13, 9, 12, [](int, int Y) { return Y - 9; }, [](int X, int) { return 13 - X; }},
        {512, 1024.0f, 11, 13, 10, 12, [](int X, int) { return 14 - X; }, [](int, int Y) { return 12 - Y; }},
        {768, 1024.0f, 11, 13, 10, 12, [](int, int Y) { return 13 - Y; }, [](int X, int) { return X - 11; }},
        {0, 2048.0f, 8, 15, 9, 14, [](int X, int) { return (X - 8) / 2; }, [](int, int Y) { return (Y - 9) / 2; }},
    };
    for (int code : fixture::kFormats)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << code << " angle " << c.angle << " zoom " << c.zoom);
            Picture dst(code, 30, 30), src(code, 4, 3);
            FillDistinct(src);
            EXPECT_EQ(dst.surface.RotateBlt(10, 10, &src.surface, 0, 0, 4, 3, c.angle, c.zoom), 0);
            for (int Y = 0; Y < 30; ++Y)
                for (int X = 0; X < 30; ++X) {
                    const bool drawn = X >= c.x0 && X <= c.x1 && Y >= c.y0 && Y <= c.y1;
                    ASSERT_EQ(dst.Get(X, Y), drawn ? src.Get(c.u(X, Y), c.v(X, Y)) : 0u) << X << "," << Y;
                }
        }
}

TEST(Rotate, NaturalSizeCopiesAllButTheKey)
{
    for (int code : fixture::kFormats) {
        std::mt19937 rng(code);
        Picture dst(code, 200, 200), src(code, 30, 30);
        // A non-black background makes a skipped key pixel differ from one painted black.
        dst.surface.Fill(1, 2, 3);
        src.Randomize(rng);
        for (int i = 0; i < 40; ++i)
            src.Set(5 + rng() % 10, 7 + rng() % 10, Key(code));
        const std::vector<std::uint32_t> before = dst.Pixels();
        // The centre is (105, 105) and the box reaches 7 pixels to each side, so the whole 10 x 10
        // square fits and no pixel is lost to the box.
        EXPECT_EQ(dst.surface.RotateBlt(100, 100, &src.surface, 5, 7, 10, 10, 0, 1024.0f), 0);
        for (int Y = 0; Y < 200; ++Y)
            for (int X = 0; X < 200; ++X) {
                std::uint32_t want = before[Y * 200 + X];
                if (X >= 100 && X < 110 && Y >= 100 && Y < 110) {
                    const std::uint32_t s = src.Get(5 + X - 100, 7 + Y - 100);
                    if ((s & 0xFFFFFF) != Key(code))
                        want = s;
                }
                ASSERT_EQ(dst.Get(X, Y), want) << code << " at " << X << "," << Y;
            }
    }
}

TEST(Rotate, ResultsAndMask)
{
    Picture dst(565, 64, 64), src(565, 16, 16);
    src.surface.Fill(255, 0, 0);
    EXPECT_EQ(dst.surface.RotateBlt(0, 0, &src.surface, 0, 0, 10, 10, 0, 3.99f), 1);
    // Comparisons with NaN are false, so a plain zoom < 4 test would let it through; it has to be
    // refused like a zoom that is too small.
    EXPECT_EQ(dst.surface.RotateBlt(0, 0, &src.surface, 0, 0, 10, 10, 0, std::nanf("")), 1);
    // The smallest accepted zoom shrinks 10 pixels to a half-side of 10 * 4 / 2048, truncated to
    // 0. The call succeeds with an empty box, and the zero check below confirms that nothing was
    // written.
    EXPECT_EQ(dst.surface.RotateBlt(0, 0, &src.surface, 0, 0, 10, 10, 0, 4.0f), 0);
    // The centre is at -995 and the box ends at -988, left of and above the picture, hence 2. A
    // null source or one of another format answers 3.
    EXPECT_EQ(dst.surface.RotateBlt(-1000, -1000, &src.surface, 0, 0, 10, 10, 0, 1024.0f), 2);
    // A rectangle that misses the source picture draws nothing.
    EXPECT_EQ(dst.surface.RotateBlt(0, 0, &src.surface, 16, 0, 10, 10, 0, 1024.0f), 2);
    EXPECT_EQ(dst.surface.RotateBlt(0, 0, nullptr, 0, 0, 10, 10, 0, 1024.0f), 3);
    Picture other(888, 16, 16);
    EXPECT_EQ(dst.surface.RotateBlt(0, 0, &other.surface, 0, 0, 10, 10, 0, 1024.0f), 3);
    for (std::uint32_t p : dst.Pixels())
        ASSERT_EQ(p, 0u);

    CAlphaPlane mask;
    ASSERT_EQ(mask.Create(64, 64), 0);
    // The mask is addressed by destination pixel. Value 255 at column 3, row 2 protects that
    // pixel, while its neighbour with 254 is drawn.
    mask.GetLine(2)[3] = 255;
    mask.GetLine(2)[4] = 254;
    EXPECT_EQ(dst.surface.RotateBltMasked(0, 0, &src.surface, 0, 0, 10, 10, 0, 1024.0f, &mask), 0);
    EXPECT_EQ(dst.Get(3, 2), 0u);
    EXPECT_EQ(dst.Get(4, 2), 0xF800u);
    EXPECT_EQ(dst.Get(9, 9), 0xF800u);
}

TEST(Rotate, FarFromTheOriginAtSmallZoom)
{
    // The start values at pixel (0, 0) leave the 32-bit range here.
    for (int code : fixture::kFormats) {
        // The centre is (1932, 4) and one pixel covers 32 source pixels, so u at (0, 0) is (32 -
        // 1932 * 32) * 65536, about -4.05 billion. The half-side is 1, leaving columns 1931 and
        // 1932 and rows 3 and 4: four pixels showing source positions 0 and 32.
        Picture dst(code, 2000, 8), src(code, 64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                src.Set(x, y, Colour(code, 4 * x, 4 * y, 8));
        EXPECT_EQ(dst.surface.RotateBlt(1900, -28, &src.surface, 0, 0, 64, 64, 0, 32.0f), 0);
        // Counting non-zero pixels works because the source's blue of 8 survives in each format,
        // so even source pixel (0, 0) is not black.
        int drawn = 0;
        for (std::uint32_t p : dst.Pixels())
            drawn += p != 0;
        EXPECT_EQ(drawn, 4) << code;
        EXPECT_EQ(dst.Get(1931, 3), src.Get(0, 0));
        EXPECT_EQ(dst.Get(1932, 3), src.Get(32, 0));
        EXPECT_EQ(dst.Get(1931, 4), src.Get(0, 32));
        EXPECT_EQ(dst.Get(1932, 4), src.Get(32, 32));
    }
}

TEST(Rotate, TablesOfTheEffectTablesGiveTheSameTurn)
{
    Picture a(8888, 40, 40), b(8888, 40, 40), src(8888, 12, 9);
    std::mt19937 rng(2);
    src.Randomize(rng);
    // This picture is drawn before the test builds the effect tables and the second one after.
    // Both must agree bit for bit, wherever the sine and cosine come from.
    a.surface.RotateBlt(10, 12, &src.surface, 0, 0, 12, 9, 300, 1500.0f);
    ASSERT_EQ(FxTables().Build(16, 16, "/nonexistent/cr.dat"), 0);
    b.surface.RotateBlt(10, 12, &src.surface, 0, 0, 12, 9, 300, 1500.0f);
    // The tables are reached through a shared accessor, so they are released here rather than left
    // built for later tests.
    FxTables().Free();
    EXPECT_EQ(a.Pixels(), b.Pixels());
}

TEST(Rotate, StepRangeSolvesTheRangeTest)
{
    std::mt19937 rng(9);
    std::uniform_int_distribution<std::int64_t> value(-5000, 5000), step(-700, 700);
    for (int n = 0; n < 20000; ++n) {
        // The end can fall below lo, which gives an empty range, and d can be zero or negative.
        // The count below runs from 0 to 39, so walks without steps are covered too.
        const std::int64_t start = value(rng), d = step(rng), lo = value(rng), end = lo + value(rng) / 2 + 100;
        const std::int64_t count = n % 40;
        std::int64_t first, last;
        pixels::StepRange(start, d, lo, end, count, first, last);
        // The positions rise or fall steadily with i, so the steps in range form one unbroken run
        // and its two ends describe it. Start 0, step 100 and range 250 to 600 give first = 3 and
        // last = 6, with last exclusive.
        std::int64_t a = count, b = count;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t v = start + i * d;
            if (v >= lo && v < end) {
                a = std::min(a, i);
                b = i + 1;
            }
        }
        // Without a hit only an empty result is required; where first and last meet is left open.
        if (a == count)
            ASSERT_EQ(first, last) << start << " " << d << " " << lo << " " << end;
        else
            ASSERT_TRUE(first == a && last == b) << start << " " << d << " " << lo << " " << end;
    }
}

}  // namespace
