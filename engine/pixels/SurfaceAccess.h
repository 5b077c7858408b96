// Small helpers shared by the blits of this folder: surfaces locked for the
// length of one call, and the clipped rectangle of a BlitRecord.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/CopyBlit.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>

namespace pixels {

// Locks a surface for the length of one call.
class SurfaceLock {
public:
    explicit SurfaceLock(CDirectDrawSurface* surface) : m_surface(surface), m_bits(surface ? surface->Lock() : nullptr) {}
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;
    ~SurfaceLock()
    {
        if (m_surface)
            m_surface->Unlock();
    }
    std::uint8_t* Bits() const { return m_bits; }

private:
    CDirectDrawSurface* m_surface;
    std::uint8_t* m_bits;
};

// True when the source's pixels are as wide as the destination's, so that
// reading it in the destination's layout stays inside its rows.
inline bool SameLayout(int dstCode, int srcCode)
{
    return platform::BytesPerPixel(dstCode) != 0 && platform::BytesPerPixel(dstCode) == platform::BytesPerPixel(srcCode);
}

inline BlitRect ClippedRect(const BlitRecord& rec, std::uint8_t* dst, std::ptrdiff_t dstPitch, const std::uint8_t* src,
                            std::ptrdiff_t srcPitch)
{
    BlitRect r;
    r.dst = dst;
    r.dstPitch = dstPitch;
    r.src = src;
    r.srcPitch = srcPitch;
    r.dx = rec.outDx;
    r.dy = rec.outDy;
    r.sx = rec.outSx;
    r.sy = rec.outSy;
    r.width = rec.outWidth;
    r.height = rec.outHeight;
    return r;
}

}  // namespace pixels
