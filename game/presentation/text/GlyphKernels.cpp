#include "game/presentation/text/GlyphKernels.h"

#include <algorithm>
#include <cstring>

namespace textkernel {

namespace {

// Work-surface classes of the edge styles' first pass (0 is black).
constexpr std::uint8_t kGrey = 1;
constexpr std::uint8_t kColour = 2;

// Longest row the planning works on: the widest cleared area.
constexpr int kMaxRow = 4 * 156 + 16;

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

// One row of the edge styles' first pass: the glyph in the text colour,
// the ring at distance 1 in the edge grey, the ring at distance 2 black but
// marked. Branch-free over separate rows, so it goes through the vector unit.
void EdgeRow(const std::uint8_t* __restrict up2, const std::uint8_t* __restrict up, const std::uint8_t* __restrict row,
             const std::uint8_t* __restrict down, const std::uint8_t* __restrict down2, std::uint8_t* __restrict work,
             std::uint8_t* __restrict mark, int x0, int x1)
{
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t set = row[x];
        const std::uint8_t near = row[x - 1] | row[x + 1] | up[x] | down[x];
        const std::uint8_t far = row[x - 2] | row[x + 2] | up2[x] | down2[x];
        work[x] = static_cast<std::uint8_t>(set * kColour + (near & (set ^ 1)) * kGrey);
        mark[x] = set | near | far;
    }
}

// S of the smooth-edge kernel for every pixel x0 .. x1 - 1 of a row of a
// two-level picture: the centre with one of its four lines through it, plus
// the centre and six neighbours (up-left and down-right are not summed).
void EdgeSumRow(const std::uint8_t* __restrict up, const std::uint8_t* __restrict row,
                const std::uint8_t* __restrict down, std::uint8_t* __restrict sum, int x0, int x1)
{
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t c = row[x], l = row[x - 1], r = row[x + 1], u = up[x], d = down[x];
        const std::uint8_t ul = up[x - 1], dr = down[x + 1], ur = up[x + 1], dl = down[x - 1];
        const std::uint8_t line = c & ((l & r) | (u & d) | (ul & dr) | (ur & dl));
        sum[x] = static_cast<std::uint8_t>(line + c + u + d + l + r + dl + ur);
    }
}

// S of the smooth kernel for every pixel x0 .. x1 - 1 of a row: 4 for the
// centre, 2 for each of the vertical and horizontal lines through it, 1 for
// each of the 8 neighbours.
void SmoothSumRow(const std::uint8_t* __restrict up, const std::uint8_t* __restrict row,
                  const std::uint8_t* __restrict down, std::uint8_t* __restrict sum, int x0, int x1)
{
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t c = row[x], l = row[x - 1], r = row[x + 1], u = up[x], d = down[x];
        const std::uint8_t ul = up[x - 1], dr = down[x + 1], ur = up[x + 1], dl = down[x - 1];
        sum[x] = static_cast<std::uint8_t>(4 * c + 2 * (u & c & d) + 2 * (l & c & r) + l + r + u + d + ul + dr + ur +
                                           dl);
    }
}

// How many pixels of the 2 x 2 work block at each x hold the colour and the grey.
void BlockRow(const std::uint8_t* __restrict row, const std::uint8_t* __restrict down, std::uint8_t* __restrict colour,
              std::uint8_t* __restrict grey, int x0, int x1)
{
    static_assert(kColour == 2 && kGrey == 1);
    for (int x = x0; x < x1; ++x) {
        colour[x] = static_cast<std::uint8_t>((row[x] >> 1) + (row[x + 1] >> 1) + (down[x] >> 1) + (down[x + 1] >> 1));
        grey[x] = static_cast<std::uint8_t>((row[x] & 1) + (row[x + 1] & 1) + (down[x] & 1) + (down[x + 1] & 1));
    }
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
    if (areaW > kMaxRow || areaW > buffers.width || areaH > buffers.height)
        return;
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

    // The sample rows and columns (8 + 2r, 8 + 2c) whose 3 x 3 neighbourhood
    // meets [x0, x1) x [y0, y1); the others are untouched by the style.
    struct Range {
        int r0, r1, c0, c1;
    };
    auto range = [&](int x0, int y0, int x1, int y1) {
        Range out{0, 0, 0, 0};
        while (out.r0 < h && 8 + 2 * out.r0 + 1 < y0)
            ++out.r0;
        out.r1 = out.r0;
        while (out.r1 < h && 8 + 2 * out.r1 - 1 < y1)
            ++out.r1;
        while (out.c0 < 2 * w && 8 + 2 * out.c0 + 1 < x0)
            ++out.c0;
        out.c1 = out.c0;
        while (out.c1 < 2 * w && 8 + 2 * out.c1 - 1 < x1)
            ++out.c1;
        return out;
    };
    std::uint8_t sums[kMaxRow];
    std::uint8_t colours[kMaxRow];
    std::uint8_t greys[kMaxRow];

    if (style == kSmooth || style == kSmoothDib) {
        const Range k = range(gx0, gy0, gx1, gy1);
        for (int r = k.r0; r < k.r1; ++r) {
            const int y = 8 + 2 * r;
            const int xa = 8 + 2 * k.c0, xb = 8 + 2 * k.c1;
            if (style == kSmooth)
                SmoothSumRow(&g(0, y - 1), &g(0, y), &g(0, y + 1), sums, xa, xb);
            else
                EdgeSumRow(&g(0, y - 1), &g(0, y), &g(0, y + 1), sums, xa, xb);
            const int shift = style == kSmooth ? 4 : 3;
            for (int c = k.c0; c < k.c1; ++c)
                if (const int sum = sums[8 + 2 * c])
                    add(c, r, (sum * 255) >> shift, 0, 0);
        }
        return;
    }

    // Edge styles, pass 1 (EdgeRow). Pass 2 reads the samples and their neighbours, (7 .. 4w + 8) x
    // (7 .. 2h + 8), and of those only what lies within 4 of the glyph can
    // differ from black and unmarked.
    const Bitmap m(buffers.mark, buffers.width);
    const Bitmap work(buffers.work, buffers.width);
    const int x0 = std::max(7, gx0 - 4), x1 = std::min(4 * w + 9, gx1 + 4);
    const int y0 = std::max(7, gy0 - 4), y1 = std::min(2 * h + 9, gy1 + 4);
    for (int y = y0; y < y1; ++y)
        EdgeRow(&g(0, y - 2), &g(0, y - 1), &g(0, y), &g(0, y + 1), &g(0, y + 2), &work(0, y), &m(0, y), x0, x1);
    // Pass 2 at the double-size samples.
    const Range k = range(gx0 - 2, gy0 - 2, gx1 + 2, gy1 + 2);
    for (int r = k.r0; r < k.r1; ++r) {
        const int y = 8 + 2 * r;
        const int xa = 8 + 2 * k.c0, xb = 8 + 2 * k.c1;
        const std::uint8_t* markRow = &m(0, y);
        if (style == kSmoothEdge)
            EdgeSumRow(&m(0, y - 1), markRow, &m(0, y + 1), sums, xa, xb);
        BlockRow(&work(0, y), &work(0, y + 1), colours, greys, xa, xb);
        for (int c = k.c0; c < k.c1; ++c) {
            const int x = 8 + 2 * c;
            if (style == kEdge) {
                if (markRow[x])
                    add(c, r, 255, colours[x], greys[x]);
            } else if (const int sum = sums[x]) {
                add(c, r, (sum * 255) >> 3, colours[x], greys[x]);
            }
        }
    }
}

} // namespace textkernel
