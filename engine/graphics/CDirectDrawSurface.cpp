/*
 * Holds a picture in one of two places: pixel format 0 keeps it in the inherited CDIB pixels, any
 * other code in a DrawSurface owned through m_surface, and the drawing and access methods branch
 * on that code. CreateSurface and LoadImageFile make the surface with two spare rows and pass it
 * to TakeSurface, which records the pixel address, description and memory caps; Attach takes one
 * made elsewhere. FillRect and Blt lock, clip, widen the dirty rectangle and run the pixel routine
 * for the format, unlocking on the way out.
 */
#include "engine/graphics/CDirectDrawSurface.h"

#include "engine/app/CDirectDrawManager.h"
#include "engine/app/CMAVApp.h"
#include "engine/pixels/AlphaBlit.h"
#include "engine/pixels/CopyBlit.h"
#include "engine/pixels/SurfaceAccess.h"
#include "engine/util/CLogFile.h"
#include "platform/display/PixelCopy.h"
#include "platform/win/WinMessages.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Surfaces created without a DirectDraw object of the manager's come from here.
platform::DirectDraw& MemoryDirectDraw()
{
    // Built on the first call and shared by every surface that is created with a null directDraw.
    static platform::DirectDraw directDraw;
    return directDraw;
}

// Truncates toward zero, saturating at the ends of the 32-bit range.
std::int32_t ToInt(double v)
{
    // NaN is the one value unequal to itself. It has to be caught here, since both range tests
    // below are false for it and casting it to an integer is undefined.
    if (!(v == v))
        return 0;
    // The limits are tested before the cast because converting a double outside the 32-bit range
    // is undefined; 3e9, for example, gives 2147483647.
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Surfaces keep two spare rows below the visible ones.
constexpr int kSpareRows = 2;
// 32765, so that a surface's full height, spare rows included, stays at or below 32767.
constexpr int kMaxVisibleHeight = 32767 - kSpareRows;

}  // namespace

CDirectDrawSurface::CDirectDrawSurface() { CMessageReceiver::SetName("CDirectDrawSurface"); }

CDirectDrawSurface::~CDirectDrawSurface()
{
    // The surface goes first, while the object is still registered. UnregisterSurface also runs
    // for objects that never were registered or were already released.
    m_surface.reset();
    CDirectDrawManager::UnregisterSurface(this);
}

LRESULT CDirectDrawSurface::OnMessage(HWND, UINT message, WPARAM, LPARAM)
{
    if (message != WM_PAINT)
        return 0;
    // A picture on a DrawSurface reacts to a paint only as the back buffer; one with pixel format
    // 0 goes on to the flip in either case.
    if (m_pixelFormat != 0 && !m_backBuffer)
        return 0;
    // The presentation copies what is dirty: after an expose that is everything.
    if (m_backBuffer)
        m_dirty = RECT{0, 0, GetWidth(), GetHeight()};
    if (CMAVApp* app = GetMAVApp())
        app->GetDraw().Flip();
    return 0;
}

// Takes ownership of a surface made with the spare rows. The pointer must not be null, as it is
// used unchecked, and the alpha plane is the caller's business.
void CDirectDrawSurface::TakeSurface(std::unique_ptr<platform::DrawSurface> surface, std::uint32_t caps, int code)
{
    m_surface = std::move(surface);
    m_pixelFormat = code;
    platform::SurfaceDesc locked;
    m_pixels = nullptr;
    // Locked only to learn the pixel address. It is kept after the unlock because Lock() hands out
    // m_pixels for system memory without locking again; it stays null if this lock fails.
    if (m_surface->Lock(&locked, false) == platform::kDrawOk) {
        m_pixels = locked.bits;
        m_surface->Unlock();
    }
    m_surface->GetSurfaceDesc(&m_desc);
    m_desc.bits = m_pixels;
    // Hides the spare rows from everything that clips against m_desc: a picture 480 rows high has
    // a surface of 482, and the height here becomes 480 again.
    m_desc.height -= kSpareRows;
    m_memoryCaps = caps;
    ClearDirtyRect();
}

