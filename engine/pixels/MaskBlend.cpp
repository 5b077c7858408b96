// MaskBlend: two pictures mixed pixel by pixel by a byte mask.
//
// The destination, A and B must have one size and the mask one byte for
// each of their pixels; anything else is refused with a log line, since
// the rows would be read or written past their pictures.

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/BlendBlit.h"
#include "engine/pixels/SurfaceAccess.h"
#include "engine/util/CLogFile.h"

namespace {

// A null mask fails; one longer than the picture needs passes.
bool MaskCovers(const std::uint8_t* mask, std::size_t maskSize, int width, int height)
{
    // The product is formed in 64 bits because 50000 x 50000 would already overflow an int.
    return mask && static_cast<std::uint64_t>(maskSize) >= static_cast<std::uint64_t>(width) * height;
}

// The whole of three pictures of one size.
pixels::BlendRect WholeRect(int width, int height, std::uint8_t* dst, std::ptrdiff_t dstPitch, const std::uint8_t* a,
                            std::ptrdiff_t aPitch, const std::uint8_t* b, std::ptrdiff_t bPitch)
{
    return pixels::MakeBlendRect(dst, dstPitch, a, aPitch, b, bPitch, 0, 0, 0, 0, width, height);
}

}  // namespace

// Missing pictures or pixels end the call silently; only a size or mask mismatch is logged. In
// both cases the destination stays untouched.
void CDIB::MaskBlend(const CDIB* a, const CDIB* b, const std::uint8_t* mask, std::size_t maskSize)
{
    if (!a || !b || !GetBits() || !a->GetBits() || !b->GetBits())
        return;
    if (a->m_width != m_width || a->m_height != m_height || b->m_width != m_width || b->m_height != m_height ||
        !MaskCovers(mask, maskSize, m_width, m_height)) {
        EngineLog().Printf("CDIB::MaskBlend: sizes differ (%dx%d, %dx%d, %dx%d, mask %zu)", m_width, m_height,
                           a->m_width, a->m_height, b->m_width, b->m_height, maskSize);
        return;
    }
    // Each picture keeps its own stride, so the three may pad their rows differently. The mask has
    // no padding: its rows lie m_width bytes apart.
    const pixels::BlendRect r =
        WholeRect(m_width, m_height, GetBits(), m_stride, a->GetBits(), a->m_stride, b->GetBits(), b->m_stride);
    pixels::MaskBlend<platform::PixelTraits<platform::kPixelFormatDib>>(r, mask, m_width, g_bMmx != 0);
}

// Returns 0 after blending and 1 when the surfaces are refused or cannot be locked. Format code 0
// goes to the CDIB version, which has no result to pass on, so that path returns 0 in each case.
int CDirectDrawSurface::MaskBlend(CDirectDrawSurface* a, CDirectDrawSurface* b, const std::uint8_t* mask,
                                  std::size_t maskSize)
{
    const int code = GetPixelFormat();
    if (code == 0) {
        CDIB::MaskBlend(a, b, mask, maskSize);
        return 0;
    }
    // The null test must come before the sizes of a and b are read below.
    if (!platform::IsSurfaceFormat(code) || !a || !b)
        return 1;
    const int width = a->GetWidth(), height = a->GetHeight();
    // The layouts must agree as well as the sizes, because one pixel type, chosen from this
    // surface's code, reads and writes all three pictures.
    if (GetWidth() != width || GetHeight() != height || b->GetWidth() != width || b->GetHeight() != height ||
        !MaskCovers(mask, maskSize, width, height) || !pixels::SameLayout(code, a->GetPixelFormat()) ||
        !pixels::SameLayout(code, b->GetPixelFormat())) {
        EngineLog().Printf("CDirectDrawSurface::MaskBlend: sizes differ (%dx%d, %dx%d, %dx%d, mask %zu)", GetWidth(),
                           GetHeight(), width, height, b->GetWidth(), b->GetHeight(), maskSize);
        return 1;
    }
    pixels::SurfaceLock aLock(a);
    pixels::SurfaceLock bLock(b);
    pixels::SurfaceLock dstLock(this);
    if (!aLock.Bits() || !bLock.Bits() || !dstLock.Bits())
        return 1;
    // Marked only after every check and lock has succeeded, so a refused call leaves no dirty area
    // behind.
    AddDirtyRect(0, 0, width, height);
    const pixels::BlendRect r = WholeRect(width, height, dstLock.Bits(), GetPitch(), aLock.Bits(), a->GetPitch(),
                                          bLock.Bits(), b->GetPitch());
    const bool mmx = g_bMmx != 0;
    // The visitor turns the run-time format code into a compile-time pixel type, giving the blend
    // loop one instance per format.
    VisitSurfaceFormat(code, [&](auto t) { pixels::MaskBlend<decltype(t)>(r, mask, width, mmx); });
    return 0;
}
