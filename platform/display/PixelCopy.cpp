#include "platform/display/PixelCopy.h"

#include "platform/display/PixelFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace platform {
namespace {

template <class S, class D>
constexpr bool kSameLayout = S::kBytes == D::kBytes && (S::kBytes != 2 || S::kCode == D::kCode);

template <class S, class D>
inline std::uint32_t Convert(std::uint32_t v) noexcept
{
    if constexpr (S::kBytes != 2 && D::kBytes != 2) {
        return v;  // Store keeps the bytes D has; a 3-byte source has no fourth byte.
    } else {
        return D::FromRgb(S::Red(v), S::Green(v), S::Blue(v));
    }
}

template <class S, class D>
void ConvertRow(std::uint8_t* d, const std::uint8_t* s, int w) noexcept
{
    for (int x = 0; x < w; ++x, d += D::kBytes, s += S::kBytes)
        D::Store(d, Convert<S, D>(S::Load(s)));
}

template <class S, class D>
void CopyRect(const PixelView& dst, int dx, int dy, int w, int h, const PixelView& src, int sx, int sy)
{
    const bool overlap = dst.bits == src.bits;
    if constexpr (kSameLayout<S, D>) {
        const std::size_t bytes = static_cast<std::size_t>(w) * D::kBytes;
        // Rows go bottom-up when the destination lies below the source in the same memory.
        if (overlap && dy > sy) {
            for (int y = h - 1; y >= 0; --y)
                std::memmove(dst.Row(dy + y) + dx * D::kBytes, src.Row(sy + y) + sx * S::kBytes, bytes);
        } else {
            for (int y = 0; y < h; ++y)
                std::memmove(dst.Row(dy + y) + dx * D::kBytes, src.Row(sy + y) + sx * S::kBytes, bytes);
        }
    } else {
        // Different layouts never share memory except through a misuse; go through a row copy anyway.
        std::vector<std::uint8_t> row;
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* s = src.Row(sy + y) + sx * S::kBytes;
            if (overlap) {
                row.assign(s, s + static_cast<std::size_t>(w) * S::kBytes);
                s = row.data();
            }
            ConvertRow<S, D>(dst.Row(dy + y) + dx * D::kBytes, s, w);
        }
    }
}

template <class F>
bool VisitPair(int dstFormat, int srcFormat, F&& f)
{
    bool known = false;
    VisitPixelFormat(dstFormat, [&](auto d) {
        known = VisitPixelFormat(srcFormat, [&](auto s) { f(s, d); });
    });
    return known;
}

// Cuts one axis of a copy to [0, limit) on both sides.
bool CutSpan(int& d, int& s, int& n, int dLimit, int sLimit) noexcept
{
    std::int64_t dd = d, ss = s, nn = n;
    if (nn <= 0)
        return false;
    const std::int64_t lead = std::max<std::int64_t>({0, -dd, -ss});
    dd += lead;
    ss += lead;
    nn -= lead;
    nn = std::min({nn, dLimit - dd, sLimit - ss});
    if (nn <= 0)
        return false;
    d = static_cast<int>(dd);
    s = static_cast<int>(ss);
    n = static_cast<int>(nn);
    return true;
}

}  // namespace

bool RectInside(const RECT& r, const PixelView& v) noexcept
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= v.width &&
           r.bottom <= v.height;
}

bool CopyPixels(const PixelView& dst, int dx, int dy, int w, int h, const PixelView& src, int sx, int sy)
{
    if (!dst || !src)
        return false;
    if (!CutSpan(dx, sx, w, dst.width, src.width) || !CutSpan(dy, sy, h, dst.height, src.height))
        return false;
    return VisitPair(dst.format, src.format,
                     [&](auto s, auto d) { CopyRect<decltype(s), decltype(d)>(dst, dx, dy, w, h, src, sx, sy); });
}

bool StretchPixels(const PixelView& dst, const RECT& dstRect, const PixelView& src, const RECT& srcRect)
{
    if (!dst || !src || !RectInside(srcRect, src) || dstRect.left >= dstRect.right || dstRect.top >= dstRect.bottom)
        return false;
    if (!IsPixelFormat(dst.format) || !IsPixelFormat(src.format))
        return false;
    const std::int64_t dw = std::int64_t{dstRect.right} - dstRect.left;
    const std::int64_t dh = std::int64_t{dstRect.bottom} - dstRect.top;
    const std::int64_t sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    // The visible part of the destination rectangle, as offsets into it.
    const std::int64_t x0 = std::max<std::int64_t>(0, -std::int64_t{dstRect.left});
    const std::int64_t y0 = std::max<std::int64_t>(0, -std::int64_t{dstRect.top});
    const std::int64_t x1 = std::min<std::int64_t>(dw, dst.width - std::int64_t{dstRect.left});
    const std::int64_t y1 = std::min<std::int64_t>(dh, dst.height - std::int64_t{dstRect.top});
    if (x0 >= x1 || y0 >= y1)
        return false;

    // A stretch within one picture reads from a copy, so no output feeds later samples.
    std::vector<std::uint8_t> copy;
    PixelView from = src;
    if (dst.bits == src.bits) {
        copy.assign(src.bits, src.bits + static_cast<std::size_t>(src.pitch) * src.height);
        from.bits = copy.data();
    }

    // Offset i of the destination samples the source pixel whose centre is
    // nearest to the centre of i mapped back: left + (2i + 1) * sw / (2 dw).
    std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
    for (std::int64_t x = x0; x < x1; ++x)
        columns[static_cast<std::size_t>(x - x0)] = srcRect.left + static_cast<int>((2 * x + 1) * sw / (2 * dw));

    VisitPair(dst.format, from.format, [&](auto s, auto d) {
        using S = decltype(s);
        using D = decltype(d);
        for (std::int64_t y = y0; y < y1; ++y) {
            const int sy = srcRect.top + static_cast<int>((2 * y + 1) * sh / (2 * dh));
            const std::uint8_t* srow = from.Row(sy);
            std::uint8_t* drow = dst.Row(static_cast<std::int32_t>(dstRect.top + y)) + (dstRect.left + x0) * D::kBytes;
            if constexpr (std::is_same_v<S, D> && S::kBytes != 2) {
                // Same format: the samples are the source's bytes as they stand.
                for (int c : columns) {
                    std::memcpy(drow, srow + c * S::kBytes, S::kBytes);
                    drow += D::kBytes;
                }
            } else {
                for (int c : columns) {
                    D::Store(drow, Convert<S, D>(S::Load(srow + c * S::kBytes)));
                    drow += D::kBytes;
                }
            }
        }
    });
    return true;
}

}  // namespace platform
