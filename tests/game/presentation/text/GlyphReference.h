// The glyph styles written straight from their definitions, pixel by pixel,
// with a real work surface of packed pixels in each format: the reference
// the renderer is compared against.
#pragma once

#include "tests/engine/pixels/BlitFixture.h"
#include "platform/font/GlyphSource.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace glyphref {

// Assembles the pixel from its bytes, lowest first, so the result does not depend on the host's
// byte order or on alignment.
inline std::uint32_t Load(const blittest::Pic& p, int x, int y)
{
    std::uint32_t v = 0;
    for (int k = 0; k < p.bpp; ++k)
        v |= static_cast<std::uint32_t>(p.At(x, y)[k]) << (8 * k);
    return v;
}

// The inverse of Load: bits above the pixel's own bytes are dropped.
inline void Store(blittest::Pic& p, int x, int y, std::uint32_t v)
{
    for (int k = 0; k < p.bpp; ++k)
        p.At(x, y)[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// The plain and smooth pixel of an 8-bit colour.
inline std::uint32_t Pack8(int code, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Truncates: in 555, (255, 128, 0) becomes 31, 16, 0, which packs to 0x7E00.
    if (code == 555)
        return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    if (code == 565)
        return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    return r << 16 | g << 8 | b;
}

// The low bits come back as zero and are not filled from the high ones, so white in 555 reads as
// 248, not 255. Blending results depend on this.
inline void Read8(int code, std::uint32_t p, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b)
{
    if (code == 555) {
        r = (p >> 7) & 0xF8;
        g = (p >> 2) & 0xF8;
        b = (p & 0x1F) << 3;
    } else if (code == 565) {
        r = (p >> 8) & 0xF8;
        g = (p >> 3) & 0xFC;
        b = (p & 0x1F) << 3;
    } else {
        r = (p >> 16) & 0xFF;
        g = (p >> 8) & 0xFF;
        b = p & 0xFF;
    }
}

// The text colour as the edge styles' work surface holds it.
inline std::uint32_t WorkColour(int code, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Scales instead of shifting as Pack8 does, and the two differ: 250 * 31 / 255 is 30, while
    // 250 >> 3 is 31. They cannot be swapped.
    if (code == 555)
        return (r * 31 / 255) << 10 | (g * 31 / 255) << 5 | (b * 31 / 255);
    if (code == 565)
        return (r * 31 / 255) << 11 | (g * 63 / 255) << 5 | (b * 31 / 255);
    return r << 16 | g << 8 | b;
}

inline std::uint32_t EdgeGrey(int code)
{
    // The 16-bit greys are 15, 15, 15 and 15, 31, 15 in their fields. The values for the other
    // formats are not the same grey widened, so none can be derived from another.
    switch (code) {
    case 555: return 0x3DEF;
    case 565: return 0x7BEF;
    case 8888: return 0xAAAAAA;
    default: return 0x808080;
    }
}

// Each field (or channel) of the four pixels summed and shifted right by 2.
inline std::uint32_t Average(int code, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    std::vector<std::uint32_t> masks;
    if (code == 555)
        masks = {0x7C00, 0x03E0, 0x001F};
    else if (code == 565)
        masks = {0xF800, 0x07E0, 0x001F};
    else
        masks = {0xFF0000, 0x00FF00, 0x0000FF};
    std::uint32_t out = 0;
    for (std::uint32_t m : masks) {
        int shift = 0;
        // Finds the field's lowest bit. Each mask has to be nonzero or the loop would not end.
        while (!((m >> shift) & 1))
            ++shift;
        // Fields are moved down before adding so that a carry cannot spill into the neighbour. The
        // mean rounds down: 31, 31, 31 and 0 give 93 >> 2 = 23.
        const std::uint32_t sum = ((a & m) >> shift) + ((b & m) >> shift) + ((c & m) >> shift) + ((d & m) >> shift);
        out |= ((sum >> 2) << shift) & m;
    }
    return out;
}

// The "over" rule at coverage a with the source channels (8-bit).
inline void Over(blittest::Pic& p, int x, int y, int a, std::uint32_t sr, std::uint32_t sg, std::uint32_t sb)
{
    const int d = p.A(x, y);
    // k is the weight left to the old pixel and all is the new alpha. On a transparent pixel k is
    // 0 and the source colour is kept exactly; on an opaque one with a = 127, k is 128 and all is
    // 255. Coverage must be above 0, since a = 0 over alpha 0 would divide by zero; callers skip
    // empty sums, so the least they pass is 15.
    const int k = (255 - a) * d / 255;
    const int all = a + k;
    std::uint32_t r, g, b;
    Read8(p.code, Load(p, x, y), r, g, b);
    r = (r * k + sr * a) / all;
    g = (g * k + sg * a) / all;
    b = (b * k + sb * a) / all;
    Store(p, x, y, Pack8(p.code, r, g, b));
    p.A(x, y) = static_cast<std::uint8_t>(all);
}

struct Grid {
    int w, h;
    std::vector<std::uint32_t> v;
    Grid(int width, int height) : w(width), h(height), v(static_cast<std::size_t>(width) * height, 0) {}
    std::uint32_t operator()(int x, int y) const
    {
        // Reads outside the grid count as empty, so the neighbour tests below need no bounds
        // checks. At has none, and its callers must stay inside.
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : v[static_cast<std::size_t>(y) * w + x];
    }
    std::uint32_t& At(int x, int y) { return v[static_cast<std::size_t>(y) * w + x]; }
};

// One character of a style (0 plain, 2 smooth, 3 edge, 4 smooth edge) at
// (x, y) in a w x h cell; the mask is placed as the font engine would draw
// it at (4, 4) or, at double size, (8, 8) of a 640 x 480 bitmap.
inline void DrawChar(blittest::Pic& p, int style, const platform::GlyphMask* mask, int w, int h, int x, int y,
                     std::uint32_t cr, std::uint32_t cg, std::uint32_t cb)
{
    const bool twice = style != 0;
    const int origin = twice ? 8 : 4;
    // The part of the 640 x 480 bitmaps that the styles read, and a margin.
    const int gw = 4 * w + 24, gh = 2 * h + 24;
    // At double size, 2 * w output columns read two pixels each from 8 on, so the furthest read
    // with a neighbour is 4 * w + 8, inside the margin.
    Grid g(gw, gh);
    // Without a mask the grid stays empty, and then no style changes a pixel.
    if (mask)
        for (int j = 0; j < mask->height; ++j)
            for (int i = 0; i < mask->width; ++i) {
                const int gx = origin + mask->left + i, gy = origin + mask->top + j;
                if (mask->At(i, j) && gx >= 0 && gy >= 0 && gx < gw && gy < gh)
                    g.At(gx, gy) = 1;
            }
    auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < p.w && py < p.h; };
    // Gives 0 to 8: one for the pixel, one for each of four direct neighbours and two of the
    // diagonals, and one more when the pixel lies between two set opposites.
    auto edgeSum = [](const Grid& m, int sx, int sy) {
        auto s = [&](int dx, int dy) { return static_cast<int>(m(sx + dx, sy + dy) != 0); };
        const int centre = s(0, 0) && ((s(-1, 0) && s(1, 0)) || (s(0, -1) && s(0, 1)) || (s(-1, -1) && s(1, 1)) ||
                                       (s(1, -1) && s(-1, 1)));
        return centre + s(0, 0) + s(0, -1) + s(0, 1) + s(-1, 0) + s(1, 0) + s(-1, 1) + s(1, -1);
    };

    Grid work(gw, gh), mark(gw, gh);
    if (style == 3 || style == 4) {
        for (int py = 0; py < 2 * h + 16; ++py)
            for (int px = 0; px < 4 * w + 16; ++px) {
                // Order matters: ink wins over grey, and grey over the outer ring. For a lone dot
                // at (10, 10), (11, 10) is grey, (12, 10) is black but marked, and (13, 10) is
                // unmarked.
                if (g(px, py)) {
                    work.At(px, py) = WorkColour(p.code, cr, cg, cb);
                    mark.At(px, py) = 1;
                } else if (g(px - 1, py) || g(px + 1, py) || g(px, py - 1) || g(px, py + 1)) {
                    work.At(px, py) = EdgeGrey(p.code);
                    mark.At(px, py) = 1;
                } else {
                    work.At(px, py) = 0;
                    mark.At(px, py) = g(px - 2, py) || g(px + 2, py) || g(px, py - 2) || g(px, py + 2);
                }
            }
    }
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < 2 * w; ++c) {
            const int px = x + c, py = y + r;
            if (!inside(px, py))
                continue;
            // Each output pixel stands for a 2 x 2 block: column 3 reads 14 and 15.
            const int sx = 8 + 2 * c, sy = 8 + 2 * r;
            if (style == 0) {
                if (g(4 + c, 4 + r)) {
                    Store(p, px, py, Pack8(p.code, cr, cg, cb));
                    p.A(px, py) = 255;
                }
            } else if (style == 2 && p.code != 0) {
                auto s = [&](int dx, int dy) { return static_cast<int>(g(sx + dx, sy + dy) != 0); };
                // The weights add up to 16, so full ink gives 255. A lone centre pixel scores 4,
                // and (4 * 255) >> 4 is 63.
                const int sum = 4 * s(0, 0) + 2 * (s(0, -1) && s(0, 0) && s(0, 1)) +
                                2 * (s(-1, 0) && s(0, 0) && s(1, 0)) + s(-1, -1) + s(0, -1) + s(1, -1) + s(-1, 0) +
                                s(1, 0) + s(-1, 1) + s(0, 1) + s(1, 1);
                if (sum)
                    Over(p, px, py, (sum * 255) >> 4, cr, cg, cb);
            } else if (style == 2) {
                // Format code 0 uses the eight-step sum instead, hence the shift by 3.
                if (const int sum = edgeSum(g, sx, sy))
                    Over(p, px, py, (sum * 255) >> 3, cr, cg, cb);
            } else {
                // Unmarked pixels in the block count as black and darken the outline.
                const std::uint32_t avg = Average(p.code, work(sx, sy), work(sx + 1, sy), work(sx, sy + 1),
                                                  work(sx + 1, sy + 1));
                if (style == 3) {
                    // Only the block's top left pixel decides whether it is drawn; the other three
                    // affect just the colour.
                    if (mark(sx, sy)) {
                        Store(p, px, py, avg);
                        p.A(px, py) = 255;
                    }
                } else if (const int sum = edgeSum(mark, sx, sy)) {
                    std::uint32_t r8, g8, b8;
                    // Coverage comes from the marks and colour from the average, so the outline
                    // blends along with the ink.
                    Read8(p.code, avg, r8, g8, b8);
                    Over(p, px, py, (sum * 255) >> 3, r8, g8, b8);
                }
            }
        }
}

