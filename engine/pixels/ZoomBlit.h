// The pixel work of the zoom blits: a source picture with its alpha plane,
// scaled and sampled bilinearly, blended over a clipped destination
// rectangle. Columns walk a 16.16 position u by xstep, rows v by ystep; the
// samples of a pixel are columns c, c + 1 of rows r, r + 1, where c + 1 and
// r + 1 repeat the last column and row of the sampled rectangle once the
// footprint leaves it.
//
//   888, 8888, DIB  skipped when the top-left alpha is 0; alpha and colour by
//                   Bilinear; table blend; the fourth byte of 8888 stays.
//   565             skipped when all four alphas are 0; alpha and colour by
//                   the lerp, the fields left in place.
//   555             skipped when the top-left alpha is 0; Bilinear alpha, the
//                   fields interpolated in place by (x * (255 - f) + y * f) >> 8.
//
// The byte formats run as two passes through the row kernels (one
// horizontal pass per source row, shared by the destination rows that
// sample it), which give Bilinear's bytes exactly; a row whose fractions
// are all 0 samples only top-left pixels and goes in one pass. Columns
// whose top-left alpha is 0 on a row's transparent sides are not sampled.
#pragma once

#include "engine/graphics/CAlphaPlane.h"
#include "engine/pixels/BlendRows.h"
#include "engine/pixels/BlendTables.h"
#include "platform/display/PixelFormat.h"

#include <algorithm>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pixels {

struct ZoomSource {
    const std::uint8_t* bits = nullptr;
    std::ptrdiff_t pitch = 0;
    const CAlphaPlane* plane = nullptr;  // null or too small: drawn as opaque
    int lastColumn = 0;                  // last column and row the samples may use
    int lastRow = 0;
};

struct ZoomTarget {
    std::uint8_t* bits = nullptr;
    std::ptrdiff_t pitch = 0;
    CAlphaPlane* plane = nullptr;  // receives the drawn alpha; null: none
    int dx = 0, dy = 0, width = 0, height = 0;
};

struct ZoomWalk {
    std::uint32_t u0 = 0, xstep = 0;
    std::uint32_t v0 = 0, ystep = 0;
};

// How the sampled pixel meets the destination.
struct ZoomMode {
    int constAlpha = 0;    // 0: by the sampled alpha; 1..255: by its alpha product with this
    bool lighten = false;  // the lighten mode (needs constAlpha)
};

namespace zoom_detail {

struct Columns {
    std::vector<std::int32_t> left, right;
    std::vector<std::uint8_t> fx;
    std::vector<std::uint16_t> wl, wr, ml, mr;
    std::vector<std::int32_t> edges;
    std::vector<std::uint32_t> scratch;
    int lastColumn;
    bool allLeft = true;
    bool ordered = true;  // left never falls back (the 16.16 walk did not wrap)

