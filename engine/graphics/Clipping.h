// The clipping records of every pixel routine and the three clippers.
//
// CDIB and CAlphaPlane offer these as their static ClipRect, ClipBlt,
// ClipLine and ClipLinePoint. Sums and products are taken in 64 bits, so
// coordinates anywhere in the 32-bit range clip without overflow; inside
// the usual range the results are those of plain 32-bit arithmetic.
#pragma once

#include <cstdint>

// A rectangle (x, y, width, height) cut to 0 <= x < limitWidth,
// 0 <= y < limitHeight. The out fields tell where it starts, how many
// columns and rows were cut off at the left and top, and what is left.
struct ClipRecord {
    std::int32_t x = 0, y = 0;
    std::int32_t limitWidth = 0, limitHeight = 0;
    std::int32_t width = 0, height = 0;
    std::int32_t outX = 0, outY = 0;
    std::int32_t skipX = 0, skipY = 0;
    std::int32_t outWidth = 0, outHeight = 0;
};
static_assert(sizeof(ClipRecord) == 12 * 4);

// A blit: the source rectangle is cut to the source picture, the
// destination clip rectangle to the destination picture, and the
// destination rectangle (the source's, placed at dx, dy) to the clip area;
// destination and source are cut by the same amounts.
struct BlitRecord {
    std::int32_t dx = 0, dy = 0;
    std::int32_t dstWidth = 0, dstHeight = 0;
    std::int32_t srcWidth = 0, srcHeight = 0;
    std::int32_t outDx = 0, outDy = 0;
    std::int32_t outSx = 0, outSy = 0;
    std::int32_t outWidth = 0, outHeight = 0;
    std::int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    std::int32_t srcX = 0, srcY = 0, srcRectWidth = 0, srcRectHeight = 0;
};
static_assert(sizeof(BlitRecord) == 20 * 4);

// The record of a plain blit of (sx, sy, w, h) to (dx, dy): the
// destination rectangle is its own clip rectangle.
BlitRecord MakeBlitRecord(int dx, int dy, int w, int h, int dstWidth, int dstHeight, int sx, int sy, int srcWidth,
                          int srcHeight) noexcept;

// The record of a routine without a source picture drawing (x, y, w, h):
// a virtual source of its own size, so outSx, outSy tell the cut at the
// left and top.
BlitRecord MakeFillRecord(int x, int y, int w, int h, int dstWidth, int dstHeight) noexcept;

// 1 and the out fields, or 0 with out width and height 0.
int ClipRectRecord(ClipRecord& r) noexcept;
// 1 and the out fields, or 0 when nothing is left.
int ClipBltRecord(BlitRecord& r) noexcept;

// Cohen-Sutherland against the inclusive window: 0 both ends inside, 1
// clipped (ends moved onto the border), -1 the line misses.
int ClipLineEnds(int& x1, int& y1, int& x2, int& y2, int left, int top, int right, int bottom) noexcept;
// The step of ClipLineEnds: the first edge named by the outcode, tried in
// the order left, right, top, bottom, on which the line meets the window's
// border; 1 and the point, or -1.
int ClipLineEdgePoint(int outcode, int x1, int y1, int x2, int y2, int& outX, int& outY, int left, int top, int right,
                      int bottom) noexcept;
