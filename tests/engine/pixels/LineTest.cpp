// Bright lines: the pixels Bresenham's walk visits (literal tables for
// short lines in every direction and for lines cut at each edge), the
// brightening per format against its formula, and the plane and mask tests.
#include "PictureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

using fixture::Colour;
using fixture::Picture;
using Points = std::set<std::pair<int, int>>;

// c + L - floor(c * L / 255) per byte; 555 blends each field towards its
// maximum; 565 adds the grey (L, L, L) field by field with saturation.
std::uint32_t BrightenReference(int code, std::uint32_t p, std::uint32_t level)
{
    std::uint32_t out = 0;
    if (code == 555) {
        // The weight is level / 256, so a field does not quite reach its maximum: blue 0 at level
        // 255 gives 31 * 255 >> 8 = 30. The last mask drops fraction bits that fall below the
        // field.
        for (std::uint32_t m : fixture::Fields(code))
            out |= (((p & m) * (256 - level) + m * level) >> 8) & m;
        return out;
    }
    if (code == 565) {
        // The level is cut to 5, 6 and 5 bits. Level 8 adds 1, 2 and 1, while levels below 4 add
        // nothing and leave the pixel as it was.
        const std::uint32_t add[3] = {level >> 3, level >> 2, level >> 3};
        const int shift[3] = {11, 5, 0};
        const std::uint32_t max[3] = {31, 63, 31};
        for (int i = 0; i < 3; ++i)
            out |= std::min((p >> shift[i] & max[i]) + add[i], max[i]) << shift[i];
        return out;
    }
    for (int i = 0; i < 3; ++i) {
        // The sum never passes 255, so no byte spills into the next: 64 at level 100 gives 64 +
        // 100 - 25 = 139, and level 255 always gives 255. Only three bytes are built, so the
        // result's top byte is 0.
        const std::uint32_t c = (p >> (8 * i)) & 255;
        out |= (c + level - c * level / 255) << (8 * i);
    }
    return out;
}

// The pixels a line changes on a black picture of the format at level 255.
Points Plotted(int code, int width, int height, int x1, int y1, int x2, int y2, int* result = nullptr)
{
    // Level 255 makes every visited pixel non-zero in every format, even in 555 where fields stop
    // at 30, so comparing with 0 finds them all. The set keeps neither the order of the visits nor
    // whether a pixel was drawn twice.
    Picture pic(code, width, height);
    const int r = pic.surface.DrawLine(x1, y1, x2, y2, 255);
    if (result)
        *result = r;
    Points out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pic.Get(x, y) != 0)
                out.insert({x, y});
    return out;
}

struct LineCase {
    int x1, y1, x2, y2;
    Points points;
};