// Returns 0 when created, 1 when a surface is already held, else the DirectDraw error code. For
// code 0 the result is that of CDIB::Create, and directDraw is not used.
int CDirectDrawSurface::CreateSurface(platform::DirectDraw* directDraw, int width, int height, std::uint32_t caps,
                                      int code)
{
    if (code == 0) {
        m_pixelFormat = 0;
        m_memoryCaps = caps;
        return CDIB::Create(width, height, 1, 24);
    }
    if (m_surface)
        return 1;
    if (directDraw == nullptr)
        directDraw = &MemoryDirectDraw();
    if (height > kMaxVisibleHeight)
        return platform::kDrawErrInvalidParams;
    std::unique_ptr<platform::DrawSurface> surface;
    // Follows the memory the surface really ends up in, since Lock and Unlock later decide by it.
    std::uint32_t used = caps;
    std::int32_t result =
        directDraw->CreateSurface(width, height + kSpareRows, caps | platform::kCapsOffscreenPlain, code, &surface);
    // Any failure is retried once in system memory, whereas LoadImageFile retries only when video
    // memory has run out.
    if (result != platform::kDrawOk) {
        used = platform::kCapsSystemMemory;
        result = directDraw->CreateSurface(width, height + kSpareRows,
                                           platform::kCapsSystemMemory | platform::kCapsOffscreenPlain, code, &surface);
        if (result != platform::kDrawOk)
            return result;
    }
    // The plane is made before the surface is taken over: if it fails, the local pointer frees the
    // new surface, m_surface stays empty and a later call is not refused.
    m_alphaPlane.Free();
    if (m_alphaPlane.Create(width, height) != 0) {
        EngineLog().Printf("CDirectDrawSurface::CreateSurface no memory for the alpha plane");
        return platform::kDrawErrOutOfMemory;
    }
    m_hasAlpha = 1;
    TakeSurface(std::move(surface), used, code);
    return 0;
}

// Every error code becomes 1, and only a picture that was really created is registered with the
// manager.
int CDirectDrawSurface::Create(int width, int height, std::uint32_t caps, int code)
{
    if (CreateSurface(nullptr, width, height, caps, code) != 0)
        return 1;
    CDirectDrawManager::RegisterSurface(this);
    ClearDirtyRect();
    return 0;
}

// Returns 0 when loaded, the code of CDIB::Read when the picture cannot be read (1 or 3), and 1
// for every other failure. Nothing is registered here; Load does that.
int CDirectDrawSurface::LoadImageFile(platform::DirectDraw* directDraw, const char* name, std::uint32_t caps, int code,
                                      CArchive* archive)
{
    if (code == 0) {
        m_pixelFormat = 0;
        m_memoryCaps = caps;
        return CDIB::Read(name, archive);
    }
    if (m_surface)
        return 1;
    if (directDraw == nullptr)
        directDraw = &MemoryDirectDraw();
    // A temporary 24-bit picture receives the file; its pixels and alpha are copied over below and
    // it is freed on return.
    CDIB picture;
    const int read = picture.Read(name, archive);
    if (read != 0)
        return read;
    const int width = picture.GetWidth(), height = picture.GetHeight();
    if (height > kMaxVisibleHeight)
        return 1;
    std::unique_ptr<platform::DrawSurface> surface;
    std::uint32_t used = caps;
    std::int32_t result =
        directDraw->CreateSurface(width, height + kSpareRows, caps | platform::kCapsOffscreenPlain, code, &surface);
    if (result == platform::kDrawErrOutOfVideoMemory) {
        used = platform::kCapsSystemMemory;
        result = directDraw->CreateSurface(width, height + kSpareRows,
                                           platform::kCapsSystemMemory | platform::kCapsOffscreenPlain, code, &surface);
    }
    if (result != platform::kDrawOk)
        return 1;
    m_alphaPlane.Free();
    if (m_alphaPlane.Create(width, height) != 0)
        return 1;
    // Has to come before GetDC, which works on m_surface and m_pixelFormat.
    TakeSurface(std::move(surface), used, code);

    platform::PixelView dc;
    if (GetDC(&dc) == 0) {
        platform::CopyPixels(dc, 0, 0, width, height, picture.GetDC(), 0, 0);
        ReleaseDC(dc);
    }
    if (picture.HasAlpha()) {
        m_hasAlpha = 1;
        // One alpha byte per pixel. The cast comes before the product, so the multiplication is
        // done in size_t rather than int.
        m_alphaPlane.CopyBits(picture.GetAlphaPlane().GetBits(), static_cast<std::size_t>(width) * height);
    } else {
        // The plane stays allocated; only the flag tells that the file brought no alpha.
        m_hasAlpha = 0;
    }
    m_memoryCaps = used;
    m_fileName = name;
    ClearDirtyRect();
    return 0;
}

