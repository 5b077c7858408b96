#include "platform/movie/Yuv420Rows.h"

#include "platform/cpu/Cpu.h"
#include "platform/display/PixelFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MORIHA2_YUV_SSE2 1
#endif

namespace platform {

bool Yuv420Reference(int format)
{
    return format == kPixelFormat8888 || format == kPixelFormat888 || format == kPixelFormatDib ||
           format == kPixelFormat565 || format == kPixelFormat555;
}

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
    case kPixelFormat888:
    case kPixelFormatDib:
        p[0] = static_cast<std::uint8_t>(b);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(r);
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

// The picture's part that fits into the view, row by row.
struct Rows {
    Rows(const Yuv420Picture& picture, const PixelView& view)
        : in(picture), out(view), width(std::min(in.width, out.width)), height(std::min(in.height, out.height))
    {
    }
    const Yuv420Picture& in;
    const PixelView& out;
    int width, height;
    const std::uint8_t* Y(int row) const { return in.y + static_cast<std::ptrdiff_t>(row) * in.yPitch; }
    const std::uint8_t* U(int row) const { return in.u + static_cast<std::ptrdiff_t>(row / 2) * in.uPitch; }
    const std::uint8_t* V(int row) const { return in.v + static_cast<std::ptrdiff_t>(row / 2) * in.vPitch; }
};

bool ByteFormat(int format) { return format == kPixelFormat888 || format == kPixelFormatDib; }

// Which forms write a format: every one of them 8888, 565 and 555; the
// three-byte formats the formula and the 512-bit rows only.
bool Valid(const Yuv420Picture& in, const PixelView& out, bool threeBytes)
{
    return Yuv420Reference(out.format) && (threeBytes || !ByteFormat(out.format)) && in.y && in.u && in.v;
}

template <int Format>
using FormatCode = std::integral_constant<int, Format>;

// convert(FormatCode<format>{}) for a format Valid let through: the rows
// are templates over the format, so that each one's stores are its own.
template <bool ThreeBytes, typename Convert>
void ForFormat(int format, Convert convert)
{
    switch (format) {
    case kPixelFormat8888: convert(FormatCode<kPixelFormat8888>{}); return;
    case kPixelFormat565: convert(FormatCode<kPixelFormat565>{}); return;
    case kPixelFormat555: convert(FormatCode<kPixelFormat555>{}); return;
    default: break;
    }
    if constexpr (ThreeBytes)
        convert(FormatCode<kPixelFormat888>{});  // and the plain DIB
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

#define MORIHA2_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

// The 512-bit rows keep the 16-bit lanes of the even and the odd pixels
// apart (a mask and a shift split them, no shuffle): each chroma lane then
// serves its two pixels as it stands. The channel bytes come out of the
// packs in the order
//
//   Pos(p) = 16 (p / 16) + 8 (p % 2) + (p % 16) / 2
//
// which the byte permutes that build the pixels undo at no extra cost.
constexpr int Pos(int p) { return 16 * (p / 16) + 8 * (p % 2) + (p % 16) / 2; }

struct ByteTable {
    alignas(64) std::uint8_t bytes[64];
};

// 8888, register k of four (pixels 16k..16k+15), from the bytes of the
// even pixels' blue and green, the odd pixels' blue and green (the 128-bit
// lanes of the pixels' halves, see Block64) and the red bytes in Pos
// order; 255 kept from the table itself.
constexpr ByteTable Table8888(int k)
{
    ByteTable t{};
    for (int j = 0; j < 64; ++j) {
        const int p = 16 * k + j / 4;
        const int c = j % 4;
        const int q = p % 16;
        const int lane = 16 * ((k % 2) + 2 * (q % 2)) + q / 2;
        t.bytes[j] = static_cast<std::uint8_t>(c == 3 ? 0xFF : c == 2 ? 64 + Pos(p) : c == 1 ? lane + 8 : lane);
    }
    return t;
}

// 888, register k of three (bytes 64k..64k+63 of 64 pixels): B from the
// first table, G from the second, R by a second permute.
constexpr ByteTable Table888(int k)
{
    ByteTable t{};
    for (int j = 0; j < 64; ++j) {
        const int g = 64 * k + j;
        const int at = Pos(g / 3);
        t.bytes[j] = static_cast<std::uint8_t>(g % 3 == 1 ? at + 64 : at);
    }
    return t;
}

constexpr std::uint64_t RedMask888(int k)
{
    std::uint64_t m = 0;
    for (int j = 0; j < 64; ++j)
        if ((64 * k + j) % 3 == 2)
            m |= std::uint64_t(1) << j;
    return m;
}

// 565 and 555, register k of two (pixels 32k..32k+31): the low byte of
// each word from the first table, the high byte from the second.
constexpr ByteTable TableWords(int k)
{
    ByteTable t{};
    for (int j = 0; j < 64; ++j)
        t.bytes[j] = static_cast<std::uint8_t>(Pos(32 * k + j / 2) + (j % 2 ? 64 : 0));
    return t;
}

constexpr ByteTable kTables8888[4] = {Table8888(0), Table8888(1), Table8888(2), Table8888(3)};
constexpr ByteTable kTables888[3] = {Table888(0), Table888(1), Table888(2)};
constexpr std::uint64_t kRedMasks888[3] = {RedMask888(0), RedMask888(1), RedMask888(2)};
constexpr ByteTable kTablesWords[2] = {TableWords(0), TableWords(1)};

MORIHA2_AVX512 inline __m512i Table(const ByteTable& t) { return _mm512_load_si512(t.bytes); }

// The first n bits.
inline std::uint64_t FirstBits(int n) { return n >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1; }

// How a row's whole 64-byte registers are stored: around the cache, each
// store filling one cache line, where the row starts on a line or half-way
// into one (the odd rows of 888: each line then takes the halves of two
// registers); plainly elsewhere.
constexpr int kPlainStores = 0;
constexpr int kStreamed = 1;
constexpr int kStreamedHalfWay = 2;

// One row's store mode and, for a half-way row, its last whole register.
struct RowWriter {
    std::uint8_t* row = nullptr;
    int mode = kPlainStores;
    __m512i last;  // set by the rows before use

    explicit RowWriter(std::uint8_t* r) : row(r)
    {
        if (r) {
            const auto at = reinterpret_cast<std::uintptr_t>(r) % 64;
            mode = at == 0 ? kStreamed : at == 32 ? kStreamedHalfWay : kPlainStores;
        }
    }
};

// A whole register at p of the row, in the row's mode.
MORIHA2_AVX512 inline void Put(std::uint8_t* p, int mode, RowWriter& w, __m512i v)
{
    if (mode == kStreamed) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v);
    } else if (mode == kStreamedHalfWay) {
        // The first half line plainly, then each line from the last
        // register's high half and this one's low half. The plain halves
        // go as 32-byte stores: a wider masked store would still touch the
        // streamed line beside them, which then costs a trip to memory.
        // (Zero-masked extracts: GCC 12 warns on the plain ones.)
        if (p == w.row)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_maskz_extracti64x4_epi64(0xFF, v, 0));
        else
            _mm512_stream_si512(reinterpret_cast<__m512i*>(p - 32), _mm512_maskz_alignr_epi64(0xFF, v, w.last, 4));
        w.last = v;
    } else {
        _mm512_storeu_si512(p, v);
    }
}

