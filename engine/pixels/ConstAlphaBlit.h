// The pixel work of BitBltAlpha: the source over the destination weighted by
// the alpha product P = ((p + (p != 0)) * (A + (A != 0))) >> 8 of each plane
// byte p and the constant alpha A.
//
//   565, 555    16-bit blend at weight P (0..256, unclamped); both paths.
//   888, 8888   min(P, 255) as the alpha of Blt mode 2's byte formulas: MMX
//               path with the group rule and the table blend after the last
//               group; table path the table blend.
//
// A source whose plane does not cover the rectangle is taken as opaque.
#pragma once

#include "engine/pixels/AlphaBlit.h"
#include "engine/pixels/BlendRows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pixels {

template <class T>
void ConstAlphaBlit(const BlitRect& r, const CAlphaPlane& plane, int constAlpha, bool mmx)
{
    const bool covered = PlaneCovers(plane, r);
    // Text is drawn a character at a time: keep the rows between calls.
    thread_local std::vector<std::uint8_t> opaque, alpha, scratch;
    if (!covered)
        opaque.assign(static_cast<std::size_t>(r.width), 255);
    alpha.resize(static_cast<std::size_t>(r.width));
    const pixelrows::Kernels& k = pixelrows::ActiveKernels();
    const std::uint32_t a = static_cast<std::uint32_t>(constAlpha);
    for (int j = 0; j < r.height; ++j) {
        std::uint8_t* d = r.DstRow<T>(j);
        const std::uint8_t* s = r.SrcRow<T>(j);
        const std::uint8_t* p = covered ? plane.GetLine(r.sy + j) + r.sx : opaque.data();
        if constexpr (T::kBytes == 2) {
            for (int x = 0; x < r.width; ++x)
                T::Store(d + 2 * x, blend::Word16(T::Load(s + 2 * x), T::Load(d + 2 * x), blend::AlphaProduct(p[x], a),
                                                  T::kRedMask, T::kGreenMask, T::kBlueMask));
        } else {
            k.alphaProduct(alpha.data(), p, constAlpha, r.width);
            if constexpr (T::kBytes == 4)
                (mmx ? k.alphaMmx32 : k.alphaTable32)(d, s, alpha.data(), r.width);
            else if (mmx)
                AlphaRowBytesMmx<3>(d, s, alpha.data(), r.width, scratch);
            else
                AlphaRowBytesTable<3>(d, s, alpha.data(), r.width);
        }
    }
}

}  // namespace pixels
