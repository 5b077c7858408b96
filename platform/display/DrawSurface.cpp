/*
 * Implements a scaling blit on top of the virtual GetDC and ReleaseDC, and surfaces whose one
 * buffer is reached through both Lock and GetDC. DirectDraw::CreateSurface passes its requests to
 * MemorySurface::Create, which checks them, allocates the rows and records the description that
 * later calls copy out.
 */
#include "platform/display/DrawSurface.h"

#include "platform/display/PixelCopy.h"
#include "platform/display/PixelFormat.h"

namespace platform {

std::int32_t DrawSurface::Blt(const RECT* dstRect, DrawSurface* src, const RECT* srcRect)
{
    if (src == nullptr)
        return kDrawErrInvalidParams;
    PixelView d, s;
    SurfaceDesc dd, sd;
    GetSurfaceDesc(&dd);
    src->GetSurfaceDesc(&sd);
    const RECT dr = dstRect ? *dstRect : RECT{0, 0, dd.width, dd.height};
    const RECT sr = srcRect ? *srcRect : RECT{0, 0, sd.width, sd.height};
    if (GetDC(&d) != kDrawOk)
        return kDrawErrGeneric;
    // A blit within one surface takes a single context and uses it for both sides, so each GetDC
    // has one ReleaseDC.
    if (src != this && src->GetDC(&s) != kDrawOk) {
        ReleaseDC();
        return kDrawErrGeneric;
    }
    if (src == this)
        s = d;
    // DirectDraw refuses rectangles that leave either surface.
    const bool ok = RectInside(dr, d) && RectInside(sr, s) && StretchPixels(d, dr, s, sr);
    if (src != this)
        src->ReleaseDC();
    ReleaseDC();
    return ok ? kDrawOk : kDrawErrInvalidRect;
}

std::int32_t MemorySurface::Create(int width, int height, int format, std::uint32_t caps,
                                   std::unique_ptr<DrawSurface>* out)
{
    // out is left untouched on every failure. The size limit also keeps the pitch well within 32
    // bits.
    if (out == nullptr || width <= 0 || height <= 0 || width > 32767 || height > 32767 || !IsSurfaceFormat(format))
        return kDrawErrInvalidParams;
    const std::int64_t rowBytes = static_cast<std::int64_t>(width) * BytesPerPixel(format);
    // Rounds the row up to a multiple of 16: 101 pixels of 2 bytes make 202 bytes and a pitch of
    // 208.
    const std::int64_t pitch = (rowBytes + 15) & ~std::int64_t{15};
    std::unique_ptr<MemorySurface> surface(new MemorySurface());
    if (!surface->m_memory.Allocate(static_cast<std::size_t>(pitch * height)))
        return kDrawErrOutOfMemory;
    // The stored description keeps a null bits pointer; Lock puts the address into the caller's
    // copy only.
    surface->m_desc = SurfaceDesc{width, height, static_cast<std::int32_t>(pitch), format, caps, nullptr};
    *out = std::move(surface);
    return kDrawOk;
}

std::int32_t MemorySurface::GetSurfaceDesc(SurfaceDesc* desc) const
{
    if (desc == nullptr)
        return kDrawErrInvalidParams;
    *desc = m_desc;
    return kDrawOk;
}

std::int32_t MemorySurface::Lock(SurfaceDesc* desc, bool /*wait*/)
{
    if (desc == nullptr)
        return kDrawErrInvalidParams;
    // Locks nest: two calls to Lock need two calls to Unlock.
    ++m_locks;
    *desc = m_desc;
    desc->bits = m_memory.data();
    return kDrawOk;
}

std::int32_t MemorySurface::Unlock()
{
    // Refusing an unmatched Unlock keeps the count from going below zero.
    if (m_locks == 0)
        return kDrawErrNotLocked;
    --m_locks;
    return kDrawOk;
}

std::int32_t MemorySurface::GetDC(PixelView* dc)
{
    if (dc == nullptr)
        return kDrawErrInvalidParams;
    *dc = PixelView{m_memory.data(), m_desc.pitch, m_desc.width, m_desc.height, m_desc.format};
    return kDrawOk;
}

// GetDC only fills in a view and counts nothing, so there is nothing to undo here.
std::int32_t MemorySurface::ReleaseDC() { return kDrawOk; }

std::int32_t DirectDraw::CreateSurface(int width, int height, std::uint32_t caps, int format,
                                       std::unique_ptr<DrawSurface>* out)
{
    return MemorySurface::Create(width, height, format, caps, out);
}

}  // namespace platform
