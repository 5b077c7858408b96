// CDirectDrawSurface::BitBltAlpha: the source's plane times a constant alpha.

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/ConstAlphaBlit.h"
#include "engine/pixels/SurfaceAccess.h"
#include "engine/util/CLogFile.h"

// Clips first, then compares formats, and locks only when there is something to blend. A result of
// 0 does not prove that pixels changed: an unknown format, differing layouts and a failed lock
// return it too.
int CDirectDrawSurface::BitBltAlpha(int dx, int dy, int w, int h, CDirectDrawSurface* source, int sx, int sy,
                                    int alpha)
{
    if (source == this)
        return 4;
    if (!source)
        return 1;
    // A plain DIB has no surface description: nothing is left after clipping.
    const int code = GetPixelFormat();
    // A zero size makes the clipper reject the blit, so a code-0 surface on either side ends in
    // result 1 before any format check.
    const int dstWidth = code == 0 ? 0 : GetWidth(), dstHeight = code == 0 ? 0 : GetHeight();
    const int srcCode = source->GetPixelFormat();
    const int srcWidth = srcCode == 0 ? 0 : source->GetWidth(), srcHeight = srcCode == 0 ? 0 : source->GetHeight();
    BlitRecord rec = MakeBlitRecord(dx, dy, w, h, dstWidth, dstHeight, sx, sy, srcWidth, srcHeight);
    if (!ClipBlt(rec))
        return 1;
    const bool mmx = g_bMmx != 0;
    if (!platform::IsSurfaceFormat(code)) {
        if (!mmx)
            EngineLog().Printf("CDirectDrawSurface::BitBltAlpha(MMX off)で謎のピクセルフォーマットが…");
        return 0;
    }
    if (!pixels::SameLayout(code, srcCode))
        return 0;
    pixels::SurfaceLock srcLock(source);
    pixels::SurfaceLock dstLock(this);
    if (!srcLock.Bits() || !dstLock.Bits())
        return 0;
    const pixels::BlitRect r = pixels::ClippedRect(rec, dstLock.Bits(), GetPitch(), srcLock.Bits(), source->GetPitch());
    // Out-of-range alphas are clamped, not refused: -5 becomes 0 and 300 becomes 255.
    const int a = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    // The code passed IsSurfaceFormat above, so a matching routine is found here.
    VisitSurfaceFormat(code, [&](auto t) { pixels::ConstAlphaBlit<decltype(t)>(r, source->GetAlphaPlane(), a, mmx); });
    return 0;
}