    Columns(const ZoomWalk& walk, int width, int last)
        : left(static_cast<std::size_t>(width)), right(left.size()), fx(left.size()), wl(4 * left.size()),
          wr(4 * left.size()), ml(4 * left.size()), mr(4 * left.size()), edges(left.size() + 1), lastColumn(last)
    {
        std::uint32_t u = walk.u0;
        for (int i = 0; i < width; ++i, u += walk.xstep) {
            const int c = std::min(static_cast<int>(u >> 16), last);
            left[i] = c;
            right[i] = std::min(c + 1, last);
            fx[i] = static_cast<std::uint8_t>((u >> 8) & 255);
            allLeft = allLeft && fx[i] == 0;
            ordered = ordered && (i == 0 || c >= left[i - 1]);
            std::fill_n(&wl[4 * i], 4, static_cast<std::uint16_t>(255 - fx[i]));
            std::fill_n(&wr[4 * i], 4, static_cast<std::uint16_t>(fx[i]));
            std::fill_n(&ml[4 * i], 4, static_cast<std::uint16_t>(pixelrows::ByteScale(255 - fx[i])));
            std::fill_n(&mr[4 * i], 4, static_cast<std::uint16_t>(pixelrows::ByteScale(fx[i])));
            edges[i + 1] = edges[i] + (fx[i] == 0 || fx[i] == 255);
        }
        const int first = width ? *std::min_element(left.begin(), left.end()) : 0;
        scratch.resize(static_cast<std::size_t>(last - first) + 2);
    }
    pixelrows::ZoomColumns View()
    {
        return {left.data(), right.data(), fx.data(), wl.data(),   wr.data(),     ml.data(),
                mr.data(),   edges.data(), lastColumn, allLeft,   scratch.data()};
    }
};

// The source's alpha rows, or one opaque row when it has no plane that covers it.
class AlphaRows {
public:
    explicit AlphaRows(const ZoomSource& s)
    {
        if (!s.plane || s.plane->IsEmpty() || s.plane->GetWidth() <= s.lastColumn ||
            s.plane->GetHeight() <= s.lastRow) {
            m_opaque.assign(static_cast<std::size_t>(s.lastColumn) + 1, 255);
        } else {
            m_plane = s.plane;
        }
    }
    const std::uint8_t* Row(int r) const { return m_plane ? m_plane->GetLine(r) : m_opaque.data(); }
    bool Opaque() const { return !m_plane; }

private:
    const CAlphaPlane* m_plane = nullptr;
    std::vector<std::uint8_t> m_opaque;
};

// Per source row, the destination columns whose top-left sample may have a
// non-zero alpha: only those can be drawn, so the passes skip the rest (the
// transparent sides of a character picture). Found once per row.
class DrawnSpans {
public:
    DrawnSpans(const AlphaRows& alpha, const Columns& cols, int rows)
        : m_alpha(alpha), m_cols(cols), m_width(static_cast<int>(cols.left.size()))
    {
        if (!alpha.Opaque() && cols.ordered && m_width > 0)
            m_spans.assign(static_cast<std::size_t>(rows), {-1, -1});
    }
    // [begin, end) of the destination columns that sample row r.
    std::pair<int, int> Of(int r)
    {
        if (m_spans.empty())
            return {0, m_width};
        auto& span = m_spans[static_cast<std::size_t>(r)];
        if (span.first < 0) {
            const std::uint8_t* a = m_alpha.Row(r);
            int lo = m_cols.left.front(), hi = m_cols.left.back();
            while (lo + 32 <= hi + 1 && Zero32(a + lo))
                lo += 32;
            while (lo + 8 <= hi + 1 && Zero8(a + lo))
                lo += 8;
            while (lo <= hi && a[lo] == 0)
                ++lo;
            while (hi - 32 >= lo && Zero32(a + hi - 31))
                hi -= 32;
            while (hi - 8 >= lo && Zero8(a + hi - 7))
                hi -= 8;
            while (hi >= lo && a[hi] == 0)
                --hi;
            if (lo > hi) {
                span = {0, 0};
            } else {
                const auto& left = m_cols.left;
                span.first = static_cast<int>(std::lower_bound(left.begin(), left.end(), lo) - left.begin());
                span.second = static_cast<int>(std::upper_bound(left.begin(), left.end(), hi) - left.begin());
            }
        }
        return span;
    }

private:
    static bool Zero8(const std::uint8_t* p)
    {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v == 0;
    }
    // Wide transparent sides are passed over a cache line's half at a time
    // (in registers: an array here would go through the stack).
    static bool Zero32(const std::uint8_t* p)
    {
        std::uint64_t a, b, c, d;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        std::memcpy(&c, p + 16, 8);
        std::memcpy(&d, p + 24, 8);
        return (a | b | c | d) == 0;
    }

    const AlphaRows& m_alpha;
    const Columns& m_cols;
    int m_width;
    std::vector<std::pair<int, int>> m_spans;
};

inline std::uint8_t* PlaneRow(const ZoomTarget& t, int y)
{
    return t.plane ? t.plane->GetLine(y) + t.dx : nullptr;
}

// The horizontal passes of two source rows, each over the span of
// destination columns computed so far.
class HorizontalRows {
public:
    HorizontalRows(std::size_t width) : m_slots{Slot(width), Slot(width)} {}

