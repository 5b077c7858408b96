/*
 * Turns a copy onto the screen surface into a present in the clipper window. Blt locks the source,
 * checks rectangle and format, makes a presenter of the picture's size when the current one
 * doesn't fit, and hands it the source pixels with the destination moved into client coordinates.
 * SetClipperWindow has to name a live window first, or Blt fails. The picture size is shared by
 * the screen surfaces and looked up during Blt, so a change takes effect at the next one.
 */
#include "platform/display/ScreenDirectDraw.h"

#include "platform/display/DisplayMode.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

namespace platform {

namespace {
SIZE g_pictureSize{0, 0};
}

void SetDisplayPictureSize(int width, int height) { g_pictureSize = SIZE{width, height}; }

std::int32_t ScreenDirectDraw::SetCooperativeLevel(HWND hwnd)
{
    // Null is accepted and clears the remembered window.
    if (hwnd && !IsWindow(hwnd))
        return kDrawErrInvalidParams;
    m_hwnd = hwnd;
    return kDrawOk;
}

std::int32_t ScreenDirectDraw::CreateSurface(int width, int height, std::uint32_t caps, int format,
                                             std::unique_ptr<DrawSurface>* out)
{
    if (caps & kCapsPrimarySurface) {
        if (!out)
            return kDrawErrInvalidParams;
        *out = std::make_unique<PrimarySurface>(DisplayFormatCode());
        return kDrawOk;
    }
    return DirectDraw::CreateSurface(width, height, caps, format, out);
}

void PrimarySurface::SetClipperWindow(HWND hwnd)
{
    // A presenter is tied to the window it was made for, so another window needs a new one; naming
    // the same window again keeps it with its picture.
    if (hwnd != m_hwnd)
        m_presenter.reset();
    m_hwnd = hwnd;
    SetDisplayWindow(hwnd);
}

std::int32_t PrimarySurface::GetSurfaceDesc(SurfaceDesc* desc) const
{
    if (!desc)
        return kDrawErrInvalidParams;
    *desc = SurfaceDesc{};
    desc->width = GetSystemMetrics(SM_CXSCREEN);
    desc->height = GetSystemMetrics(SM_CYSCREEN);
    desc->format = m_format;
    desc->caps = kCapsPrimarySurface | kCapsVideoMemory;
    return kDrawOk;
}

std::int32_t PrimarySurface::Lock(SurfaceDesc* desc, bool /*wait*/)
{
    // Nothing draws on the screen directly.
    if (desc)
        GetSurfaceDesc(desc);
    return kDrawErrGeneric;
}

std::int32_t PrimarySurface::GetDC(PixelView* /*dc*/) { return kDrawErrGeneric; }

std::int32_t PrimarySurface::Blt(const RECT* dstRect, DrawSurface* src, const RECT* srcRect)
{
    if (!src || !dstRect || !srcRect)
        return kDrawErrInvalidParams;
    if (!IsWindow(m_hwnd))
        return kDrawErrGeneric;
    if (dstRect->right - dstRect->left != srcRect->right - srcRect->left ||
        dstRect->bottom - dstRect->top != srcRect->bottom - srcRect->top)
        return kDrawErrInvalidParams;
    SurfaceDesc sd;
    if (src->Lock(&sd, true) != kDrawOk || !sd.bits)
        return kDrawErrGeneric;
    // From here on failures go into result instead of returning, so that the source is unlocked on
    // each of these paths.
    std::int32_t result = kDrawOk;
    if (srcRect->left < 0 || srcRect->top < 0 || srcRect->right > sd.width || srcRect->bottom > sd.height ||
        srcRect->right < srcRect->left || srcRect->bottom < srcRect->top) {
        result = kDrawErrInvalidRect;
    } else if (sd.format != m_format) {
        result = kDrawErrInvalidParams;
    } else {
        const int w = g_pictureSize.cx > 0 ? g_pictureSize.cx : sd.width;
        const int h = g_pictureSize.cy > 0 ? g_pictureSize.cy : sd.height;
        if (!m_presenter || m_presenter->GetWidth() != w || m_presenter->GetHeight() != h ||
            !IsWindow(m_presenter->GetWindow()))
            m_presenter = CreatePresenter(m_hwnd, w, h, m_format);
        // The destination is in screen coordinates; the picture starts at
        // the client area's origin.
        POINT origin{0, 0};
        ClientToScreen(m_hwnd, &origin);
        const RECT inPicture{dstRect->left - origin.x, dstRect->top - origin.y, dstRect->right - origin.x,
                             dstRect->bottom - origin.y};
        // The source row of the picture's row 0.
        const int bpp = BytesPerPixel(m_format);
        // Present adds the picture rectangle's top and left to the pointer it gets, so they are
        // taken off here. With srcRect top 100 and picture top 40, base lies at source row 60, and
        // picture row 40 reads source row 100.
        const std::uint8_t* base = sd.bits + static_cast<std::ptrdiff_t>(srcRect->top - inPicture.top) * sd.pitch +
                                   static_cast<std::ptrdiff_t>(srcRect->left - inPicture.left) * bpp;
        result = m_presenter->Present(base, sd.pitch, inPicture);
        if (result != 0)
            result = kDrawErrGeneric;
    }
    src->Unlock();
    return result;
}

} // namespace platform
