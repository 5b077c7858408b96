#include "game/presentation/text/GlyphKernels.h"

#include <algorithm>
#include <cstring>

namespace textkernel {

namespace {

// Work-surface classes of the edge styles' first pass (0 is black).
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
[[gnu::always_inline]] inline int EdgeSum(const Bitmap& m, int x, int y)
{
    const int c = m(x, y);
    const int l = m(x - 1, y), r = m(x + 1, y), u = m(x, y - 1), d = m(x, y + 1);
    const int ul = m(x - 1, y - 1), dr = m(x + 1, y + 1), ur = m(x + 1, y - 1), dl = m(x - 1, y + 1);
    const int line = c && ((l && r) || (u && d) || (ul && dr) || (ur && dl));
    return line + c + u + d + l + r + dl + ur;
}

// S of the smooth kernel around (x, y): 4 for the centre, 2 for each of the
// vertical and horizontal lines through it, 1 for each of the 8 neighbours.
[[gnu::always_inline]] inline int SmoothSum(const Bitmap& m, int x, int y)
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
    // The glyph's bounding box in the bitmap: nothing outside it (and its
    // rings) is touched, so only that part needs working.
    int gx0 = areaW, gy0 = areaH, gx1 = 0, gy1 = 0;
    const int xs = std::max(0, -(origin + mask.left));
    const int xe = std::min(mask.width, areaW - (origin + mask.left));
    for (int y = 0; y < mask.height && xs < xe; ++y) {
        const int gy = origin + mask.top + y;
        if (gy < 0 || gy >= areaH)
            continue;
        const std::uint8_t* bits = mask.bits + static_cast<std::size_t>(y) * mask.width;
        const std::uint8_t* first = std::find(bits + xs, bits + xe, 1);
        if (first == bits + xe)
            continue;
        const std::uint8_t* last = std::find(std::make_reverse_iterator(bits + xe), std::make_reverse_iterator(first), 1).base();
        std::memcpy(&g(origin + mask.left + xs, gy), bits + xs, static_cast<std::size_t>(xe - xs));
        gx0 = std::min(gx0, origin + mask.left + static_cast<int>(first - bits));
        gx1 = std::max(gx1, origin + mask.left + static_cast<int>(last - bits));
        gy0 = std::min(gy0, gy);
        gy1 = gy + 1;
    }
    if (gx0 >= gx1)
        return;
    plan->pixels.reserve(static_cast<std::size_t>(2 * w * h));

    auto add = [&](int c, int r, int a, int nC, int nG) {
        plan->pixels.push_back({static_cast<std::int16_t>(c), static_cast<std::int16_t>(r), static_cast<std::uint8_t>(a),
                                static_cast<std::uint8_t>(nC), static_cast<std::uint8_t>(nG), 0});
    };

    if (style == kPlain) {
        for (int r = std::max(0, gy0 - 4); r < h && 4 + r < gy1; ++r)
            for (int c = std::max(0, gx0 - 4); c < 2 * w && 4 + c < gx1; ++c)
                if (g(4 + c, 4 + r))
                    add(c, r, 255, 0, 0);
        return;
    }

    // Samples (8 + 2c, 8 + 2r) whose 3 x 3 neighbourhood meets [x0, x1) x [y0, y1).
    auto samples = [&](int x0, int y0, int x1, int y1, auto&& visit) {
        for (int r = 0; r < h; ++r) {
            const int y = 8 + 2 * r;
            if (y + 1 < y0 || y - 1 >= y1)
                continue;
            for (int c = 0; c < 2 * w; ++c) {
                const int x = 8 + 2 * c;
                if (x + 1 < x0 || x - 1 >= x1)
                    continue;
                visit(c, r, x, y);
            }
        }
    };

    if (style == kSmooth || style == kSmoothDib) {
        samples(gx0, gy0, gx1, gy1, [&](int c, int r, int x, int y) {
            if (style == kSmooth) {
                if (const int s = SmoothSum(g, x, y))
                    add(c, r, (s * 255) >> 4, 0, 0);
            } else if (const int s = EdgeSum(g, x, y)) {
                add(c, r, (s * 255) >> 3, 0, 0);
            }
        });
        return;
    }

    // Edge styles, pass 1: the glyph in the text colour, the ring at
    // distance 1 in the edge grey, the ring at distance 2 black but marked.
    // Pass 2 reads the samples and their neighbours, (7 .. 4w + 8) x
    // (7 .. 2h + 8), and of those only what lies within 4 of the glyph can
    // differ from black and unmarked.
    const Bitmap m(buffers.mark, buffers.width);
    const Bitmap work(buffers.work, buffers.width);
    const int x0 = std::max(7, gx0 - 4), x1 = std::min(4 * w + 9, gx1 + 4);
    const int y0 = std::max(7, gy0 - 4), y1 = std::min(2 * h + 9, gy1 + 4);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* up2 = &g(0, y - 2);
        const std::uint8_t* up = &g(0, y - 1);
        const std::uint8_t* row = &g(0, y);
        const std::uint8_t* down = &g(0, y + 1);
        const std::uint8_t* down2 = &g(0, y + 2);
        std::uint8_t* workRow = &work(0, y);
        std::uint8_t* markRow = &m(0, y);
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t set = row[x];
            const std::uint8_t near = row[x - 1] | row[x + 1] | up[x] | down[x];
            const std::uint8_t far = row[x - 2] | row[x + 2] | up2[x] | down2[x];
            // Branch-free, so the rows go through the vector unit.
            workRow[x] = static_cast<std::uint8_t>(set * kColour + (near & (set ^ 1)) * kGrey);
            markRow[x] = set | near | far;
        }
    }
    // Pass 2 at the double-size samples.
    samples(gx0 - 2, gy0 - 2, gx1 + 2, gy1 + 2, [&](int c, int r, int x, int y) {
        int a = 255;
        if (style == kEdge) {
            if (!m(x, y))
                return;
        } else {
            const int s = EdgeSum(m, x, y);
            if (s == 0)
                return;
            a = (s * 255) >> 3;
        }
        const std::uint8_t block[4] = {work(x, y), work(x + 1, y), work(x, y + 1), work(x + 1, y + 1)};
        const int nC = (block[0] == kColour) + (block[1] == kColour) + (block[2] == kColour) + (block[3] == kColour);
        const int nG = (block[0] == kGrey) + (block[1] == kGrey) + (block[2] == kGrey) + (block[3] == kGrey);
        add(c, r, a, nC, nG);
    });
}

} // namespace textkernel
