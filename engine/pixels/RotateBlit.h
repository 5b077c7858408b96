// The set-up of the rotate-zoom blit: the destination box its turned
// picture can cover and the 16.16 source position at the box's top-left
// corner with its steps per destination column and row.
//
// The source position of destination pixel (X, Y), relative to the source
// rectangle (sx, sy, w, h), is
//   u = halfW + (cos * (X - cx) + sin * (Y - cy)) * k / 1024
//   v = halfH + (sin * (cx - X) + cos * (Y - cy)) * k / 1024
// with the Q10 sine and cosine of the angle and k = 1024 / zoom in single
// precision. It is evaluated in floating point at (0, 0), (1, 0) and (0, 1),
// truncated to 16.16, and the differences are the integer steps. Start
// values and steps are kept in 64 bits, so a picture far from the origin at
// a small zoom walks the same way as one near it.
#pragma once

#include <cstdint>

namespace pixels {

struct RotateWalk {
    // 0 walk the box; 1 zoom below 4; 2 nothing can be drawn.
    int result = 2;
    // The box in the destination, right and bottom exclusive.
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    // Position at (left, top) and steps, 16.16 relative to the rectangle.
    std::int64_t u = 0, v = 0;
    std::int64_t duX = 0, duY = 0, dvX = 0, dvY = 0;
    // The positions that may be read, [uMin, uEnd) x [vMin, vEnd): the
    // rectangle (0, 0, w, h) cut to the source picture.
    std::int64_t uMin = 0, uEnd = 0, vMin = 0, vEnd = 0;
};

// The walk of RotateBlt for a destination of dstWidth x dstHeight and a
// source picture of srcWidth x srcHeight.
RotateWalk SetUpRotateWalk(int x, int y, int sx, int sy, int w, int h, int angle, float zoom, int dstWidth,
                           int dstHeight, int srcWidth, int srcHeight);

// The steps i in [0, count) with lo <= start + i * step < end.
void StepRange(std::int64_t start, std::int64_t step, std::int64_t lo, std::int64_t end, std::int64_t count,
               std::int64_t& first, std::int64_t& last);

}  // namespace pixels
