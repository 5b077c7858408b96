#include "platform/movie/Yuv420Rows.h"

#include "platform/cpu/Cpu.h"
#include "platform/display/PixelFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MORIHA2_YUV_SSE2 1
#endif

namespace platform {

namespace {

// The terms of the formula, as the 16-bit lanes compute them.
// Each a high multiplier of a term shifted up by 8 bits.
constexpr int kLuma = 19072;   // 74.5
constexpr int kRedV = 26176;   // 102.25
constexpr int kGreenU = 6419;  // 25.07
constexpr int kGreenV = 13320; // 52.03

inline int LumaTerm(int y) { return ((std::max(y - 16, 0) << 8) * kLuma) >> 16; }
inline int ChromaTerm(int c, int k) { return ((c << 8) * k) >> 16; }
inline int Channel(int sum) { return std::clamp(sum >> 6, 0, 255); }

inline void StorePixel(std::uint8_t* p, int format, int r, int g, int b)
{
    switch (format) {
    case kPixelFormat8888:
        p[0] = static_cast<std::uint8_t>(b);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(r);
        p[3] = 255;
        break;
    case kPixelFormat565: {
        const auto w = static_cast<std::uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
        std::memcpy(p, &w, 2);
        break;
    }
    default: {
        const auto w = static_cast<std::uint16_t>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
        std::memcpy(p, &w, 2);
        break;
    }
    }
}

// Pixels [x0, x1) of one row, by the formula.
void PortableRow(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* out, int format,
                 int x0, int x1)
{
    const int bpp = BytesPerPixel(format);
    for (int x = x0; x < x1; ++x) {
        const int cu = u[x / 2] - 128, cv = v[x / 2] - 128;
        const int luma = LumaTerm(y[x]);
        StorePixel(out + static_cast<std::ptrdiff_t>(x) * bpp, format, Channel(luma + ChromaTerm(cv, kRedV)),
                   Channel(luma - ChromaTerm(cu, kGreenU) - ChromaTerm(cv, kGreenV)), Channel(luma + 129 * cu));
    }
}

struct Rows {
    const Yuv420Picture& in;
    const PixelView& out;
    int width, height;
    const std::uint8_t* Y(int row) const { return in.y + static_cast<std::ptrdiff_t>(row) * in.yPitch; }
    const std::uint8_t* U(int row) const { return in.u + static_cast<std::ptrdiff_t>(row / 2) * in.uPitch; }
    const std::uint8_t* V(int row) const { return in.v + static_cast<std::ptrdiff_t>(row / 2) * in.vPitch; }
};

bool Valid(const Yuv420Picture& in, const PixelView& out)
{
    return Yuv420Writes(out.format) && in.y && in.u && in.v;
}

#ifdef MORIHA2_YUV_SSE2

// A converted picture is written once and next read by the presentation,
// not by this pass: where the rows allow it, the stores go around the
// cache, so no line is first read only to be overwritten (libswscale's
// converters do the same).
template <int Align>
inline bool Streams(std::uint8_t* const* outs)
{
    auto aligned = [](const std::uint8_t* p) { return !p || reinterpret_cast<std::uintptr_t>(p) % Align == 0; };
    return aligned(outs[0]) && aligned(outs[1]);
}

inline void Store128(std::uint8_t* p, bool stream, __m128i v)
{
    if (stream)
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Sixteen pixels of the rows that share one chroma row: Y of each row in
// ys[k], their outputs in outs[k].
template <int Format, int Count>
inline void Block16(const std::uint8_t* const* ys, const std::uint8_t* u, const std::uint8_t* v,
                    std::uint8_t* const* outs, bool stream)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i cu = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero), c128);
    const __m128i cv = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero), c128);
    // The chroma terms, one per two pixels.
    const __m128i su = _mm_slli_epi16(cu, 8), sv = _mm_slli_epi16(cv, 8);
    const __m128i rc = _mm_mulhi_epi16(sv, _mm_set1_epi16(kRedV));
    const __m128i gc = _mm_sub_epi16(_mm_setzero_si128(), _mm_add_epi16(_mm_mulhi_epi16(su, _mm_set1_epi16(kGreenU)),
                                                                         _mm_mulhi_epi16(sv, _mm_set1_epi16(kGreenV))));
    const __m128i bc = _mm_add_epi16(_mm_slli_epi16(cu, 7), cu);
    const __m128i rl = _mm_unpacklo_epi16(rc, rc), rh = _mm_unpackhi_epi16(rc, rc);
    const __m128i gl = _mm_unpacklo_epi16(gc, gc), gh = _mm_unpackhi_epi16(gc, gc);
    const __m128i bl = _mm_unpacklo_epi16(bc, bc), bh = _mm_unpackhi_epi16(bc, bc);
    const __m128i luma = _mm_set1_epi16(static_cast<short>(kLuma));
    for (int k = 0; k < Count; ++k) {
        const __m128i yv = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ys[k])), _mm_set1_epi8(16));
        const __m128i yl = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, yv), luma);
        const __m128i yh = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, yv), luma);
        const __m128i r0 = _mm_srai_epi16(_mm_adds_epi16(yl, rl), 6), r1 = _mm_srai_epi16(_mm_adds_epi16(yh, rh), 6);
        const __m128i g0 = _mm_srai_epi16(_mm_adds_epi16(yl, gl), 6), g1 = _mm_srai_epi16(_mm_adds_epi16(yh, gh), 6);
        const __m128i b0 = _mm_srai_epi16(_mm_adds_epi16(yl, bl), 6), b1 = _mm_srai_epi16(_mm_adds_epi16(yh, bh), 6);
        const __m128i r = _mm_packus_epi16(r0, r1), g = _mm_packus_epi16(g0, g1), b = _mm_packus_epi16(b0, b1);
        std::uint8_t* o = outs[k];
        if constexpr (Format == kPixelFormat565 || Format == kPixelFormat555) {
            // Back to 16-bit lanes, now clamped.
            const __m128i high = _mm_set1_epi16(static_cast<short>(0xF8)), gmask = _mm_set1_epi16(Format == kPixelFormat565 ? 0xFC : 0xF8);
            auto pack = [&](__m128i r8, __m128i g8, __m128i b8) {
                const __m128i rw = _mm_and_si128(r8, high), gw = _mm_and_si128(g8, gmask);
                const __m128i bw = _mm_srli_epi16(b8, 3);
                if constexpr (Format == kPixelFormat565)
                    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(rw, 8), _mm_slli_epi16(gw, 3)), bw);
                else
                    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(rw, 7), _mm_slli_epi16(gw, 2)), bw);
            };
            Store128(o, stream,
                             pack(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(b, zero)));
            Store128(o + 16, stream,
                             pack(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(b, zero)));
        } else {
            const __m128i a = _mm_set1_epi8(-1);
            const __m128i bg0 = _mm_unpacklo_epi8(b, g), bg1 = _mm_unpackhi_epi8(b, g);
            const __m128i ra0 = _mm_unpacklo_epi8(r, a), ra1 = _mm_unpackhi_epi8(r, a);
            const __m128i p[4] = {_mm_unpacklo_epi16(bg0, ra0), _mm_unpackhi_epi16(bg0, ra0),
                                  _mm_unpacklo_epi16(bg1, ra1), _mm_unpackhi_epi16(bg1, ra1)};
            for (int i = 0; i < 4; ++i)
                Store128(o + 16 * i, stream, p[i]);
        }
    }
}