// A whole string as the renderer's contract has it; false when refused.
struct State {
    int w = 20, h = 20, mode = 0, weight = 400;
    bool vertical = false;
    int x = 0, y = 0;
    std::uint32_t r = 255, g = 255, b = 255;
    std::string face;
};

inline bool DrawString(blittest::Pic& p, const State& s, platform::GlyphSource& source, std::string_view text)
{
    // Only the first cell is tested, and touching the far edge is refused: with w = 20 on a
    // surface 100 wide, x = 79 passes and 80 fails. Later characters are clipped pixel by pixel in
    // DrawChar.
    if (s.x < 0 || s.y < 0 || s.x >= p.w || s.y >= p.h || s.x + s.w >= p.w || s.y + s.h >= p.h)
        return false;
    // Cells under 13 high are drawn plain whatever the mode. This comes before the next test, so
    // modes 1 and 5 do draw at small sizes, but otherwise succeed without drawing.
    const int style = s.h < 13 ? 0 : s.mode;
    if (style == 1 || style == 5)
        return true;
    int x = s.x;
    for (std::size_t i = 0; i < text.size() && text[i] != 0;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // CP932 lead byte ranges. A lead byte that ends the text has no partner and is taken as a
        // single-byte character.
        const bool full = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < text.size();
        const std::uint16_t code = full ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(text[i + 1]))
                                        : lead;
        platform::GlyphRequest request;
        request.face = s.face;
        request.code = code;
        request.height = style == 0 ? s.h : 2 * s.h;
        request.weight = s.weight;
        request.vertical = s.vertical;
        DrawChar(p, style, source.Render(request), s.w, s.h, x, s.y, s.r, s.g, s.b);
        // Single-byte characters advance half a cell, rounded down: 10 for w = 21.
        x += full ? s.w : s.w / 2;
        i += full ? 2 : 1;
    }
    return true;
}

} // namespace glyphref
