// The rotate-zoom blit of the falling leaves. Only the set-up uses floating
// point; the walk is integer. Each row is walked only over the columns whose
// source position lies inside the readable rectangle (the range test solved
// for the row), which leaves the same pixels as testing every column.
#include "engine/pixels/RotateBlit.h"

#include "engine/fx/CFxTables.h"
#include "engine/graphics/CDirectDrawSurface.h"

#include <algorithm>
#include <cmath>

namespace pixels {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The Q10 sine and cosine of an angle index, from the effect tables, or
// computed as they are when the tables have not been built.
void SineCosine(int angle, std::int32_t& sine, std::int32_t& cosine)
{
    // The mask wraps negative angles too, so -1 becomes the last entry; this needs kQ10Size to be
    // a power of two.
    const int i = angle & (CFxTables::kQ10Size - 1);
    const std::int16_t* s = FxTables().GetSinQ10();
    const std::int16_t* c = FxTables().GetCosQ10();
    if (s != nullptr && c != nullptr) {
        sine = s[i];
        cosine = c[i];
        return;
    }
    // A full turn has 1024 steps and 1024 stands for 1.0, so index 256 gives sine 1024 and cosine
    // 0.
    const double a = i * 2.0 * kPi / 1024.0;
    sine = static_cast<std::int16_t>(std::sin(a) * 1024.0);
    cosine = static_cast<std::int16_t>(std::cos(a) * 1024.0);
}

// Truncates toward zero into a range no later sum can leave.
std::int64_t Truncate(double v)
{
    constexpr double kLimit = 1152921504606846976.0;  // 2^60
    // Only NaN differs from itself. It must go first, as clamp would pass it on and casting it to
    // an integer is undefined.
    if (!(v == v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -kLimit, kLimit));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)  // b > 0
{
    // Division rounds toward zero, so a negative inexact quotient needs one less: -7 / 2 gives -3
    // and becomes -4.
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b)  // b > 0
{
    return -FloorDiv(-a, b);
}

}  // namespace

// Finds the indices i below count for which start + i * step lies in [lo, end), as a half-open
// range. With start -5, step 3, lo 0 and end 8 the bounds are 2 and 5, for the positions 1, 4 and
// 7.
void StepRange(std::int64_t start, std::int64_t step, std::int64_t lo, std::int64_t end, std::int64_t count,
               std::int64_t& first, std::int64_t& last)
{
    std::int64_t a, b;
    if (step == 0) {
        a = 0;
        b = (start >= lo && start < end) ? count : 0;
    } else if (step > 0) {
        a = CeilDiv(lo - start, step);
        b = CeilDiv(end - start, step);
    } else {
        // A falling walk meets end first and lo last. Start 10, step -3, lo 0 and end 8 give 1 and
        // 4, for the positions 7, 4 and 1.
        a = FloorDiv(start - end, -step) + 1;
        b = FloorDiv(start - lo, -step) + 1;
    }
    first = std::max<std::int64_t>(a, 0);
    last = std::min(b, count);
    if (last < first)
        last = first;
}