// Always asks for system memory, folds every load error into 1, and registers the picture together
// with its archive only on success.
int CDirectDrawSurface::Load(const char* name, CArchive* archive, int code)
{
    if (LoadImageFile(nullptr, name, kCapsSystemMemory, code, archive) != 0)
        return 1;
    CDirectDrawManager::RegisterSurface(this, archive);
    ClearDirtyRect();
    return 0;
}

// Takes ownership of a finished surface and replaces one already held; a null pointer changes
// nothing. The height is used as the surface reports it, without taking off spare rows as
// TakeSurface does.
void CDirectDrawSurface::Attach(std::unique_ptr<platform::DrawSurface> surface, int backSurfaceCode)
{
    if (!surface)
        return;
    platform::SurfaceDesc desc;
    surface->GetSurfaceDesc(&desc);
    m_surface = std::move(surface);
    // Makes Lock() return the address stored below instead of locking the surface each time.
    m_memoryCaps = kCapsSystemMemory;
    m_width = desc.width;
    m_height = desc.height;
    m_pixelFormat = backSurfaceCode;
    platform::SurfaceDesc locked;
    m_pixels = nullptr;
    if (m_surface->Lock(&locked, false) == platform::kDrawOk) {
        m_pixels = locked.bits;
        m_stride = locked.pitch;
        m_surface->Unlock();
    }
}

// Frees pixels, plane, name and surface but leaves m_pixelFormat as it was. With m_surface empty,
// CreateSurface and LoadImageFile accept the object again.
void CDirectDrawSurface::Release()
{
    if (m_pixelFormat == 0)
        ReleaseDib();
    m_alphaPlane.Free();
    m_fileName.clear();
    ReleaseSurface();
    CDirectDrawManager::UnregisterSurface(this);
}

void CDirectDrawSurface::ReleaseSurface()
{
    m_surface.reset();
    // The address points into the surface just freed, so it must be cleared along with it.
    m_pixels = nullptr;
    m_desc = platform::SurfaceDesc{};
}

// Returns 1 without a surface, which includes pictures of pixel format 0; otherwise the surface's
// own code comes back unchanged, with three known errors logged by name.
int CDirectDrawSurface::Restore()
{
    if (!m_surface)
        return 1;
    const std::int32_t result = m_surface->Restore();
    switch (result) {
    case platform::kDrawOk: return 0;
    case platform::kDrawErrInvalidParams: EngineLog().Printf("Restore DDERR_INVALIDPARAMS"); break;
    case platform::kDrawErrOutOfMemory: EngineLog().Printf("Restore DDERR_OUTOFMEMORY"); break;
    case platform::kDrawErrGeneric: EngineLog().Printf("Restore DDERR_GENERIC"); break;
    default: break;
    }
    return result;
}

// Returns the address of the first pixel byte, or null without pixels or when locking fails.
// Callers pair it with Unlock even after a null result.
std::uint8_t* CDirectDrawSurface::Lock()
{
    if (m_pixelFormat == 0)
        return GetBits();
    if (!m_surface)
        return nullptr;
    // System memory keeps the address found by TakeSurface or Attach, so no real lock is taken.
    // The comparison is for the exact value, not for a bit within the caps.
    if (m_memoryCaps == kCapsSystemMemory)
        return m_pixels;
    platform::SurfaceDesc locked;
    if (m_surface->Lock(&locked, true) != platform::kDrawOk)
        return nullptr;
    return locked.bits;
}

