// The pixel work of the constant-alpha blend and of the mask blend: a mix
// of two pictures A and B written into a third (which may be A itself).
//
// BlendBlt, alpha 1..254 on surfaces (a DIB also takes 0 and 255):
//   565, 555    MMX path: 16-bit blend at weight alpha; table path: at alpha + 1.
//   888, 8888   MMX path: (a * (255 - alpha) + b * alpha) >> 8 on every byte;
//               table path: inverse[a][alpha] + multiply[b][alpha].
//   DIB         MMX path: the byte formula with the group rule (alpha 0 keeps
//               the destination, 255 copies B); table path: the table blend.
//
// MaskBlend, one mask byte m per pixel:
//   565, 555    (a * (256 - w) + b * w) >> 8 per field, w = m + (m != 0); both paths.
//   888, 8888   MMX path: (a * (255 - m) + b * m) >> 8 on the whole 8-byte
//               groups of each row, the table blend on the bytes after them;
//               table path: the table blend on every byte.
//   DIB         MMX path: the byte formula on whole groups of 8 pixels, the
//               table blend on the rest of the row; table path as above.
#pragma once

#include "engine/pixels/BlendRows.h"
#include "engine/pixels/BlendTables.h"
#include "platform/display/PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pixels {

// Three pictures, each addressed at its own position; width x height pixels.
struct BlendRect {
    std::uint8_t* dst = nullptr;
    std::ptrdiff_t dstPitch = 0;
    const std::uint8_t* a = nullptr;
    std::ptrdiff_t aPitch = 0;
    const std::uint8_t* b = nullptr;
    std::ptrdiff_t bPitch = 0;
    int dx = 0, dy = 0;  // the destination's and A's position
    int bx = 0, by = 0;
    int width = 0, height = 0;

    template <int Bytes>
    std::uint8_t* DstRow(int j) const noexcept { return dst + (dy + j) * dstPitch + std::ptrdiff_t{dx} * Bytes; }
    template <int Bytes>
    const std::uint8_t* ARow(int j) const noexcept { return a + (dy + j) * aPitch + std::ptrdiff_t{dx} * Bytes; }
    template <int Bytes>
    const std::uint8_t* BRow(int j) const noexcept { return b + (by + j) * bPitch + std::ptrdiff_t{bx} * Bytes; }
};

inline BlendRect MakeBlendRect(std::uint8_t* dst, std::ptrdiff_t dstPitch, const std::uint8_t* a, std::ptrdiff_t aPitch,
                               const std::uint8_t* b, std::ptrdiff_t bPitch, int dx, int dy, int bx, int by, int width,
                               int height)
{
    BlendRect r;
    r.dst = dst;
    r.dstPitch = dstPitch;
    r.a = a;
    r.aPitch = aPitch;
    r.b = b;
    r.bPitch = bPitch;
    r.dx = dx;
    r.dy = dy;
    r.bx = bx;
    r.by = by;
    r.width = width;
    r.height = height;
    return r;
}

template <class T>
void Blend16Row(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* m, int width,
                std::uint32_t constWeight) noexcept
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t w = m ? blend::Weight16(m[x]) : constWeight;
        T::Store(d + 2 * x,
                 blend::Word16(T::Load(b + 2 * x), T::Load(a + 2 * x), w, T::kRedMask, T::kGreenMask, T::kBlueMask));
    }
}

// BlendBlt's pixels on a surface of format T, alpha 1..254.
template <class T>
void ConstBlend(const BlendRect& r, int alpha, bool mmx)
{
    constexpr int B = T::kBytes;
    const pixelrows::Kernels& k = pixelrows::ActiveKernels();
    for (int j = 0; j < r.height; ++j) {
        std::uint8_t* d = r.DstRow<B>(j);
        const std::uint8_t* a = r.ARow<B>(j);
        const std::uint8_t* b = r.BRow<B>(j);
        if constexpr (B == 2)
            Blend16Row<T>(d, a, b, nullptr, r.width, static_cast<std::uint32_t>(mmx ? alpha : alpha + 1));
        else if (mmx)
            k.blendMmx(d, a, b, alpha, B * r.width);
        else
            k.blendTable(d, a, b, alpha, B * r.width);
    }
}

// CDIB::BlendBlt's pixels, alpha 0..255.
inline void DibConstBlend(const BlendRect& r, int alpha, bool mmx)
{
    const pixelrows::Kernels& k = pixelrows::ActiveKernels();
    for (int j = 0; j < r.height; ++j) {
        std::uint8_t* d = r.DstRow<3>(j);
        const std::uint8_t* b = r.BRow<3>(j);
        if (!mmx)
            k.blendTable(d, r.ARow<3>(j), b, alpha, 3 * r.width);
        else if (alpha == 255)
            std::memmove(d, b, static_cast<std::size_t>(3) * r.width);
        else if (alpha != 0)
            k.blendMmx(d, r.ARow<3>(j), b, alpha, 3 * r.width);
    }
}

// MaskBlend's pixels on format T (DIB included), the mask rows maskPitch apart
// starting at the rectangle's first pixel.
template <class T>
void MaskBlend(const BlendRect& r, const std::uint8_t* mask, std::ptrdiff_t maskPitch, bool mmx)
{
    constexpr int B = T::kBytes;
    constexpr bool dib = T::kCode == platform::kPixelFormatDib;
    const pixelrows::Kernels& k = pixelrows::ActiveKernels();
    for (int j = 0; j < r.height; ++j, mask += maskPitch) {
        std::uint8_t* d = r.DstRow<B>(j);
        const std::uint8_t* a = r.ARow<B>(j);
        const std::uint8_t* b = r.BRow<B>(j);
        if constexpr (B == 2) {
            Blend16Row<T>(d, a, b, mask, r.width, 0);
        } else if constexpr (B == 4) {
            (mmx ? k.maskMmx32 : k.maskTable32)(d, a, b, mask, r.width);
        } else {
            // 888 groups 8 bytes from the row's start; the DIB whole 8-pixel groups.
            const int bytes = 3 * r.width;
            const int grouped = !mmx ? 0 : dib ? r.width / 8 * 24 : bytes / 8 * 8;
            for (int i = 0; i < grouped; ++i)
                d[i] = blend::MmxByte(b[i], a[i], mask[i / 3]);
            for (int i = grouped; i < bytes; ++i)
                d[i] = blend::Table(b[i], a[i], mask[i / 3]);
        }
    }
}

}  // namespace pixels