RotateWalk SetUpRotateWalk(int x, int y, int sx, int sy, int w, int h, int angle, float zoom, int dstWidth,
                           int dstHeight, int srcWidth, int srcHeight)
{
    RotateWalk walk;
    // Written as a negation so that a NaN zoom is refused as well.
    if (!(zoom >= 4.0f)) {
        walk.result = 1;
        return walk;
    }
    const int halfW = w / 2, halfH = h / 2;
    const std::int64_t cx = static_cast<std::int64_t>(x) + halfW, cy = static_cast<std::int64_t>(y) + halfH;
    std::int32_t sa = 0, ca = 0;
    SineCosine(angle, sa, ca);
    // Zoom 1024 is life size. A larger zoom shrinks the source step: 2048 gives k = 0.5, half a
    // source pixel per destination pixel.
    const float k = 1024.0f / zoom;

    auto u = [&](std::int64_t px, std::int64_t py) {
        const double s = ca * static_cast<double>(px - cx) + sa * static_cast<double>(py - cy);
        return Truncate((halfW + s * k / 1024.0) * 65536.0);
    };
    auto v = [&](std::int64_t px, std::int64_t py) {
        const double s = sa * static_cast<double>(cx - px) + ca * static_cast<double>(py - cy);
        return Truncate((halfH + s * k / 1024.0) * 65536.0);
    };
    // The mapping is linear, so three points fix it: the origin and its neighbours to the right
    // and below. Their differences are the steps.
    const std::int64_t u00 = u(0, 0), u10 = u(1, 0), u01 = u(0, 1);
    const std::int64_t v00 = v(0, 0), v10 = v(1, 0), v01 = v(0, 1);

    // r is half the longer scaled side and reach half the diagonal of a square that size, whatever
    // the angle. For 64 by 32 at zoom 1024, r is 32 and reach 45.
    const double r = std::min(std::max(std::trunc(static_cast<double>(w) * zoom / 2048.0),
                                       std::trunc(static_cast<double>(h) * zoom / 2048.0)),
                              1073741824.0);
    const std::int64_t reach = static_cast<std::int64_t>(std::trunc(std::sqrt(2.0 * r * r)));
    std::int64_t left = cx - reach, right = cx + reach, top = cy - reach, bottom = cy + reach;
    if (left > dstWidth || top > dstHeight || right < 0 || bottom < 0)
        return walk;
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, dstWidth);
    bottom = std::min<std::int64_t>(bottom, dstHeight);

    // Reads stay inside the source picture even for a rectangle that is not.
    walk.uMin = std::max<std::int64_t>(0, -static_cast<std::int64_t>(sx)) << 16;
    // The ends are exclusive. With sx 90, w 20 and a source 100 wide, u stops before 10 << 16, so
    // the last column read is 99.
    walk.uEnd = std::min<std::int64_t>(w, static_cast<std::int64_t>(srcWidth) - sx) << 16;
    walk.vMin = std::max<std::int64_t>(0, -static_cast<std::int64_t>(sy)) << 16;
    walk.vEnd = std::min<std::int64_t>(h, static_cast<std::int64_t>(srcHeight) - sy) << 16;
    if (walk.uMin >= walk.uEnd || walk.vMin >= walk.vEnd)
        return walk;

    walk.result = 0;
    walk.left = left;
    walk.top = top;
    walk.right = right;
    walk.bottom = bottom;
    walk.duX = u10 - u00;
    walk.duY = u01 - u00;
    walk.dvX = v10 - v00;
    walk.dvY = v01 - v00;
    // Moves the start from the destination's origin to the clipped corner, where RotateRows
    // begins.
    walk.u = u00 + left * walk.duX + top * walk.duY;
    walk.v = v00 + left * walk.dvX + top * walk.dvY;
    return walk;
}

}  // namespace pixels