int CDirectDrawSurface::Unlock()
{
    // DIB pixels and system memory were never really locked by Lock(), so there is nothing to undo
    // and callers need not tell the cases apart.
    if (m_pixelFormat == 0 || m_memoryCaps != kCapsVideoMemory || !m_surface)
        return 0;
    return m_surface->Unlock();
}

// Fills in a view of the pixels and returns 0; 1 means a null argument or no surface. A successful
// call is to be followed by ReleaseDC once the copying is done.
int CDirectDrawSurface::GetDC(platform::PixelView* dc)
{
    if (dc == nullptr)
        return 1;
    if (m_pixelFormat == 0) {
        *dc = CDIB::GetDC();
        return 0;
    }
    if (!m_surface)
        return 1;
    m_surface->GetDC(dc);
    return 0;
}

int CDirectDrawSurface::ReleaseDC(const platform::PixelView&)
{
    if (m_pixelFormat == 0)
        return 0;
    if (!m_surface)
        return 1;
    m_surface->ReleaseDC();
    return 0;
}

std::string CDirectDrawSurface::GetFileName() const { return m_pixelFormat != 0 ? m_fileName : std::string(GetName()); }

void CDirectDrawSurface::AddDirtyRect(int left, int top, int right, int bottom)
{
    // All zero stands for "nothing dirty". The first rectangle must replace it, because a minimum
    // with 0 would stretch every later area to the top left corner.
    if (m_dirty.left == 0 && m_dirty.top == 0 && m_dirty.right == 0 && m_dirty.bottom == 0) {
        m_dirty = RECT{left, top, right, bottom};
        return;
    }
    // Grows to the box around both areas: {10, 10, 20, 20} joined with {50, 5, 60, 15} becomes
    // {10, 5, 60, 20}, including pixels that neither had touched.
    m_dirty.left = std::min(m_dirty.left, left);
    m_dirty.top = std::min(m_dirty.top, top);
    m_dirty.right = std::max(m_dirty.right, right);
    m_dirty.bottom = std::max(m_dirty.bottom, bottom);
}

int CDirectDrawSurface::IsDirty() const
{
    return (m_dirty.left != 0 || m_dirty.top != 0 || m_dirty.right != 0 || m_dirty.bottom != 0) ? 1 : 0;
}

void CDirectDrawSurface::GetDirtyRect(RECT* out) const
{
    if (out != nullptr)
        *out = m_dirty;
}

void CDirectDrawSurface::Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    FillRect(0, 0, GetWidth(), GetHeight(), red, green, blue);
}

// Returns 0 when filled, 1 when the pixels cannot be reached, 2 when nothing is left after
// clipping and 3 without a surface.
int CDirectDrawSurface::FillRect(int x, int y, int w, int h, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // CDIB::FillRect takes its colour as blue, green, red, so the order is turned round here.
    if (m_pixelFormat == 0)
        return CDIB::FillRect(x, y, w, h, blue, green, red);
    if (!m_surface)
        return 3;
    std::uint8_t* bits = Lock();
    if (bits == nullptr) {
        Unlock();
        return 1;
    }
    BlitRecord r = MakeFillRecord(x, y, w, h, GetWidth(), GetHeight());
    if (!ClipBlt(r)) {
        Unlock();
        return 2;
    }
    AddDirtyRect(r.outDx, r.outDy, r.outDx + r.outWidth, r.outDy + r.outHeight);
    // The visitor calls the lambda with an object of the type belonging to the format code; that
    // type converts the colour and selects the fill routine.
    VisitSurfaceFormat(m_pixelFormat, [&](auto t) {
        using T = decltype(t);
        pixels::FillBlit<T>(bits, GetPitch(), r.outDx, r.outDy, r.outWidth, r.outHeight, T::FromRgb(red, green, blue));
    });
    Unlock();
    return 0;
}