TEST(Line, WalkInEveryDirection)
{
    // The 6 x 5 picture holds every one of these lines whole, so clipping plays no part. Several
    // lines appear in both directions to show that the end point is drawn too and that walking
    // backwards keeps to the expected pixels.
    const LineCase cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 1, 3, 0, {{0, 1}, {1, 1}, {2, 0}, {3, 0}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {1, 3, 0, 0, {{1, 3}, {1, 2}, {0, 1}, {0, 0}}},
        {2, 0, 0, 3, {{2, 0}, {1, 1}, {1, 2}, {0, 3}}},
        {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {2, 0, 0, 2, {{2, 0}, {1, 1}, {0, 2}}},
        {1, 1, 1, 1, {{1, 1}}},
        {4, 2, 0, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {3, 0, 3, 3, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
    };
    for (int code : fixture::kFormats)
        for (const LineCase& c : cases)
            EXPECT_EQ(Plotted(code, 6, 5, c.x1, c.y1, c.x2, c.y2), c.points)
                << code << ": " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
}

TEST(Line, CutAtEachEdge)
{
    auto row = [](int y, int x0, int x1) {
        Points p;
        for (int x = x0; x <= x1; ++x)
            p.insert({x, y});
        return p;
    };
    auto column = [](int x, int y0, int y1) {
        Points p;
        for (int y = y0; y <= y1; ++y)
            p.insert({x, y});
        return p;
    };
    Points diagonal;
    for (int i = 0; i < 10; ++i)
        diagonal.insert({i, i});
    // Horizontal, vertical and exactly diagonal lines pass through the same pixels however they
    // are cut, so the expected sets can be written down directly. The last four miss the picture
    // completely, and must change nothing and still return 0.
    const LineCase cases[] = {
        {-10, 5, 10, 5, row(5, 0, 9)},
        {10, 5, -10, 5, row(5, 0, 9)},
        {4, 3, 40, 3, row(3, 4, 9)},
        {3, -5, 3, 20, column(3, 0, 9)},
        {7, 8, 7, -100, column(7, 0, 8)},
        {-5, -5, 15, 15, diagonal},
        {-5, -5, -1, 20, {}},
        {20, 0, 30, 5, {}},
        {0, -3, 9, -1, {}},
        {0, 12, 9, 10, {}},
    };
    for (int code : fixture::kFormats)
        for (const LineCase& c : cases) {
            // Starts at a value other than the expected 0 and is filled in by Plotted, whose call
            // therefore has to come before the second check.
            int result = -1;
            EXPECT_EQ(Plotted(code, 10, 10, c.x1, c.y1, c.x2, c.y2, &result), c.points)
                << code << ": " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
            EXPECT_EQ(result, 0);
        }
}

TEST(Line, BrightenEveryFormatAndLevel)
{
    for (int code : fixture::kFormats)
        for (int level : {0, 1, 8, 100, 254, 255}) {
            std::mt19937 rng(code + level);
            Picture pic(code, 40, 1);
            pic.Randomize(rng);
            // Plane bytes 0 everywhere: nothing is masked.
            const std::vector<std::uint32_t> before = pic.Pixels();
            EXPECT_EQ(pic.surface.DrawLine(0, 0, 39, 0, static_cast<std::uint8_t>(level)), 0);
            for (int x = 0; x < 40; ++x) {
                std::uint32_t old = before[x];
                // Bit 15 belongs to no 555 field, and the random fill may have set it.
                if (code == 555)
                    old &= 0x7FFF;
                ASSERT_EQ(pic.Get(x, 0), BrightenReference(code, old, level)) << code << " level " << level;
            }
        }
}

TEST(Line, EveryByteAndLevelOf888)
{
    // Every channel value at every level: 256 pixels a line, one line a level.
    Picture rgb(888, 256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            rgb.Set(x, y, std::uint32_t(x) * 0x010101u);
    for (int level = 0; level < 256; ++level)
        rgb.surface.DrawLine(0, level, 255, level, static_cast<std::uint8_t>(level));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(rgb.Get(x, y), BrightenReference(888, std::uint32_t(x) * 0x010101u, y)) << x << " " << y;
}

TEST(Line, ExactValuesOf565)
{
    Picture word(565, 3, 1);
    // 0x8410 has the fields 16, 32 and 16. Level 255 adds 31, 63 and 31, so each one stops at its
    // maximum and gives the same white as the black pixel beside it.
    word.Set(1, 0, 0x8410);
    word.surface.DrawLine(0, 0, 1, 0, 255);
    EXPECT_EQ(word.Get(0, 0), 0xFFFFu);
    EXPECT_EQ(word.Get(1, 0), 0xFFFFu);
    word.Set(2, 0, 0xF800);
    word.surface.DrawLine(2, 0, 2, 0, 8);
    // Red is already 31 and stays there, while green gains 2 and blue 1: 0xF800 + 0x40 + 1 =
    // 0xF841.
    EXPECT_EQ(word.Get(2, 0), 0xF841u);

    Picture rgb(888, 2, 1);
    rgb.Set(0, 0, 0x405060);
    rgb.surface.DrawLine(0, 0, 1, 0, 0);
    EXPECT_EQ(rgb.Get(0, 0), 0x405060u);
    rgb.surface.DrawLine(0, 0, 1, 0, 255);
    EXPECT_EQ(rgb.Get(0, 0), 0xFFFFFFu);
}

TEST(Line, PlaneAndMaskSkipPixels)
{
    for (int code : fixture::kFormats) {
        Picture pic(code, 5, 1);
        CAlphaPlane& plane = pic.surface.GetAlphaPlane();
        // The values 1 and 255 separate the two rules: both kinds skip 255, but only format 0
        // still draws over a 1.
        plane.GetLine(0)[1] = 1;
        plane.GetLine(0)[2] = 255;
        pic.surface.DrawLine(0, 0, 4, 0, 255);
        // A surface skips any non-zero byte of its plane; a plain DIB only 255.
        EXPECT_NE(pic.Get(0, 0), 0u);
        EXPECT_EQ(pic.Get(1, 0) != 0, code == 0) << code;
        EXPECT_EQ(pic.Get(2, 0), 0u);

        Picture masked(code, 5, 1);
        CAlphaPlane mask;
        // The mask is narrower than the picture, so pixels 3 and 4 lie outside it. Its 254 is the
        // largest value that format 0 must still draw over.
        ASSERT_EQ(mask.Create(3, 1), 0);
        mask.GetLine(0)[0] = 254;
        mask.GetLine(0)[1] = 255;
        // Set in the picture's own plane to show that a masked line ignores it: pixel 3 must be
        // drawn all the same.
        masked.surface.GetAlphaPlane().GetLine(0)[3] = 255;
        EXPECT_EQ(masked.surface.DrawLineMasked(0, 0, 4, 0, 255, &mask), 0);
        EXPECT_EQ(masked.Get(0, 0) != 0, code == 0) << code;
        EXPECT_EQ(masked.Get(1, 0), 0u);
        // Only the mask counts, and outside it nothing is masked.
        EXPECT_NE(masked.Get(3, 0), 0u);
        EXPECT_NE(masked.Get(4, 0), 0u);
        EXPECT_EQ(masked.surface.DrawLineMasked(0, 0, 4, 0, 255, nullptr), 0);
    }
}

TEST(Line, RandomLinesMatchTheWalk)
{
    // Bresenham as the steps describe it, after the line clipper.
    auto walk = [](int x1, int y1, int x2, int y2, int w, int h) {
        Points p;
        // Takes the end points by reference and moves them to the clipped line; they are this
        // lambda's own copies, so the caller's stay as they were. The limits are the last valid
        // column and row, and a negative result means that nothing is left. The reference trusts
        // this clipper, so the cut lines with literal tables above are what test the clipping.
        if (CDIB::ClipLine(x1, y1, x2, y2, 0, 0, w - 1, h - 1) < 0)
            return p;
        const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
        int x = x1, y = y1;
        const bool steep = dx < dy;
        // The error starts afresh at the clipped first point. For (0, 0) to (3, 1) it starts at -3
        // and rises by 2 a step: -1 keeps row 0, then 1 moves to row 1 and falls back by 6 to -5.
        // The pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
        int error = steep ? -dy : -dx;
        // The longer side sets the number of steps, and <= includes the end point; a line of a
        // single point still plots once.
        for (int i = 0; i <= (steep ? dy : dx); ++i) {
            p.insert({x, y});
            if (steep) {
                error += 2 * dx;
                y += sy;
                if (error >= 0) {
                    x += sx;
                    error -= 2 * dy;
                }
            } else {
                error += 2 * dy;
                x += sx;
                if (error >= 0) {
                    y += sy;
                    error -= 2 * dx;
                }
            }
        }
        return p;
    };
    std::mt19937 rng(77);
    // The range reaches well past the 33 x 21 picture on every side, so the lines include ones
    // inside it, ones cut at one or two edges and ones that miss it.
    std::uniform_int_distribution<int> coord(-40, 70);
    for (int code : fixture::kFormats)
        for (int n = 0; n < 60; ++n) {
            const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
            ASSERT_EQ(Plotted(code, 33, 21, x1, y1, x2, y2), walk(x1, y1, x2, y2, 33, 21))
                << code << ": " << x1 << "," << y1 << " - " << x2 << "," << y2;
        }
}

TEST(Line, SurfaceWithoutPixels)
{
    CDirectDrawSurface none;
    // One surface has a format code but no pixels, the other is left as constructed. Drawing on
    // either must do nothing and return 0.
    none.SetPixelFormat(565);
    EXPECT_EQ(none.DrawLine(0, 0, 5, 5, 9), 0);
    CDirectDrawSurface dib;
    EXPECT_EQ(dib.DrawLine(0, 0, 5, 5, 9), 0);
}

}  // namespace
