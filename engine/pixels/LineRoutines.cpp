// The bright lines of the rain: one clip, then Bresenham's walk touching
// only the line's pixels, each brightened by the level unless a plane
// masks it.
#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/TonePixels.h"

#include <cstdlib>

namespace {

using DibTraits = platform::PixelTraits<platform::kPixelFormatDib>;

// Clips the line to the picture; false when it misses. Both ends then lie
// inside, and so does every pixel of the walk between them.
bool ClipToPicture(int& x1, int& y1, int& x2, int& y2, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    if (CDIB::ClipLine(x1, y1, x2, y2, 0, 0, width - 1, height - 1) < 0)
        return false;
    auto inside = [&](int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; };
    return inside(x1, y1) && inside(x2, y2);
}

// Bresenham from (x1, y1) to (x2, y2), both ends plotted, along the
// longer axis (the y axis only when it is strictly longer).
template <class Plot>
void WalkLine(int x1, int y1, int x2, int y2, Plot&& plot)
{
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
    int x = x1, y = y1;
    if (dx < dy) {
        int error = -dy;
        for (int i = 0; i <= dy; ++i) {
            plot(x, y);
            error += 2 * dx;
            y += sy;
            if (error >= 0) {
                x += sx;
                error -= 2 * dy;
            }
        }
    } else {
        int error = -dx;
        for (int i = 0; i <= dx; ++i) {
            plot(x, y);
            error += 2 * dy;
            x += sx;
            if (error >= 0) {
                y += sy;
                error -= 2 * dx;
            }
        }
    }
}

// The bytes of a plane (rows width bytes apart) for the skip test of a
// line; pixels outside the plane, or with no plane, are never skipped.
struct SkipPlane {
    const std::uint8_t* bits = nullptr;
    int width = 0, height = 0;

    explicit SkipPlane(const CAlphaPlane* plane)
    {
        if (plane != nullptr && !plane->IsEmpty()) {
            bits = plane->GetBits();
            width = plane->GetWidth();
            height = plane->GetHeight();
        }
    }
    std::uint8_t At(int x, int y) const
    {
        return (x < width && y < height) ? bits[static_cast<std::ptrdiff_t>(y) * width + x] : 0;
    }
};

}  // namespace

int CDirectDrawSurface::DrawLine(int x1, int y1, int x2, int y2, std::uint8_t level)
{
    if (m_pixelFormat == 0)
        return CDIB::DrawLine(x1, y1, x2, y2, level);
    return DrawLineMasked(x1, y1, x2, y2, level, &m_alphaPlane);
}

int CDirectDrawSurface::DrawLineMasked(int x1, int y1, int x2, int y2, std::uint8_t level, const CAlphaPlane* mask)
{
    if (m_pixelFormat == 0)
        return CDIB::DrawLineMasked(x1, y1, x2, y2, level, mask);
    if (!ClipToPicture(x1, y1, x2, y2, GetWidth(), GetHeight()))
        return 0;
    std::uint8_t* bits = Lock();
    if (bits == nullptr) {
        Unlock();
        return 1;
    }
    const std::ptrdiff_t pitch = GetPitch();
    const SkipPlane skip(mask);
    VisitSurfaceFormat(m_pixelFormat, [&](auto t) {
        using T = decltype(t);
        WalkLine(x1, y1, x2, y2, [&](int x, int y) {
            if (skip.At(x, y) != 0)
                return;
            std::uint8_t* p = bits + y * pitch + static_cast<std::ptrdiff_t>(x) * T::kBytes;
            T::Store(p, pixels::BrightenPixel<T>(T::Load(p), level));
        });
    });
    Unlock();
    return 0;
}

void CDIB::PlotBlend(int x, int y, std::uint8_t level) { PlotBlendMasked(x, y, level, &m_alphaPlane); }

void CDIB::PlotBlendMasked(int x, int y, std::uint8_t level, const CAlphaPlane* mask)
{
    std::uint8_t* p = PixelAddress(x, y);
    if (p == nullptr || SkipPlane(mask).At(x, y) == 255)
        return;
    DibTraits::Store(p, pixels::BrightenPixel<DibTraits>(DibTraits::Load(p), level));
}

int CDIB::DrawLine(int x1, int y1, int x2, int y2, std::uint8_t level)
{
    return DrawLineMasked(x1, y1, x2, y2, level, &m_alphaPlane);
}

int CDIB::DrawLineMasked(int x1, int y1, int x2, int y2, std::uint8_t level, const CAlphaPlane* mask)
{
    if (m_bits == nullptr || !ClipToPicture(x1, y1, x2, y2, m_width, m_height))
        return 0;
    WalkLine(x1, y1, x2, y2, [&](int x, int y) { PlotBlendMasked(x, y, level, mask); });
    return 0;
}
