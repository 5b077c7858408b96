// Portable row kernels: the formulas byte by byte. They also finish the rows
// that the vector kernels leave over.

#include "engine/pixels/BlendRows.h"
#include "engine/pixels/BlendTables.h"

#include <algorithm>
#include <cstring>

namespace pixelrows {

// Computes the row blends one byte at a time, both as kernels in their own right and as the
// finishers of the pixels that vector loops leave over. Colour is mixed by MmxByte or by
// TableBlend, and the MMX forms use TableBlend for an odd last pixel. For zooming, ZoomHPortable
// turns a source row into four-byte samples, ZoomVPortable joins two such rows and blends them,
// and ZoomPointPortable blends straight from the left samples.
void AlphaProductPortable(uint8_t* out, const uint8_t* p, int alpha, int pixels)
{
    for (int i = 0; i < pixels; ++i)
        out[i] = static_cast<uint8_t>(std::min<uint32_t>(blend::AlphaProduct(p[i], static_cast<uint32_t>(alpha)), 255));
}

void AlphaMmx32Portable(uint8_t* d, const uint8_t* s, const uint8_t* a, int pixels)
{
    const int pairs = pixels / 2;
    for (int g = 0; g < pairs; ++g, d += 8, s += 8, a += 2) {
        const int a0 = a[0], a1 = a[1];
        // Skipping and copying need both alphas of the pair to agree: alphas 0 and 90 send both
        // pixels through MmxByte, even the one with 0.
        if (a0 == 0 && a1 == 0)
            continue;
        if (a0 == 255 && a1 == 255) {
            std::memcpy(d, s, 8);
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            d[k] = static_cast<uint8_t>(blend::MmxByte(s[k], d[k], a0));
            d[4 + k] = static_cast<uint8_t>(blend::MmxByte(s[4 + k], d[4 + k], a1));
        }
    }
    // The loop has moved d, s and a past the pairs, so they now stand on the odd last pixel.
    if (pixels & 1)
        for (int k = 0; k < 4; ++k)
            d[k] = static_cast<uint8_t>(TableBlend(d[k], s[k], a[0]));
}

void AlphaTable32Portable(uint8_t* d, const uint8_t* s, const uint8_t* a, int pixels)
{
    for (int i = 0; i < pixels; ++i, d += 4, s += 4)
        for (int k = 0; k < 4; ++k)
            d[k] = static_cast<uint8_t>(TableBlend(d[k], s[k], a[i]));
}

void BlendMmxPortable(uint8_t* d, const uint8_t* a, const uint8_t* b, int alpha, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        d[i] = blend::MmxByte(b[i], a[i], alpha);
}

void BlendTablePortable(uint8_t* d, const uint8_t* a, const uint8_t* b, int alpha, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        d[i] = static_cast<uint8_t>(TableBlend(a[i], b[i], alpha));
}

void MaskMmx32Portable(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels)
{
    const int paired = pixels & ~1;
    for (int i = 0; i < paired; ++i, d += 4, a += 4, b += 4)
        for (int k = 0; k < 4; ++k)
            d[k] = blend::MmxByte(b[k], a[k], m[i]);
    // m was indexed and not advanced, hence m[paired], while d, a and b already point at the last
    // pixel.
    if (pixels & 1)
        for (int k = 0; k < 4; ++k)
            d[k] = static_cast<uint8_t>(TableBlend(a[k], b[k], m[paired]));
}

void MaskTable32Portable(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels)
{
    for (int i = 0; i < pixels; ++i, d += 4, a += 4, b += 4)
        for (int k = 0; k < 4; ++k)
            d[k] = static_cast<uint8_t>(TableBlend(a[k], b[k], m[i]));
}

void ZoomHPortable(uint8_t* out, uint8_t* top, const uint8_t* row, const uint8_t* alpha,
                   const ZoomColumns& cols, int begin, int end, int bpp)
{
    for (int i = begin; i < end; ++i) {
        const int c = cols.left[i], c1 = cols.right[i], fx = cols.fx[i];
        const uint8_t* l = row + bpp * c;
        const uint8_t* r = row + bpp * c1;
        for (int k = 0; k < 3; ++k)
            out[4 * i + k] = static_cast<uint8_t>(BilinearStep(l[k], r[k], fx));
        out[4 * i + 3] = static_cast<uint8_t>(BilinearStep(alpha[c], alpha[c1], fx));
        // The left alpha is kept unmixed because the mixed one can be above 0 where the left one
        // is 0, and such a pixel must stay undrawn.
        top[i] = alpha[c];
    }
}

void ZoomVPortable(uint8_t* dst, uint8_t* plane, const uint8_t* h0, const uint8_t* h1,
                   const uint8_t* top, int fy, int constAlpha, bool lighten, int count, int bpp)
{
    for (int i = 0; i < count; ++i, dst += bpp, h0 += 4, h1 += 4) {
        if (top[i] == 0)
            continue;
        const int alpha = BilinearStep(h0[3], h1[3], fy);
        if (lighten) {
            // p can reach 256, at which the sample passes whole: 200 * 256 >> 8 is 200.
            const int p = static_cast<int>(blend::AlphaProduct(alpha, constAlpha));
            for (int k = 0; k < 3; ++k) {
                const int sp = std::min(255, (BilinearStep(h0[k], h1[k], fy) * p) >> 8);
                dst[k] = static_cast<uint8_t>(dst[k] + (((255 - dst[k]) * sp) >> 8));
            }
            continue;
        }
        // constAlpha 0 means that there is no constant alpha and the sampled one weighs alone.
        const int weight = constAlpha ? std::min<int>(blend::AlphaProduct(alpha, constAlpha), 255) : alpha;
        for (int k = 0; k < 3; ++k)
            dst[k] = static_cast<uint8_t>(TableBlend(dst[k], BilinearStep(h0[k], h1[k], fy), weight));
        // The plane takes the sampled alpha, not the weight reduced by constAlpha; 200 + 100 is
        // stored as 255.
        if (plane)
            plane[i] = static_cast<uint8_t>(std::min(plane[i] + alpha, 255));
    }
}

void ZoomPointPortable(uint8_t* dst, uint8_t* plane, const uint8_t* row, const uint8_t* alpha,
                       const int32_t* left, int constAlpha, int count, int bpp)
{
    for (int i = 0; i < count; ++i, dst += bpp) {
        // left holds columns counted from the start of the source row, so row and alpha never
        // advance.
        const int c = left[i];
        const int a = alpha[c];
        if (a == 0)
            continue;
        const int weight = constAlpha ? std::min<int>(blend::AlphaProduct(a, constAlpha), 255) : a;
        const uint8_t* s = row + bpp * c;
        for (int k = 0; k < 3; ++k)
            dst[k] = static_cast<uint8_t>(TableBlend(dst[k], s[k], weight));
        if (plane)
            plane[i] = static_cast<uint8_t>(std::min(plane[i] + a, 255));
    }
}

}  // namespace pixelrows
