/*
 * Cuts rectangles and lines to the part inside a picture or window, touching no pixels and keeping
 * no state between calls. Rectangles are cut one axis at a time in 64-bit arithmetic; a blit
 * repeats that cut for the source, the clip area and then the destination within that area.
 * Results go back into the caller's record or coordinates, and the return code tells whether
 * anything is left to draw.
 */
#include "engine/graphics/Clipping.h"

namespace {

struct Span {
    std::int64_t pos = 0, skip = 0, size = 0;
};

// One axis of ClipRect: position p, size n, limit l. False when nothing is left.
bool ClipAxis(std::int64_t p, std::int64_t n, std::int64_t l, Span& out) noexcept
{
    // The last pixel is p + n - 1, so a span ending at -1 is outside while one ending at 0 keeps a
    // pixel.
    if (n <= 0 || l <= 0 || p >= l || p + n - 1 < 0)
        return false;
    if (p >= 0) {
        out = {p, 0, n};
    } else {
        out = {0, -p, p + n};
    }
    // Takes off the overhang at the far end after the near cut: p = -3, n = 10, l = 5 has size 7
    // above and 5 here, with pos 0 and skip 3.
    if (p + n > l)
        out.size -= p + n - l;
    return true;
}

bool ClipRect64(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t limitW,
                std::int64_t limitH, Span& sx, Span& sy) noexcept
{
    // Both axes are checked before either result counts, as one condition.
    Span ax, ay;
    if (!ClipAxis(x, w, limitW, ax) || !ClipAxis(y, h, limitH, ay))
        return false;
    sx = ax;
    sy = ay;
    return true;
}

constexpr int kLeft = 1, kRight = 2, kTop = 4, kBottom = 8;

// The window is inclusive, so a point on right or bottom still gets 0. Beyond a corner two bits
// are set: left and top give 5.
int Outcode(int x, int y, int left, int top, int right, int bottom) noexcept
{
    int code = 0;
    if (x < left)
        code |= kLeft;
    if (x > right)
        code |= kRight;
    if (y < top)
        code |= kTop;
    if (y > bottom)
        code |= kBottom;
    return code;
}

}  // namespace

BlitRecord MakeBlitRecord(int dx, int dy, int w, int h, int dstWidth, int dstHeight, int sx, int sy, int srcWidth,
                          int srcHeight) noexcept
{
    BlitRecord r;
    r.dx = dx;
    r.dy = dy;
    r.dstWidth = dstWidth;
    r.dstHeight = dstHeight;
    r.srcWidth = srcWidth;
    r.srcHeight = srcHeight;
    r.clipX = dx;
    r.clipY = dy;
    r.clipWidth = w;
    r.clipHeight = h;
    r.srcX = sx;
    r.srcY = sy;
    r.srcRectWidth = w;
    r.srcRectHeight = h;
    return r;
}

BlitRecord MakeFillRecord(int x, int y, int w, int h, int dstWidth, int dstHeight) noexcept
{
    return MakeBlitRecord(x, y, w, h, dstWidth, dstHeight, 0, 0, w, h);
}

// A miss resets only the two out sizes; outX, outY, skipX and skipY keep their old values.
int ClipRectRecord(ClipRecord& r) noexcept
{
    Span sx, sy;
    if (!ClipRect64(r.x, r.y, r.width, r.height, r.limitWidth, r.limitHeight, sx, sy)) {
        r.outWidth = 0;
        r.outHeight = 0;
        return 0;
    }
    r.outX = static_cast<std::int32_t>(sx.pos);
    r.outY = static_cast<std::int32_t>(sy.pos);
    r.skipX = static_cast<std::int32_t>(sx.skip);
    r.skipY = static_cast<std::int32_t>(sy.skip);
    r.outWidth = static_cast<std::int32_t>(sx.size);
    r.outHeight = static_cast<std::int32_t>(sy.size);
    return 1;
}