// The high half of a half-way row's last whole register (the one before
// end), which no line took yet.
MORIHA2_AVX512 inline void Finish(RowWriter& w, std::uint8_t* end)
{
    if (w.mode == kStreamedHalfWay && end > w.row)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), _mm512_maskz_extracti64x4_epi64(0xFF, w.last, 1));
}

// Register i of a block's output at o: whole, in the row's mode, or in a
// row's last block only its first of the row's bytes, plainly.
template <bool Whole>
MORIHA2_AVX512 inline void Store512(std::uint8_t* o, int i, int bytes, int mode, RowWriter& w, __m512i v)
{
    if constexpr (Whole) {
        Put(o + 64 * i, mode, w, v);
    } else {
        const int left = bytes - 64 * i;
        if (left > 0)
            _mm512_mask_storeu_epi8(o + 64 * i, FirstBits(left), v);
    }
}

// The sum of a luma and a chroma term, in levels (not yet clamped).
MORIHA2_AVX512 inline __m512i Sum(__m512i luma, __m512i chroma)
{
    return _mm512_srai_epi16(_mm512_adds_epi16(luma, chroma), 6);
}

// Sixty-four pixels (n of them in a row's last block) of the rows that
// share one chroma row.
template <int Format, int Count, bool Whole>
MORIHA2_AVX512 inline void Block64(const std::uint8_t* const* ys, const std::uint8_t* u, const std::uint8_t* v,
                                   std::uint8_t* const* outs, RowWriter* writers, int n)
{
    __m256i u8, v8;
    if constexpr (Whole) {
        u8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u));
        v8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
    } else {
        const auto half = static_cast<__mmask32>(FirstBits((n + 1) / 2));
        u8 = _mm256_maskz_loadu_epi8(half, u);
        v8 = _mm256_maskz_loadu_epi8(half, v);
    }
    const __m512i c128 = _mm512_set1_epi16(128);
    const __m512i cu = _mm512_sub_epi16(_mm512_cvtepu8_epi16(u8), c128);
    const __m512i cv = _mm512_sub_epi16(_mm512_cvtepu8_epi16(v8), c128);
    const __m512i su = _mm512_slli_epi16(cu, 8), sv = _mm512_slli_epi16(cv, 8);
    // One lane per two pixels, which is what the even and the odd lanes take.
    const __m512i rc = _mm512_mulhi_epi16(sv, _mm512_set1_epi16(kRedV));
    const __m512i gc = _mm512_sub_epi16(_mm512_setzero_si512(),
                                        _mm512_add_epi16(_mm512_mulhi_epi16(su, _mm512_set1_epi16(kGreenU)),
                                                         _mm512_mulhi_epi16(sv, _mm512_set1_epi16(kGreenV))));
    const __m512i bc = _mm512_add_epi16(_mm512_slli_epi16(cu, 7), cu);
    const __m512i luma = _mm512_set1_epi16(static_cast<short>(kLuma));
    const __m512i oddBytes = _mm512_set1_epi16(static_cast<short>(0xFF00));
    constexpr int bpp = BytesPerPixel(Format);
    for (int k = 0; k < Count; ++k) {
        __m512i y8;
        if constexpr (Whole)
            y8 = _mm512_loadu_si512(ys[k]);
        else
            y8 = _mm512_maskz_loadu_epi8(FirstBits(n), ys[k]);
        y8 = _mm512_subs_epu8(y8, _mm512_set1_epi8(16));
        const __m512i ye = _mm512_mulhi_epu16(_mm512_slli_epi16(y8, 8), luma);
        const __m512i yo = _mm512_mulhi_epu16(_mm512_and_si512(y8, oddBytes), luma);
        // The packs clamp to bytes.
        const __m512i r = _mm512_packus_epi16(Sum(ye, rc), Sum(yo, rc));
        std::uint8_t* o = outs[k];
        const int bytes = n * bpp;
        RowWriter& writer = writers[k];
        const int mode = writer.mode;
        if constexpr (Format == kPixelFormat8888) {
            // Blue and green of the even pixels, then of the odd ones; the
            // halves of both for pixels 0-31, then for 32-63.
            const __m512i even = _mm512_packus_epi16(Sum(ye, bc), Sum(ye, gc));
            const __m512i odd = _mm512_packus_epi16(Sum(yo, bc), Sum(yo, gc));
            // (The zero-masked shuffles are the plain ones; GCC 12 warns on
            // the undefined source of those.)
            const __m512i front = _mm512_maskz_shuffle_i64x2(0xFF, even, odd, 0x44);
            const __m512i back = _mm512_maskz_shuffle_i64x2(0xFF, even, odd, 0xEE);
            constexpr __mmask64 bgr = 0x7777777777777777ull;
            Store512<Whole>(o, 0, bytes, mode, writer, _mm512_mask2_permutex2var_epi8(front, Table(kTables8888[0]), bgr, r));
            Store512<Whole>(o, 1, bytes, mode, writer, _mm512_mask2_permutex2var_epi8(front, Table(kTables8888[1]), bgr, r));
            Store512<Whole>(o, 2, bytes, mode, writer, _mm512_mask2_permutex2var_epi8(back, Table(kTables8888[2]), bgr, r));
            Store512<Whole>(o, 3, bytes, mode, writer, _mm512_mask2_permutex2var_epi8(back, Table(kTables8888[3]), bgr, r));
        } else {
            const __m512i g = _mm512_packus_epi16(Sum(ye, gc), Sum(yo, gc));
            const __m512i b = _mm512_packus_epi16(Sum(ye, bc), Sum(yo, bc));
            if constexpr (Format == kPixelFormat888) {
#pragma GCC unroll 3
                for (int i = 0; i < 3; ++i) {
                    const __m512i bg = _mm512_permutex2var_epi8(b, Table(kTables888[i]), g);
                    Store512<Whole>(
                        o, i, bytes, mode, writer, _mm512_mask_permutexvar_epi8(bg, kRedMasks888[i], Table(kTables888[i]), r));
                }
            } else {
                // The words' two bytes straight from the channel bytes; the
                // 16-bit shifts carry bits across bytes, which the selects drop.
                const __m512i low = _mm512_ternarylogic_epi32(
                    _mm512_set1_epi8(static_cast<char>(0xE0)),
                    Format == kPixelFormat565 ? _mm512_slli_epi16(g, 3) : _mm512_slli_epi16(g, 2),
                    _mm512_srli_epi16(b, 3), 0xCA);
                __m512i high;
                if constexpr (Format == kPixelFormat565)
                    high = _mm512_ternarylogic_epi32(_mm512_set1_epi8(static_cast<char>(0xF8)), r,
                                                     _mm512_srli_epi16(g, 5), 0xCA);
                else
                    high = _mm512_and_si512(_mm512_ternarylogic_epi32(_mm512_set1_epi8(0x7C), _mm512_srli_epi16(r, 1),
                                                                      _mm512_srli_epi16(g, 6), 0xCA),
                                            _mm512_set1_epi8(0x7F));
                Store512<Whole>(o, 0, bytes, mode, writer, _mm512_permutex2var_epi8(low, Table(kTablesWords[0]), high));
                Store512<Whole>(o, 1, bytes, mode, writer, _mm512_permutex2var_epi8(low, Table(kTablesWords[1]), high));
            }
        }
    }
}