    // The slot holding source row r's pass over at least [b, e), computing
    // what is missing; a new row goes into a slot other than keep.
    template <class Pass>
    int Ensure(int r, int b, int e, int keep, Pass&& pass)
    {
        int i = m_slots[0].row == r ? 0 : m_slots[1].row == r ? 1 : -1;
        if (i < 0) {
            i = keep == 0 ? 1 : keep == 1 ? 0 : (m_slots[0].row == r + 1 ? 1 : 0);
            m_slots[i].row = r;
            m_slots[i].lo = m_slots[i].hi = b;
        }
        Slot& s = m_slots[i];
        if (b < s.lo) {
            pass(s.h.data(), s.top.data(), r, b, s.lo);
            s.lo = b;
        }
        if (e > s.hi) {
            pass(s.h.data(), s.top.data(), r, s.hi, e);
            s.hi = e;
        }
        return i;
    }
    const std::uint8_t* H(int slot) const { return m_slots[slot].h.data(); }
    const std::uint8_t* Top(int slot) const { return m_slots[slot].top.data(); }

private:
    struct Slot {
        explicit Slot(std::size_t width) : h(4 * width), top(width) {}
        std::vector<std::uint8_t> h, top;
        int row = -1, lo = 0, hi = 0;
    };
    Slot m_slots[2];
};

template <class T>
void ZoomBytes(const ZoomTarget& t, const ZoomSource& s, const ZoomWalk& walk, const ZoomMode& mode)
{
    constexpr int bpp = T::kBytes;
    Columns cols(walk, t.width, s.lastColumn);
    const AlphaRows alpha(s);
    DrawnSpans spans(alpha, cols, s.lastRow + 1);
    const pixelrows::ZoomColumns view = cols.View();
    const pixelrows::Kernels& k = pixelrows::ActiveKernels();
    HorizontalRows rows(static_cast<std::size_t>(t.width));
    auto pass = [&](std::uint8_t* h, std::uint8_t* top, int r, int b, int e) {
        k.zoomH(h, top, s.bits + static_cast<std::ptrdiff_t>(r) * s.pitch, alpha.Row(r), view, b, e, bpp);
    };
    std::uint32_t v = walk.v0;
    for (int j = 0; j < t.height; ++j, v += walk.ystep) {
        const int r = std::min(static_cast<int>(v >> 16), s.lastRow);
        const int r1 = std::min(r + 1, s.lastRow);
        const int fy = (v >> 8) & 255;
        const auto [b, e] = spans.Of(r);
        if (b >= e)
            continue;
        std::uint8_t* d = t.bits + static_cast<std::ptrdiff_t>(t.dy + j) * t.pitch +
                          static_cast<std::ptrdiff_t>(t.dx + b) * bpp;
        std::uint8_t* plane = t.plane ? PlaneRow(t, t.dy + j) + b : nullptr;
        if (fy == 0 && cols.allLeft && !mode.lighten) {
            k.zoomPoint(d, plane, s.bits + static_cast<std::ptrdiff_t>(r) * s.pitch, alpha.Row(r),
                        view.left + b, mode.constAlpha, e - b, bpp);
            continue;
        }
        // At fy = 0 the lower row weighs nothing: its pass is not needed.
        const int s0 = rows.Ensure(r, b, e, -1, pass);
        const int s1 = fy == 0 ? s0 : rows.Ensure(r1, b, e, s0, pass);
        k.zoomV(d, plane, rows.H(s0) + 4 * b, rows.H(s1) + 4 * b, rows.Top(s0) + b, fy, mode.constAlpha,
                mode.lighten, e - b, bpp);
    }
}

// One field of a 16-bit pixel lightened: the field taken down to bit 0.
inline std::uint32_t LightenField(std::uint32_t d, std::uint32_t s, int shift, std::uint32_t max, int p)
{
    const std::uint32_t df = d >> shift;
    const std::uint32_t sp = std::min<std::uint32_t>(255, ((s >> shift) * static_cast<std::uint32_t>(p)) >> 8);
    return (df + (max - df) * sp / (max + 1)) << shift;
}

template <class T>
void ZoomWords(const ZoomTarget& t, const ZoomSource& s, const ZoomWalk& walk, const ZoomMode& mode)
{
    constexpr bool is565 = T::kCode == platform::kPixelFormat565;
    constexpr std::uint32_t masks[3] = {T::kRedMask, T::kGreenMask, T::kBlueMask};
    constexpr int shifts[3] = {5 + T::kGreenBits, 5, 0};
    constexpr std::uint32_t maxima[3] = {31, (1u << T::kGreenBits) - 1, 31};
    const Columns cols(walk, t.width, s.lastColumn);
    const AlphaRows alpha(s);
    std::uint32_t v = walk.v0;
    for (int j = 0; j < t.height; ++j, v += walk.ystep) {
        const int r = std::min(static_cast<int>(v >> 16), s.lastRow);
        const int r1 = std::min(r + 1, s.lastRow);
        const int fy = (v >> 8) & 255;
        const std::uint8_t* row0 = s.bits + static_cast<std::ptrdiff_t>(r) * s.pitch;
        const std::uint8_t* row1 = s.bits + static_cast<std::ptrdiff_t>(r1) * s.pitch;
        const std::uint8_t* al0 = alpha.Row(r);
        const std::uint8_t* al1 = alpha.Row(r1);
        std::uint8_t* d = t.bits + static_cast<std::ptrdiff_t>(t.dy + j) * t.pitch + static_cast<std::ptrdiff_t>(t.dx) * 2;
        std::uint8_t* plane = PlaneRow(t, t.dy + j);
        for (int i = 0; i < t.width; ++i, d += 2) {
            const int c = cols.left[i], c1 = cols.right[i], fx = cols.fx[i];
            const int a00 = al0[c], a10 = al0[c1], a01 = al1[c], a11 = al1[c1];
            int a;
            if constexpr (is565) {
                if (a00 + a10 + a01 + a11 == 0)
                    continue;
                a = blend::Lerp(blend::Lerp(a00, a10, fx), blend::Lerp(a01, a11, fx), fy);
            } else {
                if (a00 == 0)
                    continue;
                a = pixelrows::Bilinear(fx, fy, a00, a10, a01, a11);
            }
            const std::uint32_t ul = T::Load(row0 + 2 * c), ur = T::Load(row0 + 2 * c1);
            const std::uint32_t ll = T::Load(row1 + 2 * c), lr = T::Load(row1 + 2 * c1);
            const std::uint32_t dv = T::Load(d);
            const int p = mode.constAlpha ? static_cast<int>(blend::AlphaProduct(a, mode.constAlpha)) : a;
            const int w = std::min(p, 255);
            std::uint32_t out = 0;
            for (int f = 0; f < 3; ++f) {
                const std::uint32_t m = masks[f];
                std::int32_t colour;
                if constexpr (is565) {
                    colour = blend::Lerp(blend::Lerp(ul & m, ur & m, fx), blend::Lerp(ll & m, lr & m, fx), fy);
                } else {
                    const std::uint32_t top0 = ((ul & m) * (255 - fx) + (ur & m) * fx) >> 8;
                    const std::uint32_t top1 = ((ll & m) * (255 - fx) + (lr & m) * fx) >> 8;
                    colour = static_cast<std::int32_t>((top0 * (255 - fy) + top1 * fy) >> 8);
                }
                const std::uint32_t dm = dv & m;
                if (mode.lighten) {
                    out |= LightenField(dm, static_cast<std::uint32_t>(colour), shifts[f], maxima[f], p) & m;
                } else if constexpr (is565) {
                    out |= static_cast<std::uint32_t>(blend::Lerp(static_cast<std::int32_t>(dm), colour, w)) & m;
                } else {
                    out |= ((static_cast<std::uint32_t>(colour) * w + dm * (255 - w)) >> 8) & m;
                }
            }
            T::Store(d, out);
            if (plane && !mode.constAlpha)
                plane[i] = static_cast<std::uint8_t>(std::min(plane[i] + a, 255));
        }
    }
}

}  // namespace zoom_detail

template <class T>
void ZoomBlit(const ZoomTarget& target, const ZoomSource& source, const ZoomWalk& walk, const ZoomMode& mode)
{
    if (target.width <= 0 || target.height <= 0)
        return;
    if constexpr (T::kBytes == 2)
        zoom_detail::ZoomWords<T>(target, source, walk, mode);
    else
        zoom_detail::ZoomBytes<T>(target, source, walk, mode);
}

}  // namespace pixels
