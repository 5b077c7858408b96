// The copy, colour-key and fill loops of the blits, one template per
// routine over the format traits of platform/display/PixelFormat.h.
//
// The rectangles are already clipped. Copies move whole rows; the key loop
// compares whole pixels against the format's pure green (8888 by its low
// 24 bits) and copies the others whole, with SSE2 for the 32- and 16-bit
// formats and plain loops elsewhere; every path gives the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixels {

// A clipped blit between two pictures: pixel (x, y) of each lies at
// bits + y * pitch + x * bytes per pixel.
struct BlitRect {
    std::uint8_t* dst = nullptr;
    std::ptrdiff_t dstPitch = 0;
    const std::uint8_t* src = nullptr;
    std::ptrdiff_t srcPitch = 0;
    int dx = 0, dy = 0;
    int sx = 0, sy = 0;
    int width = 0, height = 0;

    template <class T>
    std::uint8_t* DstRow(int j) const noexcept
    {
        return dst + (dy + j) * dstPitch + static_cast<std::ptrdiff_t>(dx) * T::kBytes;
    }
    template <class T>
    const std::uint8_t* SrcRow(int j) const noexcept
    {
        return src + (sy + j) * srcPitch + static_cast<std::ptrdiff_t>(sx) * T::kBytes;
    }
    // True when rows of one picture may overlap; rows then go bottom-up
    // when the destination lies lower.
    bool SamePicture() const noexcept { return dst == src; }
};

// Row j of the loop that visits rows so that overlapping rows of one
// picture are read before they are written.
inline int RowOrder(const BlitRect& r, int i) noexcept
{
    return (r.SamePicture() && r.dy > r.sy) ? r.height - 1 - i : i;
}

template <class T>
void CopyBlit(const BlitRect& r)
{
    const std::size_t bytes = static_cast<std::size_t>(r.width) * T::kBytes;
    if (r.SamePicture()) {
        for (int i = 0; i < r.height; ++i) {
            const int j = RowOrder(r, i);
            std::memmove(r.DstRow<T>(j), r.SrcRow<T>(j), bytes);
        }
        return;
    }
    for (int j = 0; j < r.height; ++j)
        std::memcpy(r.DstRow<T>(j), r.SrcRow<T>(j), bytes);
}

// One row of the key blit, plain: the reference every fast row matches.
template <class T>
inline void KeyRowPlain(std::uint8_t* d, const std::uint8_t* s, int width) noexcept
{
    for (int x = 0; x < width; ++x, d += T::kBytes, s += T::kBytes) {
        const std::uint32_t v = T::Load(s);
        if (!T::IsKey(v))
            T::Store(d, v);
    }
}

#if defined(__SSE2__)
// Four 32-bit pixels per step: key lanes keep the destination.
inline void KeyRow32(std::uint8_t* d, const std::uint8_t* s, int width) noexcept
{
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i key = _mm_set1_epi32(0x0000FF00);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x + 16));
        const __m128i k0 = _mm_cmpeq_epi32(_mm_and_si128(s0, mask), key);
        const __m128i k1 = _mm_cmpeq_epi32(_mm_and_si128(s1, mask), key);
        const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * x));
        const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * x + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x),
                         _mm_or_si128(_mm_and_si128(k0, d0), _mm_andnot_si128(k0, s0)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x + 16),
                         _mm_or_si128(_mm_and_si128(k1, d1), _mm_andnot_si128(k1, s1)));
    }
    for (; x < width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, s + 4 * x, 4);
        if ((v & 0x00FFFFFF) != 0x0000FF00)
            std::memcpy(d + 4 * x, &v, 4);
    }
}

// Eight 16-bit pixels per step against the format's key word.
inline void KeyRow16(std::uint8_t* d, const std::uint8_t* s, int width, std::uint16_t keyWord) noexcept
{
    const __m128i key = _mm_set1_epi16(static_cast<short>(keyWord));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * x));
        const __m128i k = _mm_cmpeq_epi16(sv, key);
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 2 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), _mm_or_si128(_mm_and_si128(k, dv), _mm_andnot_si128(k, sv)));
    }
    for (; x < width; ++x) {
        std::uint16_t v;
        std::memcpy(&v, s + 2 * x, 2);
        if (v != keyWord)
            std::memcpy(d + 2 * x, &v, 2);
    }
}
#endif

template <class T>
inline void KeyRow(std::uint8_t* d, const std::uint8_t* s, int width) noexcept
{
#if defined(__SSE2__)
    if constexpr (T::kBytes == 4) {
        KeyRow32(d, s, width);
        return;
    } else if constexpr (T::kBytes == 2) {
        KeyRow16(d, s, width, static_cast<std::uint16_t>(T::kKey));
        return;
    }
#endif
    KeyRowPlain<T>(d, s, width);
}

template <class T>
void KeyBlit(const BlitRect& r)
{
    if (r.SamePicture()) {
        // Within one row the source may be overwritten before it is read: go through a copy.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(r.width) * T::kBytes);
        for (int i = 0; i < r.height; ++i) {
            const int j = RowOrder(r, i);
            std::memcpy(row.data(), r.SrcRow<T>(j), row.size());
            KeyRow<T>(r.DstRow<T>(j), row.data(), r.width);
        }
        return;
    }
    for (int j = 0; j < r.height; ++j)
        KeyRow<T>(r.DstRow<T>(j), r.SrcRow<T>(j), r.width);
}

// Every pixel of the clipped rectangle becomes value. The first row is
// written pixel by pixel and then copied whole into the others, so most of
// the rectangle is written in the widest stores memcpy has.
template <class T>
void FillBlit(std::uint8_t* bits, std::ptrdiff_t pitch, int x, int y, int w, int h, std::uint32_t value)
{
    if (w <= 0 || h <= 0)
        return;
    std::uint8_t* first = bits + y * pitch + static_cast<std::ptrdiff_t>(x) * T::kBytes;
    if constexpr (T::kBytes == 4) {
        for (int i = 0; i < w; ++i)
            std::memcpy(first + 4 * i, &value, 4);
    } else {
        for (int i = 0; i < w; ++i)
            T::Store(first + i * T::kBytes, value);
    }
    const std::size_t bytes = static_cast<std::size_t>(w) * T::kBytes;
    for (int j = 1; j < h; ++j)
        std::memcpy(first + j * pitch, first, bytes);
}

}  // namespace pixels
