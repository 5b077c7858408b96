// The drawing surface of the whole program: a CDIB that, for a non-zero
// pixel-format code (8888, 888, 565, 555), keeps its pixels in a platform
// surface of that format, and for code 0 is nothing but its CDIB. The alpha
// plane lives in the CDIB part either way. The surface also keeps the dirty
// rectangle the presentation copies to the screen.
//
// Adding a pixel routine (as an operation of this class):
//  1. Write the pixel work once, in engine/pixels/, as a template over the
//     format traits T of platform/display/PixelFormat.h (T::kBytes,
//     T::Load/Store, T::FromRgb, T::Red/Green/Blue, the masks, T::IsKey),
//     on clipped rectangles (pixels::BlitRect).
//  2. In the operation: a code-0 surface hands the call to the CDIB twin,
//     which runs the same template with PixelTraits<kPixelFormatDib>.
//     Otherwise clip with a BlitRecord (MakeBlitRecord / MakeFillRecord and
//     ClipBlt, sizes from GetWidth/GetHeight), Lock each surface, then
//     `VisitSurfaceFormat(GetPixelFormat(), [&](auto t) { Routine<decltype(t)>(...); })`
//     (an unknown code draws nothing), Unlock each surface, and extend the
//     dirty rectangle only where the routine's contract says so.
//  3. Routines with two paths read g_bMmx (1: the MMX formula).
//  Blt and FillRect in CDirectDrawSurface.cpp follow this pattern.
//
// Formats: a surface takes its format at creation. The DirectDraw manager
// passes its DirectDraw object and the display's format code to
// CreateSurface / LoadImageFile; Create and Load take the code from their
// caller until the manager publishes it, and do not register.
#pragma once

#include "engine/graphics/CDIB.h"
#include "platform/display/DrawSurface.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>
#include <memory>
#include <string>

// Calls f(PixelTraits<code>{}) for 8888, 888, 565 and 555; false (and
// nothing called) for any other code, code 0 included.
template <class F>
bool VisitSurfaceFormat(int code, F&& f)
{
    return platform::IsSurfaceFormat(code) && platform::VisitPixelFormat(code, static_cast<F&&>(f));
}

class CDirectDrawSurface : public CDIB {
public:
    static constexpr std::uint32_t kCapsSystemMemory = platform::kCapsSystemMemory;
    static constexpr std::uint32_t kCapsVideoMemory = platform::kCapsVideoMemory;

    CDirectDrawSurface();
    ~CDirectDrawSurface() override;

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // An empty surface of width x height in the format code (0: a blank
    // CDIB). 0 created; 1 a platform surface already exists; otherwise the
    // platform's failure code and no surface.
    int CreateSurface(platform::DirectDraw* directDraw, int width, int height, std::uint32_t caps, int code);
    // CreateSurface through the platform's memory surfaces. 0 or 1.
    int Create(int width, int height, std::uint32_t caps, int code);
    // A picture read with CDIB::Read (from the archive, or a file when it is
    // null) in a new surface of the format code. 0 loaded; 1 a platform
    // surface exists or the platform refused one; else CDIB::Read's code.
    int LoadImageFile(platform::DirectDraw* directDraw, const char* name, std::uint32_t caps, int code,
                      CArchive* archive);
    // LoadImageFile through the platform's memory surfaces, caps 0x800. 0 or 1.
    int Load(const char* name, CArchive* archive, int code);
    // Takes over a platform surface made elsewhere; its format becomes the
    // code given (the back surface's). No alpha plane comes with it.
    void Attach(std::unique_ptr<platform::DrawSurface> surface, int backSurfaceCode);

    void Release();
    void ReleaseSurface();
    // 0 restored; 1 no surface; else the platform's code (logged).
    int Restore();

    // First pixel, or null without pixels; pair with Unlock.
    std::uint8_t* Lock();
    int Unlock();
    // The drawing context on the pixels. 0; 1 a non-zero code without surface.
    int GetDC(platform::PixelView* dc);
    int ReleaseDC(const platform::PixelView& dc);

    const platform::SurfaceDesc& GetSurfaceDesc() const { return m_desc; }
    platform::DrawSurface* GetSurface() const { return m_surface.get(); }

