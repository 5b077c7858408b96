// The additive stretch of the snow: the whole source scaled onto a
// destination rectangle by 16.16 steps (nearest pixel to the left and
// above) and added with saturation.
#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/CopyBlit.h"
#include "engine/pixels/SurfaceAccess.h"
#include "engine/pixels/TonePixels.h"

namespace {

using DibTraits = platform::PixelTraits<platform::kPixelFormatDib>;

// The walk over the clipped destination: r.sx, r.sy are the columns and
// rows cut off at the left and top, r.src the whole source picture.
template <class T>
void StretchAdd(const pixels::BlitRect& r, std::uint64_t stepX, std::uint64_t stepY, const CAlphaPlane* mask)
{
    std::uint64_t fy = static_cast<std::uint64_t>(r.sy) * stepY;
    for (int j = 0; j < r.height; ++j, fy += stepY) {
        const std::uint8_t* srcRow = r.src + static_cast<std::ptrdiff_t>(fy >> 16) * r.srcPitch;
        std::uint8_t* d = r.DstRow<T>(j);
        const std::uint8_t* keep = nullptr;
        if (mask != nullptr && r.dy + j < mask->GetHeight())
            keep = mask->GetLine(r.dy + j);
        const int maskEnd = keep ? mask->GetWidth() - r.dx : 0;
        std::uint64_t fx = static_cast<std::uint64_t>(r.sx) * stepX;
        for (int i = 0; i < r.width; ++i, fx += stepX, d += T::kBytes) {
            if (i < maskEnd && keep[r.dx + i] == 255)
                continue;
            const std::uint32_t s = T::Load(srcRow + static_cast<std::ptrdiff_t>(fx >> 16) * T::kBytes);
            T::Store(d, pixels::AddSaturate<T>(T::Load(d), s));
        }
    }
}

// The step of one axis: source size / destination size in 16.16.
std::uint64_t Step(int sourceSize, int size)
{
    return (static_cast<std::uint64_t>(sourceSize) << 16) / static_cast<std::uint64_t>(size);
}

}  // namespace

int CDirectDrawSurface::StretchAddBlt(int x, int y, int w, int h, CDirectDrawSurface* source)
{
    return StretchAddBltMasked(x, y, w, h, source, nullptr);
}

int CDirectDrawSurface::StretchAddBltMasked(int x, int y, int w, int h, CDirectDrawSurface* source,
                                            const CAlphaPlane* mask)
{
    if (m_pixelFormat == 0)
        return CDIB::StretchAddBlt(x, y, w, h, source);
    // Sizes are checked before anything divides by them.
    if (w <= 0 || h <= 0)
        return 3;
    BlitRecord rec = MakeFillRecord(x, y, w, h, GetWidth(), GetHeight());
    if (!ClipBlt(rec))
        return 3;
    std::uint8_t* dst = Lock();
    if (dst == nullptr) {
        Unlock();
        return 1;
    }
    const bool sameLayout = source != nullptr && source->GetPixelFormat() == m_pixelFormat;
    std::uint8_t* src = sameLayout ? source->Lock() : nullptr;
    if (src == nullptr || source->GetWidth() <= 0 || source->GetHeight() <= 0) {
        if (sameLayout)
            source->Unlock();
        Unlock();
        return 2;
    }
    if (mask != nullptr && mask->IsEmpty())
        mask = nullptr;
    const pixels::BlitRect r = pixels::ClippedRect(rec, dst, GetPitch(), src, source->GetPitch());
    const std::uint64_t stepX = Step(source->GetWidth(), w), stepY = Step(source->GetHeight(), h);
    VisitSurfaceFormat(m_pixelFormat, [&](auto t) { StretchAdd<decltype(t)>(r, stepX, stepY, mask); });
    source->Unlock();
    Unlock();
    return 0;
}

int CDIB::StretchAddBlt(int x, int y, int w, int h, const CDIB* source)
{
    if (w <= 0 || h <= 0)
        return 3;
    BlitRecord rec = MakeFillRecord(x, y, w, h, m_width, m_height);
    if (!ClipBlt(rec))
        return 3;
    if (m_bits == nullptr)
        return 1;
    if (source == nullptr || source->m_bits == nullptr || source->m_width <= 0 || source->m_height <= 0)
        return 2;
    const pixels::BlitRect r = pixels::ClippedRect(rec, m_bits, m_stride, source->m_bits, source->m_stride);
    StretchAdd<DibTraits>(r, Step(source->m_width, w), Step(source->m_height, h), nullptr);
    return 0;
}