#define MORIHA2_AVX2 __attribute__((target("avx2")))

MORIHA2_AVX2 inline void Store256(std::uint8_t* p, bool stream, __m256i v)
{
    if (stream)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Sixteen 565 or 555 words from channel lanes not yet clamped.
template <int Format>
MORIHA2_AVX2 inline __m256i Words16(__m256i r, __m256i g, __m256i b)
{
    const __m256i zero = _mm256_setzero_si256(), max = _mm256_set1_epi16(255);
    const __m256i high = _mm256_set1_epi16(0xF8);
    const __m256i gmask = _mm256_set1_epi16(Format == kPixelFormat565 ? 0xFC : 0xF8);
    const __m256i rw = _mm256_and_si256(_mm256_min_epi16(_mm256_max_epi16(r, zero), max), high);
    const __m256i gw = _mm256_and_si256(_mm256_min_epi16(_mm256_max_epi16(g, zero), max), gmask);
    const __m256i bw = _mm256_srli_epi16(_mm256_min_epi16(_mm256_max_epi16(b, zero), max), 3);
    if constexpr (Format == kPixelFormat565)
        return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(rw, 8), _mm256_slli_epi16(gw, 3)), bw);
    else
        return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(rw, 7), _mm256_slli_epi16(gw, 2)), bw);
}