    // The visible size and the row pitch (the CDIB's for code 0).
    int GetWidth() const { return m_pixelFormat == 0 ? m_width : m_desc.width; }
    int GetHeight() const { return m_pixelFormat == 0 ? m_height : m_desc.height; }
    int GetPitch() const { return m_pixelFormat == 0 ? m_stride : m_desc.pitch; }

    int GetPixelFormat() const { return m_pixelFormat; }
    void SetPixelFormat(int code) { m_pixelFormat = code; }
    std::uint32_t GetMemoryCaps() const { return m_pixelFormat == 0 ? kCapsSystemMemory : m_memoryCaps; }
    void SetMemoryCaps(std::uint32_t caps) { m_memoryCaps = caps; }
    int IsPrimary() const { return m_primary; }
    void SetPrimary(int flag) { m_primary = flag; }
    int IsBackBuffer() const { return m_backBuffer; }
    void SetBackBuffer(int flag) { m_backBuffer = flag; }
    std::string GetFileName() const;

    void ClearDirtyRect() { m_dirty = RECT{}; }
    void AddDirtyRect(int left, int top, int right, int bottom);
    int IsDirty() const;
    void GetDirtyRect(RECT* out) const;

    // The whole surface in one colour (FillRect of the visible size).
    void Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // The colour into the clipped rectangle, which joins the dirty
    // rectangle. 0 done; 1 no pixels; 2 nothing left; 3 no platform surface.
    int FillRect(int x, int y, int w, int h, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // 1 when the sizes differ; else 0 after copying the whole DIB in.
    int CopyFromDIB(const CDIB& dib);
    // A 24-bit BMP file of the visible pixels. 0 written; 1 the file could
    // not be written; 2 no drawing context.
    int SaveBmp(const char* fileName);

    // Tints, lines, tone effects, the additive stretch and the rotate-zoom
    // blit (engine/pixels/ToneRoutines.cpp, LineRoutines.cpp,
    // StretchAddBlt.cpp, RotateBlt.cpp). None of them marks anything dirty;
    // a code-0 surface hands each to its CDIB twin where one exists.
    //
    // The whole surface, or the clipped rectangle, tinted towards the
    // colour at alpha (0 keeps it). 0 done; 1 no pixels (or nothing left).
    int ColorBlend(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    int ColorBlendRect(int x, int y, int w, int h, std::uint8_t alpha, std::uint8_t red, std::uint8_t green,
                       std::uint8_t blue);
    // The line brightened by level, both ends drawn, except where this
    // surface's plane (DrawLineMasked: the mask) holds a non-zero byte.
    // 0 drawn or missed the surface; 1 no pixels.
    int DrawLine(int x1, int y1, int x2, int y2, std::uint8_t level);
    int DrawLineMasked(int x1, int y1, int x2, int y2, std::uint8_t level, const CAlphaPlane* mask);
    // Every visible pixel's colour inverted.
    void NegaPosi();
    // Every visible pixel turned to the grey of its channels' mean. 0 done;
    // 1 no pixels, and on a code-0 surface (left unchanged).
    int MonoTone();
    // Grey noise over the clipped rectangle, one draw of the noise
    // generator per two pixels. 0 done or nothing left; 1 no pixels.
    int Noise(int x, int y, int w, int h);
    // (sx, sy, w, h) of the plane shown as grey at (dx, dy). 0 done (and
    // on a code-0 surface, unchanged); 1 nothing left or no pixels.
    int DrawAlphaPlane(int dx, int dy, int w, int h, const CAlphaPlane* plane, int sx, int sy);
    // The whole source scaled onto (x, y, w, h) and added with saturation;
    // the masked form keeps the pixels where the mask holds 255. 0 drawn;
    // 1 this surface has no pixels; 2 the source has none (or another
    // layout); 3 nothing left after clipping, or w or h not positive.
    int StretchAddBlt(int x, int y, int w, int h, CDirectDrawSurface* source);
    int StretchAddBltMasked(int x, int y, int w, int h, CDirectDrawSurface* source, const CAlphaPlane* mask);
    // (sx, sy, w, h) of source turned by angle (1024 steps a turn) and
    // scaled by zoom / 1024 about its centre, placed at (x, y), pure green
    // left out; the masked form keeps the pixels where the mask holds 255.
    // 0 drawn; 1 zoom below 4; 2 the turned picture lies outside, or the
    // rectangle misses the source; 3 a surface has no pixels (or the source
    // another layout).
    int RotateBlt(int x, int y, CDirectDrawSurface* source, int sx, int sy, int w, int h, int angle, float zoom);
    int RotateBltMasked(int x, int y, CDirectDrawSurface* source, int sx, int sy, int w, int h, int angle, float zoom,
                        const CAlphaPlane* mask);

    // Copies (sx, sy, w, h) of source to (dx, dy), clipped to both: mode 0
    // copies, mode 2 blends by the source's plane, any other mode skips pure
    // green. 0 done (also for code 0 and unknown codes); 1 a lock failed or
    // nothing is left; 3 a platform surface is missing.
    int Blt(int dx, int dy, int w, int h, CDirectDrawSurface* source, int sx, int sy, int mode);
    // Mode 2's blend on an already clipped rectangle. 4 when source is this
    // surface; else 0.
    int InnerAlphaBlt(int dx, int dy, int w, int h, CDirectDrawSurface* source, int sx, int sy);
    // Scales (sx, sy, sw, sh) of source onto (dx, dy, dw, dh), nearest
    // pixel. 0 done (code 0: through CDIB::StretchTo); 1 a destination or
    // source size not positive; 2 nothing left; 3 a platform surface is
    // missing; else the platform's code.
    int StretchBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface* source, int sx, int sy, int sw, int sh);

    // Alpha, blend, zoom and mask blits (engine/pixels/AlphaBlt.cpp,
    // BlendBlt.cpp, ZoomBlt.cpp, MaskBlend.cpp).
    //
    // (sx, sy, w, h) of source to (dx, dy), clipped, weighted by the source's
    // plane times alpha (0..255). 4 when source is this surface; 1 nothing left
    // (always on a plain DIB); else 0.
    int BitBltAlpha(int dx, int dy, int w, int h, CDirectDrawSurface* source, int sx, int sy, int alpha);
    // This surface's (ax, ay, w, h) becomes A there mixed with B's (bx, by,
    // w, h) at alpha (0 keeps this surface, 255 copies B through Blt),
    // clipped to this surface, A and B. out receives the blended rectangle,
    // or all 0 when nothing was blended; the dirty rectangle grows by it.
    RECT* BlendBlt(RECT* out, CDirectDrawSurface* a, int ax, int ay, int w, int h, CDirectDrawSurface* b, int bx,
                   int by, int alpha);
    // The whole source scaled by scale / 1024 to (x, y), sampled bilinearly and
    // blended by its interpolated alpha; the Accum form also adds that alpha
    // into this surface's plane. 0 done; 1 zoomed width 0 or this surface
    // cannot be locked; 2 zoomed height 0 or the source cannot be locked;
    // 3 nothing left after clipping. Code 0: CDIB::ZoomAlphaBlt.
    int ZoomAlphaBltAccum(int x, int y, CDirectDrawSurface* source, int scale);
    int ZoomAlphaBlt(int x, int y, CDirectDrawSurface* source, int scale);
    // (sx, sy, sw, sh) of source scaled to (x, y) and blended at its alpha
    // times alpha (1..255); mode non-zero lightens instead. 0 done, and also
    // (nothing drawn) on a plain DIB or for an alpha outside 1..255; 1, 2, 3
    // as ZoomAlphaBlt.
    int ZoomBitBltAlpha(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh, int scale,
                        int alpha, int mode);
    // A and B mixed by mask (one byte per pixel, rows as wide as this surface)
    // into this surface, whose whole rectangle becomes dirty. 0 done; 1 a lock
    // failed, the format is unknown, or the four sizes do not agree (logged).
    int MaskBlend(CDirectDrawSurface* a, CDirectDrawSurface* b, const std::uint8_t* mask, std::size_t maskSize);

private:
    // Steps shared by creation and loading once a platform surface exists.
    void TakeSurface(std::unique_ptr<platform::DrawSurface> surface, std::uint32_t caps, int code);

    std::unique_ptr<platform::DrawSurface> m_surface;
    std::string m_fileName;
    std::uint32_t m_memoryCaps = kCapsSystemMemory;
    std::uint8_t* m_pixels = nullptr;
    platform::SurfaceDesc m_desc;
    int m_backBuffer = 0;
    int m_primary = 0;
    int m_pixelFormat = 0;
    RECT m_dirty;
};