// One or two rows over one chroma row.
template <int Format, int Count>
MORIHA2_AVX512 void RowsAvx512(const std::uint8_t* const* ys, const std::uint8_t* u, const std::uint8_t* v,
                               std::uint8_t* const* outs, int width)
{
    constexpr int bpp = BytesPerPixel(Format);
    RowWriter writers[2] = {RowWriter(outs[0]), RowWriter(Count > 1 ? outs[1] : nullptr)};
    writers[0].last = writers[1].last = _mm512_setzero_si512();
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        const std::uint8_t* yx[2] = {ys[0] + x, Count > 1 ? ys[1] + x : nullptr};
        std::uint8_t* ox[2] = {outs[0] + x * bpp, Count > 1 ? outs[1] + x * bpp : nullptr};
        Block64<Format, Count, true>(yx, u + x / 2, v + x / 2, ox, writers, 64);
    }
    for (int k = 0; k < Count; ++k)
        Finish(writers[k], outs[k] + x * bpp);
    if (x < width) {
        const std::uint8_t* yx[2] = {ys[0] + x, Count > 1 ? ys[1] + x : nullptr};
        std::uint8_t* ox[2] = {outs[0] + x * bpp, Count > 1 ? outs[1] + x * bpp : nullptr};
        Block64<Format, Count, false>(yx, u + x / 2, v + x / 2, ox, writers, width - x);
    }
}

