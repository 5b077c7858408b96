#include "game/presentation/text/GlyphKernels.h"

#include <algorithm>
#include <cstring>

namespace textkernel {

namespace {

// Work-surface classes of the edge styles' first pass.
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kGrey = 1;
constexpr std::uint8_t kColour = 2;

// The cleared area of the glyph bitmap: the cell and its margins.
int AreaWidth(int style, int w) { return IsDoubleSize(style) ? 4 * w + 16 : 2 * w + 8; }
int AreaHeight(int style, int h) { return IsDoubleSize(style) ? 2 * h + 16 : h + 8; }

class Bitmap {
public:
    Bitmap(std::uint8_t* bits, int stride) : m_bits(bits), m_stride(stride) {}
    std::uint8_t& operator()(int x, int y) const
    {
        return m_bits[static_cast<std::ptrdiff_t>(y) * m_stride + x];
    }

private:
    std::uint8_t* m_bits;
    int m_stride;
};

// S of the smooth-edge kernel over a two-level picture around (x, y):
// the centre with one of its four lines through it, plus the centre and
// six neighbours (up-left and down-right are not summed).
int EdgeSum(const Bitmap& m, int x, int y)
{
    const int c = m(x, y);
    const int l = m(x - 1, y), r = m(x + 1, y), u = m(x, y - 1), d = m(x, y + 1);
    const int ul = m(x - 1, y - 1), dr = m(x + 1, y + 1), ur = m(x + 1, y - 1), dl = m(x - 1, y + 1);
    const int line = c && ((l && r) || (u && d) || (ul && dr) || (ur && dl));
    return line + c + u + d + l + r + dl + ur;
}

// S of the smooth kernel around (x, y): 4 for the centre, 2 for each of the
// vertical and horizontal lines through it, 1 for each of the 8 neighbours.
int SmoothSum(const Bitmap& m, int x, int y)
{
    const int c = m(x, y);
    const int l = m(x - 1, y), r = m(x + 1, y), u = m(x, y - 1), d = m(x, y + 1);
    const int ul = m(x - 1, y - 1), dr = m(x + 1, y + 1), ur = m(x + 1, y - 1), dl = m(x - 1, y + 1);
    return 4 * c + 2 * (u && c && d) + 2 * (l && c && r) + l + r + u + d + ul + dr + ur + dl;
}

} // namespace

bool CellFits(int style, int width, int height, int bufferWidth, int bufferHeight)
{
    return width >= 0 && height >= 0 && width <= 4096 && height <= 4096 &&
           AreaWidth(style, width) <= bufferWidth && AreaHeight(style, height) <= bufferHeight;
}

void BuildGlyphPlan(int style, const MaskView& mask, int w, int h, const WorkBuffers& buffers, GlyphPlan* plan)
{
    plan->style = style;
    plan->pixels.clear();
    const bool twice = IsDoubleSize(style);
    const int areaW = AreaWidth(style, w);
    const int areaH = AreaHeight(style, h);
    const int origin = twice ? 8 : 4;
    const Bitmap g(buffers.glyph, buffers.width);
    for (int y = 0; y < areaH; ++y)
        std::memset(&g(0, y), 0, static_cast<std::size_t>(areaW));
    for (int y = 0; y < mask.height; ++y) {
        const int gy = origin + mask.top + y;
        if (gy < 0 || gy >= areaH)
            continue;
        for (int x = 0; x < mask.width; ++x) {
            const int gx = origin + mask.left + x;
            if (gx >= 0 && gx < areaW && mask.bits[static_cast<std::size_t>(y) * mask.width + x])
                g(gx, gy) = 1;
        }
    }

    auto add = [&](int c, int r, int a, int nC, int nG) {
        plan->pixels.push_back({static_cast<std::int16_t>(c), static_cast<std::int16_t>(r), static_cast<std::uint8_t>(a),
                                static_cast<std::uint8_t>(nC), static_cast<std::uint8_t>(nG), 0});
    };

    if (style == kPlain) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < 2 * w; ++c)
                if (g(4 + c, 4 + r))
                    add(c, r, 255, 0, 0);
        return;
    }
    if (style == kSmooth || style == kSmoothDib) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < 2 * w; ++c) {
                const int x = 8 + 2 * c, y = 8 + 2 * r;
                if (style == kSmooth) {
                    if (const int s = SmoothSum(g, x, y))
                        add(c, r, (s * 255) >> 4, 0, 0);
                } else if (const int s = EdgeSum(g, x, y)) {
                    add(c, r, (s * 255) >> 3, 0, 0);
                }
            }
        return;
    }

    // Edge styles, pass 1: the glyph in the text colour, the ring at
    // distance 1 in the edge grey, the ring at distance 2 black but marked.
    // Only the pixels that pass 2 reads are worked: the samples and their
    // neighbours, (7 .. 4w + 8) x (7 .. 2h + 8).
    const Bitmap m(buffers.mark, buffers.width);
    const Bitmap work(buffers.work, buffers.width);
    const int x0 = 7, x1 = 4 * w + 9, y0 = 7, y1 = 2 * h + 9;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (g(x, y)) {
                work(x, y) = kColour;
                m(x, y) = 1;
            } else if (g(x - 1, y) || g(x + 1, y) || g(x, y - 1) || g(x, y + 1)) {
                work(x, y) = kGrey;
                m(x, y) = 1;
            } else {
                work(x, y) = kBlack;
                m(x, y) = g(x - 2, y) || g(x + 2, y) || g(x, y - 2) || g(x, y + 2);
            }
        }
    // Pass 2 at the double-size samples.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < 2 * w; ++c) {
            const int x = 8 + 2 * c, y = 8 + 2 * r;
            int a = 255;
            if (style == kEdge) {
                if (!m(x, y))
                    continue;
            } else {
                const int s = EdgeSum(m, x, y);
                if (s == 0)
                    continue;
                a = (s * 255) >> 3;
            }
            const std::uint8_t block[4] = {work(x, y), work(x + 1, y), work(x, y + 1), work(x + 1, y + 1)};
            const int nC = static_cast<int>(std::count(block, block + 4, kColour));
            const int nG = static_cast<int>(std::count(block, block + 4, kGrey));
            add(c, r, a, nC, nG);
        }
}

} // namespace textkernel