// Thirty-two pixels of the rows that share one chroma row. The 256-bit
// unpacks work within 128-bit halves: a register of 16-bit lanes holds
// pixels 0-7 and 16-23 ("lo") or 8-15 and 24-31 ("hi"), which the packs put
// back in order.
template <int Format, int Count>
MORIHA2_AVX2 inline void Block32(const std::uint8_t* const* ys, const std::uint8_t* u, const std::uint8_t* v,
                                 std::uint8_t* const* outs, bool stream)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c128 = _mm256_set1_epi16(128);
    const __m256i cu = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u))), c128);
    const __m256i cv = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v))), c128);
    const __m256i su = _mm256_slli_epi16(cu, 8), sv = _mm256_slli_epi16(cv, 8);
    const __m256i rc = _mm256_mulhi_epi16(sv, _mm256_set1_epi16(kRedV));
    const __m256i gc = _mm256_sub_epi16(zero, _mm256_add_epi16(_mm256_mulhi_epi16(su, _mm256_set1_epi16(kGreenU)),
                                                                 _mm256_mulhi_epi16(sv, _mm256_set1_epi16(kGreenV))));
    const __m256i bc = _mm256_add_epi16(_mm256_slli_epi16(cu, 7), cu);
    const __m256i rl = _mm256_unpacklo_epi16(rc, rc), rh = _mm256_unpackhi_epi16(rc, rc);
    const __m256i gl = _mm256_unpacklo_epi16(gc, gc), gh = _mm256_unpackhi_epi16(gc, gc);
    const __m256i bl = _mm256_unpacklo_epi16(bc, bc), bh = _mm256_unpackhi_epi16(bc, bc);
    const __m256i luma = _mm256_set1_epi16(static_cast<short>(kLuma));
    for (int k = 0; k < Count; ++k) {
        const __m256i yv =
            _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys[k])), _mm256_set1_epi8(16));
        const __m256i yl = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, yv), luma);
        const __m256i yh = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, yv), luma);
        const __m256i r0 = _mm256_srai_epi16(_mm256_adds_epi16(yl, rl), 6);
        const __m256i r1 = _mm256_srai_epi16(_mm256_adds_epi16(yh, rh), 6);
        const __m256i g0 = _mm256_srai_epi16(_mm256_adds_epi16(yl, gl), 6);
        const __m256i g1 = _mm256_srai_epi16(_mm256_adds_epi16(yh, gh), 6);
        const __m256i b0 = _mm256_srai_epi16(_mm256_adds_epi16(yl, bl), 6);
        const __m256i b1 = _mm256_srai_epi16(_mm256_adds_epi16(yh, bh), 6);
        std::uint8_t* o = outs[k];
        if constexpr (Format == kPixelFormat565 || Format == kPixelFormat555) {
            // Words of pixels 0-7, 16-23 and of 8-15, 24-31.
            const __m256i wl = Words16<Format>(r0, g0, b0), wh = Words16<Format>(r1, g1, b1);
            Store256(o, stream, _mm256_permute2x128_si256(wl, wh, 0x20));
            Store256(o + 32, stream, _mm256_permute2x128_si256(wl, wh, 0x31));
        } else {
            const __m256i r = _mm256_packus_epi16(r0, r1), g = _mm256_packus_epi16(g0, g1);
            const __m256i b = _mm256_packus_epi16(b0, b1);
            const __m256i a = _mm256_set1_epi8(-1);
            const __m256i bg0 = _mm256_unpacklo_epi8(b, g), bg1 = _mm256_unpackhi_epi8(b, g);
            const __m256i ra0 = _mm256_unpacklo_epi8(r, a), ra1 = _mm256_unpackhi_epi8(r, a);
            // Pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
            const __m256i q0 = _mm256_unpacklo_epi16(bg0, ra0), q1 = _mm256_unpackhi_epi16(bg0, ra0);
            const __m256i q2 = _mm256_unpacklo_epi16(bg1, ra1), q3 = _mm256_unpackhi_epi16(bg1, ra1);
            const __m256i p[4] = {_mm256_permute2x128_si256(q0, q1, 0x20), _mm256_permute2x128_si256(q2, q3, 0x20),
                                  _mm256_permute2x128_si256(q0, q1, 0x31), _mm256_permute2x128_si256(q2, q3, 0x31)};
            for (int i = 0; i < 4; ++i)
                Store256(o + 32 * i, stream, p[i]);
        }
    }
}

