// BlendBlt: two pictures mixed at one constant alpha, on surfaces and DIBs.
//
// A is read at the destination's own coordinates; the rectangle is clipped
// to A as well as to the destination and B, so a smaller A is never read
// past its edges.

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/BlendBlit.h"
#include "engine/pixels/SurfaceAccess.h"

#include <algorithm>

namespace {

// Mixes a rectangle of picture A with one of picture B at a single alpha and writes the result to
// the destination at A's own coordinates. Both versions empty the reported rectangle first, clip
// through ClipBlt, turn the clipped record into a BlendRect and pass it to a constant blend. The
// surface version defers to the DIB version when its pixel format code is 0, and otherwise needs
// matching pixel layouts and all three locks before it blends. The reported rectangle is filled
// only after such a blend has run.
RECT ClippedArea(const BlitRecord& rec)
{
    return RECT{rec.outDx, rec.outDy, rec.outDx + rec.outWidth, rec.outDy + rec.outHeight};
}

// The clipped rectangle of rec: the destination's and A's position, B's, the size.
pixels::BlendRect ClippedBlendRect(const BlitRecord& rec, std::uint8_t* dst, std::ptrdiff_t dstPitch,
                                   const std::uint8_t* a, std::ptrdiff_t aPitch, const std::uint8_t* b,
                                   std::ptrdiff_t bPitch)
{
    return pixels::MakeBlendRect(dst, dstPitch, a, aPitch, b, bPitch, rec.outDx, rec.outDy, rec.outSx, rec.outSy,
                                 rec.outWidth, rec.outHeight);
}

}  // namespace

RECT* CDIB::BlendBlt(RECT* out, const CDIB* a, int ax, int ay, int w, int h, const CDIB* b, int bx, int by,
                     int alpha)
{
    RECT ignored;
    // result keeps the caller's pointer, null included, for the return value; out may be
    // redirected to a local so that later writes need no null test.
    RECT* const result = out;
    if (!out)
        out = &ignored;
    *out = RECT{};
    if (!a || !b || !GetBits() || !a->GetBits() || !b->GetBits())
        return result;
    // The limits are the smaller of destination and A: a destination 100 wide with an A 60 wide is
    // clipped at 60.
    BlitRecord rec = MakeBlitRecord(ax, ay, w, h, std::min(m_width, a->m_width), std::min(m_height, a->m_height),
                                    bx, by, b->m_width, b->m_height);
    if (!ClipBlt(rec))
        return result;
    const pixels::BlendRect r =
        ClippedBlendRect(rec, GetBits(), m_stride, a->GetBits(), a->m_stride, b->GetBits(), b->m_stride);
    pixels::DibConstBlend(r, std::clamp(alpha, 0, 255), g_bMmx != 0);
    *out = ClippedArea(rec);
    return result;
}

RECT* CDirectDrawSurface::BlendBlt(RECT* out, CDirectDrawSurface* a, int ax, int ay, int w, int h,
                                   CDirectDrawSurface* b, int bx, int by, int alpha)
{
    const int code = GetPixelFormat();
    if (code == 0)
        return CDIB::BlendBlt(out, a, ax, ay, w, h, b, bx, by, alpha);
    RECT ignored;
    RECT* const result = out;
    if (!out)
        out = &ignored;
    *out = RECT{};
    if (!a || !b || alpha <= 0)
        return result;
    if (alpha >= 255) {
        Blt(ax, ay, w, h, b, bx, by, 0);
        return result;
    }
    // Both ends of the alpha range have returned by now, so the blend below sees 1 to 254.
    if (!pixels::SameLayout(code, a->GetPixelFormat()) || !pixels::SameLayout(code, b->GetPixelFormat()))
        return result;
    // The lock objects are locals and last until the return, so they outlive r and the blend that
    // uses their pointers.
    pixels::SurfaceLock aLock(a);
    pixels::SurfaceLock bLock(b);
    pixels::SurfaceLock dstLock(this);
    if (!aLock.Bits() || !bLock.Bits() || !dstLock.Bits())
        return result;
    BlitRecord rec = MakeBlitRecord(ax, ay, w, h, std::min(GetWidth(), a->GetWidth()),
                                    std::min(GetHeight(), a->GetHeight()), bx, by, b->GetWidth(), b->GetHeight());
    if (!ClipBlt(rec))
        return result;
    const RECT area = ClippedArea(rec);
    AddDirtyRect(area.left, area.top, area.right, area.bottom);
    const pixels::BlendRect r = ClippedBlendRect(rec, dstLock.Bits(), GetPitch(), aLock.Bits(), a->GetPitch(),
                                                 bLock.Bits(), b->GetPitch());
    const bool mmx = g_bMmx != 0;
    // The type of the visitor's argument picks the ConstBlend instance for the format.
    VisitSurfaceFormat(code, [&](auto t) { pixels::ConstBlend<decltype(t)>(r, alpha, mmx); });
    *out = area;
    return result;
}