namespace {

using DibTraits = platform::PixelTraits<platform::kPixelFormatDib>;

struct Picture {
    std::uint8_t* bits = nullptr;
    std::ptrdiff_t pitch = 0;
};

template <class T>
void RotateRows(const pixels::RotateWalk& walk, Picture dst, const std::uint8_t* src, std::ptrdiff_t srcPitch, int sx,
                int sy, const CAlphaPlane* mask)
{
    const std::int64_t count = walk.right - walk.left;
    std::int64_t rowU = walk.u, rowV = walk.v;
    for (std::int64_t y = walk.top; y < walk.bottom; ++y, rowU += walk.duY, rowV += walk.dvY) {
        std::int64_t a0, a1, b0, b1;
        pixels::StepRange(rowU, walk.duX, walk.uMin, walk.uEnd, count, a0, a1);
        pixels::StepRange(rowV, walk.dvX, walk.vMin, walk.vEnd, count, b0, b1);
        // A column is drawn only if both its u and its v are in range, hence the overlap of the
        // two ranges.
        const std::int64_t first = std::max(a0, b0), last = std::min(a1, b1);
        if (first >= last)
            continue;
        // The mask is indexed by destination position. Rows and columns beyond its size are not
        // blocked.
        const std::uint8_t* keep = nullptr;
        std::int64_t maskWidth = 0;
        if (mask != nullptr && y < mask->GetHeight()) {
            keep = mask->GetLine(static_cast<int>(y));
            maskWidth = mask->GetWidth();
        }
        std::uint8_t* row = dst.bits + y * dst.pitch;
        // Jumping to the first column by multiplication gives the same integers as stepping there,
        // so the ranges found above hold exactly.
        std::int64_t u = rowU + first * walk.duX, v = rowV + first * walk.dvX;
        for (std::int64_t i = first; i < last; ++i, u += walk.duX, v += walk.dvX) {
            const std::int64_t x = walk.left + i;
            const std::uint8_t* s = src + (sy + (v >> 16)) * srcPitch + (sx + (u >> 16)) * T::kBytes;
            const std::uint32_t pixel = T::Load(s);
            if (T::IsKey(pixel) || (keep != nullptr && x < maskWidth && keep[x] == 255))
                continue;
            T::Store(row + x * T::kBytes, pixel);
        }
    }
}

}  // namespace

int CDirectDrawSurface::RotateBlt(int x, int y, CDirectDrawSurface* source, int sx, int sy, int w, int h, int angle,
                                  float zoom)
{
    return RotateBltMasked(x, y, source, sx, sy, w, h, angle, zoom, nullptr);
}

int CDirectDrawSurface::RotateBltMasked(int x, int y, CDirectDrawSurface* source, int sx, int sy, int w, int h,
                                        int angle, float zoom, const CAlphaPlane* mask)
{
    if (m_pixelFormat == 0)
        return CDIB::RotateBltMasked(x, y, source, sx, sy, w, h, angle, zoom, mask);
    if (source == nullptr || source->GetPixelFormat() != m_pixelFormat)
        return 3;
    const pixels::RotateWalk walk = pixels::SetUpRotateWalk(x, y, sx, sy, w, h, angle, zoom, GetWidth(), GetHeight(),
                                                            source->GetWidth(), source->GetHeight());
    // The set-up runs before any lock, so this return has nothing to unlock.
    if (walk.result != 0)
        return walk.result;
    std::uint8_t* dst = Lock();
    std::uint8_t* src = source->Lock();
    int result = 3;
    if (dst != nullptr && src != nullptr) {
        if (mask != nullptr && mask->IsEmpty())
            mask = nullptr;
        VisitSurfaceFormat(m_pixelFormat, [&](auto t) {
            RotateRows<decltype(t)>(walk, Picture{dst, GetPitch()}, src, source->GetPitch(), sx, sy, mask);
        });
        result = 0;
    }
    // Both unlocks run even if a lock gave null; the result is then still 3.
    source->Unlock();
    Unlock();
    return result;
}

int CDIB::RotateBlt(int x, int y, const CDIB* source, int sx, int sy, int w, int h, int angle, float zoom)
{
    return RotateBltMasked(x, y, source, sx, sy, w, h, angle, zoom, nullptr);
}

int CDIB::RotateBltMasked(int x, int y, const CDIB* source, int sx, int sy, int w, int h, int angle, float zoom,
                          const CAlphaPlane* mask)
{
    if (source == nullptr)
        return 3;
    const pixels::RotateWalk walk = pixels::SetUpRotateWalk(x, y, sx, sy, w, h, angle, zoom, m_width, m_height,
                                                            source->m_width, source->m_height);
    if (walk.result != 0)
        return walk.result;
    // Tested after the set-up, so a call the set-up rejects returns the walk's result even without
    // bits.
    if (m_bits == nullptr || source->m_bits == nullptr)
        return 3;
    if (mask != nullptr && mask->IsEmpty())
        mask = nullptr;
    RotateRows<DibTraits>(walk, Picture{m_bits, m_stride}, source->m_bits, source->m_stride, sx, sy, mask);
    return 0;
}
