// The four glyph styles of the renderer, split into what depends on the
// glyph only and what depends on the target.
//
// BuildGlyphPlan runs a style's mask work exactly as the styles define it,
// over the glyph bitmap (the two-level mask, drawn at single size at
// (4, 4) or at double size at (8, 8)), the mark bitmap and the work
// surface, and keeps, for every target pixel (c, r) of the character that
// the style touches, its coverage a and how many pixels of its 2 x 2
// work-surface block hold the text colour (nC) and the edge grey (nG); the
// rest of the block is black. The work surface holds these three classes
// instead of colours, so one plan serves every colour and format.
//
// ComposeGlyphPlan<T> then writes the character into a target in format T:
// the plain and edge styles replace pixels (alpha 255), the smooth styles
// compose "over" the target and its alpha. A 2 x 2 average of the work
// surface is, field by field, (nC x colour + nG x grey) >> 2, which is what
// averaging the stored pixels gives.
#pragma once

#include "platform/display/PixelFormat.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace textkernel {

enum Style {
    kPlain = 0,
    kSmooth = 2,
    kEdge = 3,
    kSmoothEdge = 4,
    kSmoothDib = 6,  // smooth on a plain DIB: the smooth-edge kernel over the glyph mask
};

constexpr bool IsDoubleSize(int style) { return style != kPlain; }

struct PlanPixel {
    std::int16_t c;
    std::int16_t r;
    std::uint8_t a;
    std::uint8_t nC;
    std::uint8_t nG;
    std::uint8_t pad;
};

struct GlyphPlan {
    int style = kPlain;
    std::vector<PlanPixel> pixels;
};

// The work buffers: width x height bytes each, one byte per pixel.
struct WorkBuffers {
    std::uint8_t* glyph;
    std::uint8_t* mark;
    std::uint8_t* work;
    int width;
    int height;
};

// Whether a character cell of width x height fits the work buffers in the
// style, margins included.
bool CellFits(int style, int width, int height, int bufferWidth, int bufferHeight);

// The plan of one character: the mask (cell at the style's drawing point,
// clipped to the cleared area) composed into a w x h cell. The cell must
// fit (CellFits).
struct MaskView {
    const std::uint8_t* bits = nullptr;  // width * height, 0 or 1
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
void BuildGlyphPlan(int style, const MaskView& mask, int w, int h, const WorkBuffers& buffers, GlyphPlan* plan);

// Per-format values of the styles.
template <class T>
struct GlyphFormat {
    static constexpr bool kWord = T::kBytes == 2;
    static constexpr int kGreenBits = [] {
        if constexpr (kWord)
            return T::kGreenBits;
        else
            return 8;
    }();
    static constexpr int kRedShift = kWord ? 5 + kGreenBits : 16;
    static constexpr int kGreenShift = kWord ? 5 : 8;
    static constexpr std::uint32_t kRedMax = kWord ? 31 : 255;
    static constexpr std::uint32_t kGreenMax = kWord ? (1u << kGreenBits) - 1 : 255;
    static constexpr std::uint32_t kBlueMax = kWord ? 31 : 255;

    // The edge grey, as fields: 555 (15, 15, 15), 565 (15, 31, 15), 888 and
    // the plain DIB 128, 8888 170.
    static constexpr std::uint32_t kGreyRed = kWord ? 15 : (T::kCode == platform::kPixelFormat8888 ? 170 : 128);
    static constexpr std::uint32_t kGreyGreen = kWord ? kGreenMax / 2 : kGreyRed;
    static constexpr std::uint32_t kGreyBlue = kGreyRed;

    static std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b)
    {
        return (r << kRedShift) | (g << kGreenShift) | b;
    }
    // 8-bit channels of a target pixel, each field moved to the top of its
    // byte (565 red: (p >> 8) & 0xF8).
    static void Unpack8(std::uint32_t p, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b)
    {
        r = ((p >> kRedShift) & kRedMax) << (kWord ? 3 : 0);
        g = ((p >> kGreenShift) & kGreenMax) << (8 - kGreenBits);
        b = (p & kBlueMax) << (kWord ? 3 : 0);
    }
};