// Copies pixels only, not alpha, and never scales: differing sizes give 1 and change nothing.
// Through GetDC it serves both kinds of storage.
int CDirectDrawSurface::CopyFromDIB(const CDIB& dib)
{
    if (dib.GetWidth() != GetWidth() || dib.GetHeight() != GetHeight())
        return 1;
    AddDirtyRect(0, 0, GetWidth(), GetHeight());
    platform::PixelView dc;
    if (GetDC(&dc) == 0) {
        platform::CopyPixels(dc, 0, 0, GetWidth(), GetHeight(), dib.GetDC(), 0, 0);
        ReleaseDC(dc);
    }
    return 0;
}

int CDirectDrawSurface::SaveBmp(const char* fileName)
{
    if (m_pixelFormat == 0)
        return CDIB::SaveBmp(fileName);
    platform::PixelView dc;
    // GetDC answers 0 without looking at what the surface did, so the view itself is tested too.
    if (GetDC(&dc) != 0 || !dc)
        return 2;
    CDIB picture;
    if (picture.Create(GetWidth(), GetHeight(), 1, 24) != 0) {
        ReleaseDC(dc);
        return 1;
    }
    // Goes through a temporary 24-bit DIB because the file writer works on DIB pixels; the context
    // is given back before the file is written.
    platform::CopyPixels(picture.GetDC(), 0, 0, GetWidth(), GetHeight(), dc, 0, 0);
    ReleaseDC(dc);
    return picture.SaveBmp(fileName);
}

// Modes are those of CDIB::Blt. Returns 0 when drawn, 1 when pixels cannot be reached or nothing
// is left after clipping, 3 when either side has no DrawSurface. With pixel format 0 the answer is
// always 0.
int CDirectDrawSurface::Blt(int dx, int dy, int w, int h, CDirectDrawSurface* source, int sx, int sy, int mode)
{
    if (m_pixelFormat == 0) {
        CDIB::Blt(dx, dy, w, h, source, sx, sy, mode);
        return 0;
    }
    if (!m_surface || source == nullptr || !source->m_surface)
        return 3;
    std::uint8_t* dst = Lock();
    std::uint8_t* src = source->Lock();
    // Every exit after the two locks has to pass through this, failed locks included.
    auto unlockBoth = [&] {
        source->Unlock();
        Unlock();
    };
    if (dst == nullptr || src == nullptr) {
        unlockBoth();
        return 1;
    }
    BlitRecord r = MakeBlitRecord(dx, dy, w, h, m_desc.width, m_desc.height, sx, sy, source->m_desc.width,
                                  source->m_desc.height);
    if (!ClipBlt(r)) {
        unlockBoth();
        return 1;
    }
    if (mode == 2) {
        // InnerAlphaBlt locks both surfaces itself, so the locks held here are given back first.
        unlockBoth();
        AddDirtyRect(r.outDx, r.outDy, r.outDx + r.outWidth, r.outDy + r.outHeight);
        InnerAlphaBlt(r.outDx, r.outDy, r.outWidth, r.outHeight, source, r.outSx, r.outSy);
        return 0;
    }
    AddDirtyRect(r.outDx, r.outDy, r.outDx + r.outWidth, r.outDy + r.outHeight);
    const pixels::BlitRect rect = pixels::ClippedRect(r, dst, GetPitch(), src, source->GetPitch());
    // This surface's format alone picks the routine, which handles both sides as one type, so the
    // source must have the same pixel format.
    VisitSurfaceFormat(m_pixelFormat, [&](auto t) {
        using T = decltype(t);
        if (mode == 0)
            pixels::CopyBlit<T>(rect);
        else
            pixels::KeyBlit<T>(rect);
    });
    unlockBoth();
    return 0;
}

