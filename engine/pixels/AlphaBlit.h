// The alpha blend of Blt mode 2 (InnerAlphaBlt): each source pixel over the
// destination, weighted by the source's alpha plane, in plain loops.
//
//   565, 555    16-bit blend, weight a + (a != 0); both paths alike.
//   888, 8888   MMX path: per 8-byte group from the row's start, all alpha
//               0 keeps the destination, all 255 copies the source, else
//               (d * (255 - a) + s * a) >> 8; the bytes after the last
//               group take the table blend. Table path: the table blend on
//               every byte. The fourth byte of 8888 is blended too. 8888
//               rows go through the row kernels of BlendRows.h.
//   0 (DIB)     the lerp ((s - d) * a + (d + 1) * 255) >> 8 on every byte.
//
// A source whose plane does not cover the rectangle (a surface taken over
// from elsewhere has none) is drawn as opaque, never read past its plane.
#pragma once

#include "engine/graphics/CAlphaPlane.h"
#include "engine/pixels/BlendRows.h"
#include "engine/pixels/BlendTables.h"
#include "engine/pixels/CopyBlit.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>
#include <vector>

namespace pixels {

inline bool PlaneCovers(const CAlphaPlane& plane, const BlitRect& r) noexcept
{
    return !plane.IsEmpty() && r.sx >= 0 && r.sy >= 0 && std::int64_t{r.sx} + r.width <= plane.GetWidth() &&
           std::int64_t{r.sy} + r.height <= plane.GetHeight();
}

template <class T>
void AlphaRow16(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int width) noexcept
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t w = blend::Weight16(a[x]);
        T::Store(d + 2 * x, blend::Word16(T::Load(s + 2 * x), T::Load(d + 2 * x), w, T::kRedMask, T::kGreenMask,
                                          T::kBlueMask));
    }
}

// Bytes per pixel B (3 or 4): the alpha of each byte is its pixel's.
template <int B>
void AlphaRowBytesTable(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int width) noexcept
{
    for (int x = 0; x < width; ++x)
        for (int k = 0; k < B; ++k)
            d[B * x + k] = blend::Table(s[B * x + k], d[B * x + k], a[x]);
}

template <int B>
void AlphaRowBytesMmx(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int width,
                      std::vector<std::uint8_t>& scratch)
{
    const int bytes = B * width;
    scratch.resize(static_cast<std::size_t>(bytes));
    for (int x = 0; x < width; ++x)
        for (int k = 0; k < B; ++k)
            scratch[B * x + k] = a[x];
    const int grouped = bytes & ~7;
    for (int g = 0; g < grouped; g += 8) {
        bool allZero = true, allFull = true;
        for (int k = 0; k < 8; ++k) {
            allZero = allZero && scratch[g + k] == 0;
            allFull = allFull && scratch[g + k] == 255;
        }
        if (allZero)
            continue;
        for (int k = 0; k < 8; ++k)
            d[g + k] = allFull ? s[g + k] : blend::MmxByte(s[g + k], d[g + k], scratch[g + k]);
    }
    for (int i = grouped; i < bytes; ++i)
        d[i] = blend::Table(s[i], d[i], scratch[i]);
}

template <class T>
void SurfaceAlphaBlit(const BlitRect& r, const CAlphaPlane& plane, bool mmx)
{
    if (!PlaneCovers(plane, r)) {
        CopyBlit<T>(r);
        return;
    }
    std::vector<std::uint8_t> scratch;
    const pixelrows::Kernels& kernels = pixelrows::ActiveKernels();
    for (int i = 0; i < r.height; ++i) {
        const int j = RowOrder(r, i);
        std::uint8_t* d = r.DstRow<T>(j);
        const std::uint8_t* s = r.SrcRow<T>(j);
        const std::uint8_t* a = plane.GetLine(r.sy + j) + r.sx;
        if constexpr (T::kBytes == 2) {
            AlphaRow16<T>(d, s, a, r.width);
        } else if constexpr (T::kBytes == 4) {
            (mmx ? kernels.alphaMmx32 : kernels.alphaTable32)(d, s, a, r.width);
        } else if (mmx) {
            AlphaRowBytesMmx<T::kBytes>(d, s, a, r.width, scratch);
        } else {
            AlphaRowBytesTable<T::kBytes>(d, s, a, r.width);
        }
    }
}

// The plain-DIB twin; the lerp is exact at 0 and 255, so both paths agree.
inline void DibAlphaBlit(const BlitRect& r, const CAlphaPlane& plane, bool /*mmx*/)
{
    using T = platform::PixelTraits<platform::kPixelFormatDib>;
    if (!PlaneCovers(plane, r)) {
        CopyBlit<T>(r);
        return;
    }
    for (int i = 0; i < r.height; ++i) {
        const int j = RowOrder(r, i);
        std::uint8_t* d = r.DstRow<T>(j);
        const std::uint8_t* s = r.SrcRow<T>(j);
        const std::uint8_t* a = plane.GetLine(r.sy + j) + r.sx;
        for (int x = 0; x < r.width; ++x)
            for (int k = 0; k < 3; ++k)
                d[3 * x + k] = static_cast<std::uint8_t>(blend::Lerp(d[3 * x + k], s[3 * x + k], a[x]));
    }
}

}  // namespace pixels