int ClipBltRecord(BlitRecord& r) noexcept
{
    // 1. The source rectangle against the source picture.
    Span srcX, srcY;
    if (!ClipRect64(r.srcX, r.srcY, r.srcRectWidth, r.srcRectHeight, r.srcWidth, r.srcHeight, srcX, srcY))
        return 0;
    // 2. The clip rectangle against the destination picture.
    Span areaX, areaY;
    if (!ClipRect64(r.clipX, r.clipY, r.clipWidth, r.clipHeight, r.dstWidth, r.dstHeight, areaX, areaY))
        return 0;
    // 3. The destination rectangle, in clip-area coordinates, against the area.
    const std::int64_t qx = std::int64_t{r.dx} + (srcX.pos - r.srcX) - areaX.pos;
    // Rows cut off the source's top move the destination down equally: srcY = -4 with dy = 10
    // starts at row 14, before the area's origin is taken off.
    const std::int64_t qy = std::int64_t{r.dy} + (srcY.pos - r.srcY) - areaY.pos;
    Span px, py;
    if (!ClipRect64(qx, qy, srcX.size, srcY.size, areaX.size, areaY.size, px, py))
        return 0;
    r.outDx = static_cast<std::int32_t>(px.pos + areaX.pos);
    r.outDy = static_cast<std::int32_t>(py.pos + areaY.pos);
    // px.pos - qx is what the area cut off at the left. With dx = -5, srcX = 2, w = 20 and both
    // pictures 100 wide, qx is -5, so outSx is 7, outDx 0 and outWidth 15.
    r.outSx = static_cast<std::int32_t>(px.pos - qx + srcX.pos);
    r.outSy = static_cast<std::int32_t>(py.pos - qy + srcY.pos);
    r.outWidth = static_cast<std::int32_t>(px.size);
    r.outHeight = static_cast<std::int32_t>(py.size);
    return 1;
}

int ClipLineEdgePoint(int outcode, int x1, int y1, int x2, int y2, int& outX, int& outY, int left, int top, int right,
                      int bottom) noexcept
{
    const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
    auto onVertical = [&](int e) {
        if (dx == 0)
            return false;
        // The division drops the fraction: from (-10, 0) to (10, 5), the edge at 0 gives 50 / 20,
        // so y = 2.
        const std::int64_t y = y1 + dy * (std::int64_t{e} - x1) / dx;
        if (y < top || y > bottom)
            return false;
        outX = e;
        outY = static_cast<int>(y);
        return true;
    };
    auto onHorizontal = [&](int e) {
        if (dy == 0)
            return false;
        const std::int64_t x = x1 + dx * (std::int64_t{e} - y1) / dy;
        if (x < left || x > right)
            return false;
        outX = static_cast<int>(x);
        outY = e;
        return true;
    };
    // An edge met outside the window falls through to the next one. In a window 0..99, (-10, -50)
    // to (50, 70) meets the left edge at y = -30, then the top at x = 15.
    if ((outcode & kLeft) && onVertical(left))
        return 1;
    if ((outcode & kRight) && onVertical(right))
        return 1;
    if ((outcode & kTop) && onHorizontal(top))
        return 1;
    if ((outcode & kBottom) && onHorizontal(bottom))
        return 1;
    return -1;
}

int ClipLineEnds(int& x1, int& y1, int& x2, int& y2, int left, int top, int right, int bottom) noexcept
{
    const int code1 = Outcode(x1, y1, left, top, right, bottom);
    const int code2 = Outcode(x2, y2, left, top, right, bottom);
    if (code1 == 0 && code2 == 0)
        return 0;
    // A shared bit means both ends lie beyond the same edge, so no part can be inside.
    if (code1 & code2)
        return -1;
    if (code1 != 0) {
        int nx = 0, ny = 0;
        if (ClipLineEdgePoint(code1, x1, y1, x2, y2, nx, ny, left, top, right, bottom) < 0)
            return -1;
        x1 = nx;
        y1 = ny;
    }
    if (code2 == 0)
        return 1;
    int nx = 0, ny = 0;
    // code2 still holds because only the first end has moved. A miss here returns -1 with x1 and
    // y1 possibly changed already.
    if (ClipLineEdgePoint(code2, x1, y1, x2, y2, nx, ny, left, top, right, bottom) < 0)
        return -1;
    x2 = nx;
    y2 = ny;
    return 1;
}