// Blends by the source's alpha plane. Returns 4 when source is this picture, else 0 even if
// nothing was drawn. It does not touch the dirty rectangle; Blt widens it beforehand, and a direct
// caller has to do so itself.
int CDirectDrawSurface::InnerAlphaBlt(int dx, int dy, int w, int h, CDirectDrawSurface* source, int sx, int sy)
{
    if (source == this)
        return 4;
    if (source == nullptr)
        return 0;
    if (m_pixelFormat == 0) {
        CDIB::InnerAlphaBlt(dx, dy, w, h, source, sx, sy);
        return 0;
    }
    std::uint8_t* src = source->Lock();
    std::uint8_t* dst = Lock();
    // Blt hands over a clipped rectangle, which this leaves as it is; a
    // direct caller's rectangle is kept inside both pictures the same way.
    BlitRecord r = MakeBlitRecord(dx, dy, w, h, GetWidth(), GetHeight(), sx, sy, source->GetWidth(),
                                  source->GetHeight());
    if (src != nullptr && dst != nullptr && ClipBlt(r)) {
        const pixels::BlitRect rect = pixels::ClippedRect(r, dst, GetPitch(), src, source->GetPitch());
        const bool mmx = g_bMmx != 0;
        const bool known = VisitSurfaceFormat(m_pixelFormat, [&](auto t) {
            pixels::SurfaceAlphaBlit<decltype(t)>(rect, source->m_alphaPlane, mmx);
        });
        if (!known) {
            EngineLog().Printf(mmx ? "CDirectDrawSurface::InnerAlphaBlt(MMX on)で謎のピクセルフォーマットが…"
                                   : "CDirectDrawSurface::InnerAlphaBlt(MMX off)で謎のピクセルフォーマットが…");
        }
    }
    source->Unlock();
    Unlock();
    return 0;
}

// Returns 1 for a size that is not positive, 2 when nothing is left after clipping, 3 when a
// surface is missing, else the code of the surface's own blit.
int CDirectDrawSurface::StretchBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface* source, int sx, int sy, int sw,
                                   int sh)
{
    if (m_pixelFormat == 0) {
        StretchTo(dx, dy, dw, dh, source, sx, sy, sw, sh);
        return 0;
    }
    // Also keeps the divisions below valid: sw and sh are divisors, and so are kx and ky, which
    // would be 0 for an empty target.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return 1;
    if (source == nullptr || !m_surface || !source->m_surface)
        return 3;
    // The clipper knows no scaling, so the source is described in target pixels, clipped at that
    // size and converted back. With sw 50 and dw 100, kx is 2 and a source 100 wide counts as 200.
    const double kx = static_cast<double>(dw) / sw;
    const double ky = static_cast<double>(dh) / sh;
    const int srcWidth = source->GetWidth(), srcHeight = source->GetHeight();
    BlitRecord r;
    r.dx = dx;
    r.dy = dy;
    r.dstWidth = m_desc.width;
    r.dstHeight = m_desc.height;
    r.srcWidth = ToInt(srcWidth * kx);
    r.srcHeight = ToInt(srcHeight * ky);
    r.clipX = dx;
    r.clipY = dy;
    r.clipWidth = dw;
    r.clipHeight = dh;
    r.srcX = ToInt(sx * kx);
    r.srcY = ToInt(sy * ky);
    const std::int32_t scaledW = ToInt(sw * kx), scaledH = ToInt(sh * ky);
    r.srcRectWidth = scaledW;
    r.srcRectHeight = scaledH;
    if (!ClipBlt(r))
        return 2;
    const RECT to{r.outDx, r.outDy, r.outDx + r.outWidth, r.outDy + r.outHeight};
    const double rx = 1.0 / kx, ry = 1.0 / ky;
    RECT from;
    from.left = ToInt(r.outSx * rx);
    from.top = ToInt(r.outSy * ry);
    // Takes the clipped-off part, converted to source pixels, from the source width. With scaledW
    // and dw 100, rx 0.5, and a clip leaving outSx 20 and outWidth 80, left is 10 and right is 10
    // + (50 - 10) = 50.
    from.right = from.left + ToInt(scaledW * rx - (static_cast<double>(dw) - r.outWidth) * rx);
    from.bottom = from.top + ToInt(scaledH * ry - (static_cast<double>(dh) - r.outHeight) * ry);
    return m_surface->Blt(&to, source->m_surface.get(), &from);
}