namespace detail {

// The source of every pixel of one character: for the edge styles one
// entry per mix of its 2 x 2 block (nC x 5 + nG), for the others the text
// colour alone.
struct SourceColours {
    std::uint32_t packed[25];     // the pixel to store where nothing shows through
    std::uint8_t rgb[25][3];      // 8-bit channels for the "over" rule
};

template <class T, int Style>
void MakeSourceColours(std::uint8_t cr, std::uint8_t cg, std::uint8_t cb, SourceColours* out)
{
    using F = GlyphFormat<T>;
    if constexpr (Style != kEdge && Style != kSmoothEdge) {
        out->packed[0] = T::FromRgb(cr, cg, cb);
        out->rgb[0][0] = cr;
        out->rgb[0][1] = cg;
        out->rgb[0][2] = cb;
        return;
    }
    // The text colour as the work surface holds it: 16-bit fields scaled
    // by x 31 / 255 (63 / 255), 8-bit channels as they are.
    const std::uint32_t tr = cr * F::kRedMax / 255;
    const std::uint32_t tg = cg * F::kGreenMax / 255;
    const std::uint32_t tb = cb * F::kBlueMax / 255;
    for (std::uint32_t nC = 0; nC <= 4; ++nC)
        for (std::uint32_t nG = 0; nC + nG <= 4; ++nG) {
            const std::uint32_t fr = (nC * tr + nG * F::kGreyRed) >> 2;
            const std::uint32_t fg = (nC * tg + nG * F::kGreyGreen) >> 2;
            const std::uint32_t fb = (nC * tb + nG * F::kGreyBlue) >> 2;
            const std::uint32_t average = F::Pack(fr, fg, fb);
            std::uint32_t r, g, b;
            F::Unpack8(average, r, g, b);
            const std::size_t i = nC * 5 + nG;
            out->packed[i] = Style == kEdge ? average : T::FromRgb(r, g, b);
            out->rgb[i][0] = static_cast<std::uint8_t>(r);
            out->rgb[i][1] = static_cast<std::uint8_t>(g);
            out->rgb[i][2] = static_cast<std::uint8_t>(b);
        }
}

template <class T, int Style, bool Clip>
void Compose(const GlyphPlan& plan, std::uint8_t* bits, int pitch, int width, int height, std::uint8_t* alpha,
             int alphaWidth, int alphaHeight, int x, int y, const SourceColours& colours)
{
    using F = GlyphFormat<T>;
    constexpr bool kBlock = Style == kEdge || Style == kSmoothEdge;
    for (const PlanPixel& p : plan.pixels) {
        const int px = x + p.c;
        const int py = y + p.r;
        if constexpr (Clip) {
            if (px < 0 || py < 0 || px >= width || py >= height)
                continue;
        }
        std::uint8_t* pixel = bits + static_cast<std::ptrdiff_t>(py) * pitch + static_cast<std::ptrdiff_t>(px) * T::kBytes;
        std::uint8_t* d = nullptr;
        if (alpha && (!Clip || (px < alphaWidth && py < alphaHeight)))
            d = alpha + static_cast<std::ptrdiff_t>(py) * alphaWidth + px;
        const std::size_t source = kBlock ? static_cast<std::size_t>(p.nC) * 5 + p.nG : 0;
        if constexpr (Style == kPlain || Style == kEdge) {
            T::Store(pixel, colours.packed[source]);
            if (d)
                *d = 255;
            continue;
        }
        // "Over": the character at coverage a above what the target holds.
        const std::uint32_t a = p.a;
        const std::uint32_t da = d ? *d : 0;
        const std::uint32_t k = (255 - a) * da / 255;
        const std::uint32_t all = a + k;
        if (k == 0) {
            T::Store(pixel, colours.packed[source]);
        } else {
            std::uint32_t vr, vg, vb;
            F::Unpack8(T::Load(pixel), vr, vg, vb);
            vr = (vr * k + colours.rgb[source][0] * a) / all;
            vg = (vg * k + colours.rgb[source][1] * a) / all;
            vb = (vb * k + colours.rgb[source][2] * a) / all;
            T::Store(pixel, T::FromRgb(vr, vg, vb));
        }
        if (d)
            *d = static_cast<std::uint8_t>(all);
    }
}

template <class T, int Style>
void ComposeStyle(const GlyphPlan& plan, std::uint8_t* bits, int pitch, int width, int height, std::uint8_t* alpha,
                  int alphaWidth, int alphaHeight, int x, int y, int cellWidth, int cellHeight, std::uint8_t cr,
                  std::uint8_t cg, std::uint8_t cb)
{
    // A character whose whole compose area lies inside needs no clipping.
    const bool inside = x >= 0 && y >= 0 && x + 2 * cellWidth <= std::min(width, alphaWidth) &&
                        y + cellHeight <= std::min(height, alphaHeight);
    SourceColours colours;
    MakeSourceColours<T, Style>(cr, cg, cb, &colours);
    if (inside)
        return Compose<T, Style, false>(plan, bits, pitch, width, height, alpha, alphaWidth, alphaHeight, x, y,
                                        colours);
    Compose<T, Style, true>(plan, bits, pitch, width, height, alpha, alphaWidth, alphaHeight, x, y, colours);
}

} // namespace detail

// Composes the plan of a cellWidth x cellHeight cell at (x, y) of a target
// of format T (pixels bits, rows pitch bytes apart, width x height) and its
// alpha plane (alpha, rows alphaWidth bytes apart, alphaHeight rows; null
// for none), clipped to both.
template <class T>
void ComposeGlyphPlan(const GlyphPlan& plan, std::uint8_t* bits, int pitch, int width, int height,
                      std::uint8_t* alpha, int alphaWidth, int alphaHeight, int x, int y, int cellWidth,
                      int cellHeight, std::uint8_t cr, std::uint8_t cg, std::uint8_t cb)
{
    switch (plan.style) {
    case kPlain:
        return detail::ComposeStyle<T, kPlain>(plan, bits, pitch, width, height, alpha, alphaWidth, alphaHeight, x, y,
                                               cellWidth, cellHeight, cr, cg, cb);
    case kEdge:
        return detail::ComposeStyle<T, kEdge>(plan, bits, pitch, width, height, alpha, alphaWidth, alphaHeight, x, y,
                                              cellWidth, cellHeight, cr, cg, cb);
    case kSmoothEdge:
        return detail::ComposeStyle<T, kSmoothEdge>(plan, bits, pitch, width, height, alpha, alphaWidth, alphaHeight,
                                                    x, y, cellWidth, cellHeight, cr, cg, cb);
    default:
        return detail::ComposeStyle<T, kSmooth>(plan, bits, pitch, width, height, alpha, alphaWidth, alphaHeight, x,
                                                y, cellWidth, cellHeight, cr, cg, cb);
    }
}

} // namespace textkernel
