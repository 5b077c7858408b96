// The zoom blits: ZoomAlphaBltAccum, ZoomAlphaBlt, ZoomBitBltAlpha and the
// plain-DIB twin.
//
// Sizes and steps are taken in 64 bits, so a zoom that would overflow the
// 32-bit arithmetic draws nothing instead of wrapping. ZoomBitBltAlpha
// starts its sampling at the source rectangle's own position and keeps
// every sample inside that rectangle.

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/SurfaceAccess.h"
#include "engine/pixels/ZoomBlit.h"

#include <algorithm>
#include <cstdint>

namespace {

// Zoomed sizes beyond this are refused: no picture is that large.
constexpr std::int64_t kMaxZoomed = 1 << 24;

struct ZoomSize {
    int result = 0;  // 0 fine; else the blit's answer
    int dw = 0, dh = 0;
    std::uint32_t xstep = 0, ystep = 0;
};

// The zoomed size of a whole source and the steps that walk it.
ZoomSize WholeZoom(int sourceWidth, int sourceHeight, int scale)
{
    ZoomSize z;
    const std::int64_t dw = std::int64_t{sourceWidth} * scale / 1024;
    const std::int64_t dh = std::int64_t{sourceHeight} * scale / 1024;
    if (dw <= 0) {
        z.result = 1;
        return z;
    }
    if (dh <= 0) {
        z.result = 2;
        return z;
    }
    if (dw > kMaxZoomed || dh > kMaxZoomed) {
        z.result = 3;
        return z;
    }
    z.dw = static_cast<int>(dw);
    z.dh = static_cast<int>(dh);
    z.xstep = static_cast<std::uint32_t>((std::uint64_t(sourceWidth) << 16) / static_cast<std::uint64_t>(dw));
    z.ystep = static_cast<std::uint32_t>((std::uint64_t(sourceHeight) << 16) / static_cast<std::uint64_t>(dh));
    return z;
}

// One axis of ZoomBitBltAlpha's source rectangle cut to [0, limit), the
// destination position moved by what a negative start cut off. False when
// nothing of the axis is left (size then 0).
bool CutZoomSpan(int& pos, int& size, int& destination, int limit, float k)
{
    std::int64_t p = pos, n = size;
    if (p < 0) {
        n += p;
        const double moved = static_cast<double>(static_cast<float>(-p) * k);
        if (moved >= static_cast<double>(kMaxZoomed))
            n = 0;
        else
            destination = static_cast<int>(std::clamp<std::int64_t>(
                std::int64_t{destination} + static_cast<std::int64_t>(moved), INT32_MIN, INT32_MAX));
        p = 0;
    }
    if (p + n > limit)
        n = limit - p;
    pos = static_cast<int>(std::min<std::int64_t>(p, limit));
    size = static_cast<int>(std::max<std::int64_t>(n, 0));
    return size > 0;
}

// The destination's plane when it covers the destination (it takes the drawn alpha).
CAlphaPlane* CoveringPlane(CAlphaPlane& plane, int width, int height)
{
    return !plane.IsEmpty() && plane.GetWidth() >= width && plane.GetHeight() >= height ? &plane : nullptr;
}

int ZoomWhole(CDirectDrawSurface& dst, int x, int y, CDirectDrawSurface* source, int scale, bool accumulate)
{
    if (!source)
        return 2;
    const ZoomSize z = WholeZoom(source->GetWidth(), source->GetHeight(), scale);
    if (z.result)
        return z.result;
    BlitRecord rec = MakeBlitRecord(x, y, z.dw, z.dh, dst.GetWidth(), dst.GetHeight(), 0, 0, z.dw, z.dh);
    if (!CDIB::ClipBlt(rec))
        return 3;
    pixels::SurfaceLock dstLock(&dst);
    if (!dstLock.Bits())
        return 1;
    pixels::SurfaceLock srcLock(source);
    if (!srcLock.Bits())
        return 2;
    const int code = dst.GetPixelFormat();
    if (!pixels::SameLayout(code, source->GetPixelFormat()))
        return 0;
    pixels::ZoomSource s{srcLock.Bits(), source->GetPitch(), &source->GetAlphaPlane(), source->GetWidth() - 1,
                         source->GetHeight() - 1};
    pixels::ZoomTarget t{dstLock.Bits(), dst.GetPitch(),
                         accumulate ? CoveringPlane(dst.GetAlphaPlane(), dst.GetWidth(), dst.GetHeight()) : nullptr,
                         rec.outDx, rec.outDy, rec.outWidth, rec.outHeight};
    const pixels::ZoomWalk walk{static_cast<std::uint32_t>(rec.outSx) * z.xstep, z.xstep,
                                static_cast<std::uint32_t>(rec.outSy) * z.ystep, z.ystep};
    VisitSurfaceFormat(code, [&](auto f) { pixels::ZoomBlit<decltype(f)>(t, s, walk, pixels::ZoomMode{}); });
    return 0;
}

}  // namespace