template <int Format>
MORIHA2_AVX2 void VectorRowsAvx2(const Rows& rows)
{
    constexpr int bpp = BytesPerPixel(Format);
    const int blocks = rows.width / 32 * 32;
    for (int row = 0; row < rows.height; row += 2) {
        const bool pair = row + 1 < rows.height;
        const std::uint8_t* ys[2] = {rows.Y(row), pair ? rows.Y(row + 1) : nullptr};
        std::uint8_t* outs[2] = {rows.out.Row(row), pair ? rows.out.Row(row + 1) : nullptr};
        const std::uint8_t* u = rows.U(row);
        const std::uint8_t* v = rows.V(row);
        const bool stream = Streams<32>(outs);
        for (int x = 0; x < blocks; x += 32) {
            const std::uint8_t* yx[2] = {ys[0] + x, pair ? ys[1] + x : nullptr};
            std::uint8_t* ox[2] = {outs[0] + x * bpp, pair ? outs[1] + x * bpp : nullptr};
            if (pair)
                Block32<Format, 2>(yx, u + x / 2, v + x / 2, ox, stream);
            else
                Block32<Format, 1>(yx, u + x / 2, v + x / 2, ox, stream);
        }
        for (int k = 0; k < (pair ? 2 : 1); ++k)
            PortableRow(ys[k], u, v, outs[k], Format, blocks, rows.width);
    }
    // The streamed stores are seen before whatever follows.
    _mm_sfence();
}

template <int Format>
void VectorRows(const Rows& rows)
{
    constexpr int bpp = BytesPerPixel(Format);
    const int blocks = rows.width / 16 * 16;
    for (int row = 0; row < rows.height; row += 2) {
        // Two rows share a chroma row: its terms are computed once for both.
        const bool pair = row + 1 < rows.height;
        const std::uint8_t* ys[2] = {rows.Y(row), pair ? rows.Y(row + 1) : nullptr};
        std::uint8_t* outs[2] = {rows.out.Row(row), pair ? rows.out.Row(row + 1) : nullptr};
        const std::uint8_t* u = rows.U(row);
        const std::uint8_t* v = rows.V(row);
        const bool stream = Streams<16>(outs);
        for (int x = 0; x < blocks; x += 16) {
            const std::uint8_t* yx[2] = {ys[0] + x, pair ? ys[1] + x : nullptr};
            std::uint8_t* ox[2] = {outs[0] + x * bpp, pair ? outs[1] + x * bpp : nullptr};
            if (pair)
                Block16<Format, 2>(yx, u + x / 2, v + x / 2, ox, stream);
            else
                Block16<Format, 1>(yx, u + x / 2, v + x / 2, ox, stream);
        }
        for (int k = 0; k < (pair ? 2 : 1); ++k)
            PortableRow(ys[k], u, v, outs[k], Format, blocks, rows.width);
    }
    // The streamed stores are seen before whatever follows.
    _mm_sfence();
}

#endif

}  // namespace

bool Yuv420Writes(int format)
{
    return format == kPixelFormat8888 || format == kPixelFormat565 || format == kPixelFormat555;
}

bool Yuv420ToPixelsPortable(const Yuv420Picture& in, const PixelView& out)
{
    if (!Valid(in, out))
        return false;
    const Rows rows{in, out, std::min(in.width, out.width), std::min(in.height, out.height)};
    for (int row = 0; row < rows.height; ++row)
        PortableRow(rows.Y(row), rows.U(row), rows.V(row), out.Row(row), out.format, 0, rows.width);
    return true;
}

bool Yuv420ToPixelsSse2(const Yuv420Picture& in, const PixelView& out)
{
#ifdef MORIHA2_YUV_SSE2
    if (!Valid(in, out))
        return false;
    const Rows rows{in, out, std::min(in.width, out.width), std::min(in.height, out.height)};
    switch (out.format) {
    case kPixelFormat8888: VectorRows<kPixelFormat8888>(rows); break;
    case kPixelFormat565: VectorRows<kPixelFormat565>(rows); break;
    default: VectorRows<kPixelFormat555>(rows); break;
    }
    return true;
#else
    return Yuv420ToPixelsPortable(in, out);
#endif
}

bool Yuv420ToPixelsAvx2(const Yuv420Picture& in, const PixelView& out)
{
#ifdef MORIHA2_YUV_SSE2
    if (!CpuHasAvx2() || !Valid(in, out))
        return false;
    const Rows rows{in, out, std::min(in.width, out.width), std::min(in.height, out.height)};
    switch (out.format) {
    case kPixelFormat8888: VectorRowsAvx2<kPixelFormat8888>(rows); break;
    case kPixelFormat565: VectorRowsAvx2<kPixelFormat565>(rows); break;
    default: VectorRowsAvx2<kPixelFormat555>(rows); break;
    }
    return true;
#else
    (void)in;
    (void)out;
    return false;
#endif
}

bool Yuv420ToPixels(const Yuv420Picture& in, const PixelView& out)
{
    return CpuHasAvx2() ? Yuv420ToPixelsAvx2(in, out) : Yuv420ToPixelsSse2(in, out);
}

}  // namespace platform
