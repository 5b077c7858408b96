/*
 * Checks the clipping arithmetic behind blits, fills and lines, without touching any pixels.
 * Rectangles and lines are compared with tables of worked cases, including coordinates near the
 * ends of the 32-bit range. Blits are also compared with a separate 64-bit calculation over many
 * random records. Clipping a rectangle or blit gives 1 when something remains and 0 when nothing
 * does, while lines use three results.
 */
#include "engine/graphics/CDIB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>

namespace {

// Sets the input fields alone; ClipRect fills in the out and skip fields.
ClipRecord Rect(int x, int y, int limitW, int limitH, int w, int h)
{
    ClipRecord r;
    r.x = x;
    r.y = y;
    r.limitWidth = limitW;
    r.limitHeight = limitH;
    r.width = w;
    r.height = h;
    return r;
}

struct RectCase {
    int x, y, limitW, limitH, w, h;
    int result, outX, outY, skipX, skipY, outW, outH;
};

TEST(Clipping, ClipRectTable)
{
    // Columns follow RectCase. In the first row x = -5 loses five of ten columns, giving position
    // 0, skip 5 and width 5. In the row starting at INT_MIN + 2 the right edge works out to 1, so
    // a single column survives after skipping INT_MAX - 1.
    const RectCase cases[] = {
        {-5, 3, 100, 100, 10, 4, 1, 0, 3, 5, 0, 5, 4},
        {95, 0, 100, 100, 10, 1, 1, 95, 0, 0, 0, 5, 1},
        {100, 0, 100, 100, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 100, 100, 100, 100, 1, 0, 0, 0, 0, 100, 100},
        {-1, -1, 10, 10, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {-1, -1, 10, 10, 2, 2, 1, 0, 0, 1, 1, 1, 1},
        {-10, -10, 5, 5, 30, 30, 1, 0, 0, 10, 10, 5, 5},
        {3, 3, 10, 10, 0, 5, 0, 0, 0, 0, 0, 0, 0},
        {3, 3, 10, 10, 5, -1, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 10, 5, 5, 0, 0, 0, 0, 0, 0, 0},
        {9, 9, 10, 10, 5, 5, 1, 9, 9, 0, 0, 1, 1},
        // Sums that leave the 32-bit range still clip.
        {INT_MAX - 1, 0, INT_MAX, 10, INT_MAX, 5, 1, INT_MAX - 1, 0, 0, 0, 1, 5},
        {INT_MIN + 1, 0, 100, 10, INT_MAX, 5, 0, 0, 0, 0, 0, 0, 0},
        {INT_MIN + 2, 0, 100, 10, INT_MAX, 5, 1, 0, 0, INT_MAX - 1, 0, 1, 5},
        {-1000, 0, 100, 10, INT_MAX, 5, 1, 0, 0, 1000, 0, 100, 5},
    };
    for (const RectCase& c : cases) {
        ClipRecord r = Rect(c.x, c.y, c.limitW, c.limitH, c.w, c.h);
        const int result = CDIB::ClipRect(r);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        EXPECT_EQ(result, c.result);
        // Sizes are compared for rejected rectangles too: they must come out as 0. The positions
        // and skips below count only when something remains.
        EXPECT_EQ(r.outWidth, c.outW);
        EXPECT_EQ(r.outHeight, c.outH);
        if (result == 1) {
            EXPECT_EQ(r.outX, c.outX);
            EXPECT_EQ(r.outY, c.outY);
            EXPECT_EQ(r.skipX, c.skipX);
            EXPECT_EQ(r.skipY, c.skipY);
        }
    }
}

// One axis of a blit by interval intersection: offsets i of the source
// rectangle whose source and destination both survive.
struct Axis {
    bool any;
    std::int64_t dst, src, size;
};

// Works on offsets i from 0 to size - 1. An offset survives if s + i lies inside the source and d
// + i inside both the clip rectangle and the destination. The 64-bit type keeps sums of extreme
// 32-bit inputs from overflowing.
Axis ReferenceAxis(std::int64_t d, std::int64_t dstLimit, std::int64_t srcLimit, std::int64_t clip,
                   std::int64_t clipSize, std::int64_t s, std::int64_t size)
{
    const std::int64_t areaLo = std::max<std::int64_t>(clip, 0);
    const std::int64_t areaHi = std::min<std::int64_t>(clip + clipSize, dstLimit);
    std::int64_t lo = 0, hi = size;
    // With d = -10, s = 0, size 50, a source of 50 and a visible area of 0 to 40, lo becomes 10
    // and hi 50. The result is destination 0, source 10, size 40, the same numbers as in the next
    // test.
    lo = std::max({lo, -s, areaLo - d});
    hi = std::min({hi, srcLimit - s, areaHi - d});
    if (areaLo >= areaHi || lo >= hi || dstLimit <= 0 || srcLimit <= 0)
        return {false, 0, 0, 0};
    return {true, d + lo, s + lo, hi - lo};
}

TEST(Clipping, ClipBltCutsBothSidesBySameAmount)
{
    BlitRecord r;
    r.dx = -10;
    r.dy = 0;
    r.dstWidth = 40;
    r.dstHeight = 40;
    r.srcWidth = 50;
    r.srcHeight = 50;
    r.clipX = -10;
    r.clipY = 0;
    r.clipWidth = 50;
    r.clipHeight = 50;
    r.srcRectWidth = 50;
    r.srcRectHeight = 50;
    ASSERT_EQ(CDIB::ClipBlt(r), 1);
    EXPECT_EQ(r.outDx, 0);
    EXPECT_EQ(r.outDy, 0);
    // Ten columns are lost on the left of the destination, so the source start moves by the same
    // ten. Otherwise the picture would shift against its place.
    EXPECT_EQ(r.outSx, 10);
    EXPECT_EQ(r.outSy, 0);
    EXPECT_EQ(r.outWidth, 40);
    EXPECT_EQ(r.outHeight, 40);
}

TEST(Clipping, ClipBltMatchesIntervalIntersection)
{
    // A fixed seed repeats the cases within one build. The order in which the arguments below call
    // the generator is up to the compiler, so case n may differ between builds.
    std::mt19937 random(5);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int n = 0; n < 200000; ++n) {
        // Every tenth case uses huge values. The halved limits still let one coordinate plus one
        // size fit into 32 bits. Sizes begin below zero so that empty rectangles turn up as well.
        const bool huge = n % 10 == 0;
        auto coord = [&] { return huge ? pick(INT_MIN / 2, INT_MAX / 2) : pick(-40, 60); };
        auto size = [&] { return huge ? pick(-5, INT_MAX / 2) : pick(-3, 50); };
        BlitRecord r = MakeBlitRecord(coord(), coord(), size(), size(), pick(-1, 40), pick(-1, 40), coord(),
                                      coord(), pick(-1, 40), pick(-1, 40));
        // Half the cases get a clip rectangle of their own.
        if (n % 2) {
            r.clipX = coord();
            r.clipY = coord();
            r.clipWidth = size();
            r.clipHeight = size();
        }
        // The reference works from a copy of the inputs, independent of what ClipBlt does to the
        // record.
        const BlitRecord in = r;
        const Axis ax = ReferenceAxis(in.dx, in.dstWidth, in.srcWidth, in.clipX, in.clipWidth, in.srcX,
                                      in.srcRectWidth);
        const Axis ay = ReferenceAxis(in.dy, in.dstHeight, in.srcHeight, in.clipY, in.clipHeight, in.srcY,
                                      in.srcRectHeight);
        const int result = CDIB::ClipBlt(r);
        // A blit needs something left on both axes; one empty axis rejects it.
        ASSERT_EQ(result, (ax.any && ay.any) ? 1 : 0) << n;
        if (result) {
            ASSERT_EQ(r.outDx, ax.dst) << n;
            ASSERT_EQ(r.outSx, ax.src) << n;
            ASSERT_EQ(r.outWidth, ax.size) << n;
            ASSERT_EQ(r.outDy, ay.dst) << n;
            ASSERT_EQ(r.outSy, ay.src) << n;
            ASSERT_EQ(r.outHeight, ay.size) << n;
        }
    }
}

TEST(Clipping, FillRecordTellsTheCutAtTheLeftAndTop)
{
    // A 10x10 rectangle at -3,-4 on a 5x5 target. There is no source picture, so the source
    // offsets simply tell how much was cut: 3 columns and 4 rows.
    BlitRecord r = MakeFillRecord(-3, -4, 10, 10, 5, 5);
    ASSERT_EQ(CDIB::ClipBlt(r), 1);
    EXPECT_EQ(r.outDx, 0);
    EXPECT_EQ(r.outDy, 0);
    EXPECT_EQ(r.outSx, 3);
    EXPECT_EQ(r.outSy, 4);
    EXPECT_EQ(r.outWidth, 5);
    EXPECT_EQ(r.outHeight, 5);
}

struct LineCase {
    int x1, y1, x2, y2;
    int result, ox1, oy1, ox2, oy2;
};

TEST(Clipping, ClipLineTable)
{
    // Result 1 means the ends were moved, 0 that the line was inside already, -1 that nothing is
    // visible. The window 0..9 includes both ends. The line from -1,10 to 10,-1 has x + y = 9, so
    // it is cut to 0,9 and 9,0. The one from -3,8 to 3,14 overlaps the window in x and in y
    // separately, yet it is at y = 11 when x reaches 0 and misses the corner.
    const LineCase cases[] = {
        {-10, 5, 10, 5, 1, 0, 5, 9, 5},
        {2, 2, 7, 8, 0, 2, 2, 7, 8},
        {-5, -5, -1, 20, -1, 0, 0, 0, 0},
        {5, -10, 5, 20, 1, 5, 0, 5, 9},
        {-1, -1, 10, 10, 1, 0, 0, 9, 9},
        {-1, 10, 10, -1, 1, 0, 9, 9, 0},
        {20, 5, -20, 5, 1, 9, 5, 0, 5},
        {-3, 8, 3, 14, -1, 0, 0, 0, 0},
        // Ends far out: the products need more than 32 bits.
        {-2000000000, 5, 2000000000, 5, 1, 0, 5, 9, 5},
    };
    for (const LineCase& c : cases) {
        // ClipLine changes the ends in place, so it works on copies and the trace message can
        // still show the original line.
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        const int result = CDIB::ClipLine(x1, y1, x2, y2, 0, 0, 9, 9);
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        EXPECT_EQ(result, c.result);
        if (result >= 0) {
            EXPECT_EQ(x1, c.ox1);
            EXPECT_EQ(y1, c.oy1);
            EXPECT_EQ(x2, c.ox2);
            EXPECT_EQ(y2, c.oy2);
        }
    }
}

}  // namespace