int CDIB::ZoomAlphaBlt(int x, int y, const CDIB* source, int scale)
{
    if (!GetBits())
        return 1;
    if (!source || !source->GetBits())
        return 2;
    const ZoomSize z = WholeZoom(source->m_width, source->m_height, scale);
    if (z.result)
        return z.result;
    BlitRecord rec = MakeBlitRecord(x, y, z.dw, z.dh, m_width, m_height, 0, 0, z.dw, z.dh);
    if (!ClipBlt(rec))
        return 3;
    pixels::ZoomSource s{source->GetBits(), source->m_stride, &source->GetAlphaPlane(), source->m_width - 1,
                         source->m_height - 1};
    pixels::ZoomTarget t{GetBits(), m_stride, CoveringPlane(m_alphaPlane, m_width, m_height),
                         rec.outDx, rec.outDy, rec.outWidth, rec.outHeight};
    const pixels::ZoomWalk walk{static_cast<std::uint32_t>(rec.outSx) * z.xstep, z.xstep,
                                static_cast<std::uint32_t>(rec.outSy) * z.ystep, z.ystep};
    pixels::ZoomBlit<platform::PixelTraits<platform::kPixelFormatDib>>(t, s, walk, pixels::ZoomMode{});
    return 0;
}

int CDirectDrawSurface::ZoomAlphaBltAccum(int x, int y, CDirectDrawSurface* source, int scale)
{
    if (GetPixelFormat() == 0)
        return CDIB::ZoomAlphaBlt(x, y, source, scale);
    return ZoomWhole(*this, x, y, source, scale, true);
}

int CDirectDrawSurface::ZoomAlphaBlt(int x, int y, CDirectDrawSurface* source, int scale)
{
    if (GetPixelFormat() == 0)
        return CDIB::ZoomAlphaBlt(x, y, source, scale);
    return ZoomWhole(*this, x, y, source, scale, false);
}

int CDirectDrawSurface::ZoomBitBltAlpha(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh,
                                        int scale, int alpha, int mode)
{
    if (GetPixelFormat() == 0 || alpha <= 0 || alpha > 255)
        return 0;
    if (!source)
        return 2;
    const int width = source->GetWidth(), height = source->GetHeight();
    const float k = static_cast<float>(scale * 0.0009765625);
    // A rectangle starting left of or above the source loses that part and
    // is drawn where the rest would have been. The cut is taken in 64 bits,
    // so sizes near the end of the int range mean "to the source's edge".
    if (!CutZoomSpan(sx, sw, x, width, k) || !CutZoomSpan(sy, sh, y, height, k))
        return sw <= 0 ? 1 : 2;
    const double dwf = static_cast<double>(static_cast<float>(sw) * k);
    const double dhf = static_cast<double>(static_cast<float>(sh) * k);
    if (sw <= 0 || dwf < 1.0)
        return 1;
    if (sh <= 0 || dhf < 1.0)
        return 2;
    const double wholeW = static_cast<double>(static_cast<float>(width) * k);
    const double wholeH = static_cast<double>(static_cast<float>(height) * k);
    if (wholeW > kMaxZoomed || wholeH > kMaxZoomed)
        return 3;
    const int dw = static_cast<int>(dwf), dh = static_cast<int>(dhf);
    const std::uint32_t xstep = static_cast<std::uint32_t>((std::uint64_t(sw) << 16) / static_cast<std::uint64_t>(dw));
    const std::uint32_t ystep = static_cast<std::uint32_t>((std::uint64_t(sh) << 16) / static_cast<std::uint64_t>(dh));
    const int zx = static_cast<int>(static_cast<float>(sx) * k), zy = static_cast<int>(static_cast<float>(sy) * k);
    BlitRecord rec = MakeBlitRecord(x, y, dw, dh, GetWidth(), GetHeight(), zx, zy, static_cast<int>(wholeW),
                                    static_cast<int>(wholeH));
    if (!ClipBlt(rec))
        return 3;
    pixels::SurfaceLock dstLock(this);
    if (!dstLock.Bits())
        return 1;
    pixels::SurfaceLock srcLock(source);
    if (!srcLock.Bits())
        return 2;
    const int code = GetPixelFormat();
    if (!pixels::SameLayout(code, source->GetPixelFormat()))
        return 0;
    pixels::ZoomSource s{srcLock.Bits(), source->GetPitch(), &source->GetAlphaPlane(), sx + sw - 1, sy + sh - 1};
    pixels::ZoomTarget t{dstLock.Bits(), GetPitch(), nullptr, rec.outDx, rec.outDy, rec.outWidth, rec.outHeight};
    const pixels::ZoomWalk walk{(static_cast<std::uint32_t>(sx) << 16) + static_cast<std::uint32_t>(rec.outSx - zx) * xstep,
                                xstep,
                                (static_cast<std::uint32_t>(sy) << 16) + static_cast<std::uint32_t>(rec.outSy - zy) * ystep,
                                ystep};
    const pixels::ZoomMode zoomMode{alpha, mode != 0};
    VisitSurfaceFormat(code, [&](auto f) { pixels::ZoomBlit<decltype(f)>(t, s, walk, zoomMode); });
    return 0;
}