template <int Format>
MORIHA2_AVX512 void VectorRowsAvx512(const Rows& rows)
{
    for (int row = 0; row < rows.height; row += 2) {
        const bool pair = row + 1 < rows.height;
        const std::uint8_t* ys[2] = {rows.Y(row), pair ? rows.Y(row + 1) : nullptr};
        std::uint8_t* outs[2] = {rows.out.Row(row), pair ? rows.out.Row(row + 1) : nullptr};
        if (pair)
            RowsAvx512<Format, 2>(ys, rows.U(row), rows.V(row), outs, rows.width);
        else
            RowsAvx512<Format, 1>(ys, rows.U(row), rows.V(row), outs, rows.width);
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


bool Yuv420ToPixelsPortable(const Yuv420Picture& in, const PixelView& out)
{
    if (!Valid(in, out, true))
        return false;
    const Rows rows(in, out);
    for (int row = 0; row < rows.height; ++row)
        PortableRow(rows.Y(row), rows.U(row), rows.V(row), out.Row(row), out.format, 0, rows.width);
    return true;
}

bool Yuv420ToPixelsSse2(const Yuv420Picture& in, const PixelView& out)
{
#ifdef MORIHA2_YUV_SSE2
    if (!Valid(in, out, false))
        return false;
    const Rows rows(in, out);
    ForFormat<false>(out.format, [&](auto format) { VectorRows<decltype(format)::value>(rows); });
    return true;
#else
    return !ByteFormat(out.format) && Yuv420ToPixelsPortable(in, out);
#endif
}

bool Yuv420ToPixelsAvx2(const Yuv420Picture& in, const PixelView& out)
{
#ifdef MORIHA2_YUV_SSE2
    if (!CpuHasAvx2() || !Valid(in, out, false))
        return false;
    const Rows rows(in, out);
    ForFormat<false>(out.format, [&](auto format) { VectorRowsAvx2<decltype(format)::value>(rows); });
    return true;
#else
    (void)in;
    (void)out;
    return false;
#endif
}

bool Yuv420ToPixelsAvx512(const Yuv420Picture& in, const PixelView& out)
{
#ifdef MORIHA2_YUV_SSE2
    if (!CpuHasAvx512Vbmi() || !Valid(in, out, true))
        return false;
    const Rows rows(in, out);
    ForFormat<true>(out.format, [&](auto format) { VectorRowsAvx512<decltype(format)::value>(rows); });
    return true;
#else
    (void)in;
    (void)out;
    return false;
#endif
}

bool Yuv420Writes(int format)
{
    if (ByteFormat(format))
        return CpuHasAvx512Vbmi();
    return Yuv420Reference(format);
}

bool Yuv420ToPixels(const Yuv420Picture& in, const PixelView& out)
{
    if (CpuHasAvx512Vbmi())
        return Yuv420ToPixelsAvx512(in, out);
    if (!Yuv420Writes(out.format))
        return false;
    return CpuHasAvx2() ? Yuv420ToPixelsAvx2(in, out) : Yuv420ToPixelsSse2(in, out);
}

}  // namespace platform
