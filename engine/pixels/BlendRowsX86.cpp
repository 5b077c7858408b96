// SSE2 and AVX2 row kernels. SSE2 is the x86-64 baseline; the AVX2 forms are
// compiled with a target attribute and chosen at run time. Every product of
// two bytes is divided by 255 as (x + 1 + (x >> 8)) >> 8 in 16-bit lanes,
// which is exact for all of them, so the results equal the portable kernels.

#if defined(__x86_64__) || defined(__i386__)

#include "engine/pixels/BlendRows.h"

#include <immintrin.h>

#include <algorithm>

#include <cstddef>
#include <cstring>

namespace pixelrows {
namespace {

// Blends and zooms pixel rows with SSE2 and AVX2 instructions. Bytes are widened to 16-bit lanes,
// weighed, and packed back; each vector loop covers whole groups and passes the rest to a narrower
// form, ending in the portable code or a scalar loop. A zoom first gathers source columns into a
// scratch row of 32-bit samples, then mixes neighbours horizontally, and a later vertical call
// joins two such results and meets the destination. KernelsFor gathers the forms into one table
// per level, and DetectedSimdLevel tells which level the processor can run.
inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The copy through memcpy lets p have any alignment; the alpha bytes it reads start at arbitrary
// pixels.
inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// ---------------------------------------------------------------- SSE2

// floor(x * y / 255) as ((x * y + 1) * 257) >> 16.
inline __m128i Div255Mul(__m128i x, __m128i y)
{
    // The largest product, 255 * 255 = 65025, still fits an unsigned lane after the 1 is added.
    // The high multiply must be the unsigned one, since such a lane would count as negative
    // otherwise. 65026 * 257 >> 16 gives 255, while a product of 65024 gives 254.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(1));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// (d * (255 - a) + s * a) >> 8 in 16-bit lanes.
inline __m128i MmxLanes(__m128i d, __m128i s, __m128i a)
{
    // The two weights add up to 255, so the sum is at most 65025 and cannot overflow the lane.
    // Dividing by 256 loses a little: s = 255 at a = 255 gives 65025 >> 8 = 254, not 255. Full
    // alpha therefore does not reproduce the source, which is why AlphaMmx32Sse2 handles uniform
    // pairs apart.
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, ia), _mm_mullo_epi16(s, a)), 8);
}

inline __m128i TableLanes(__m128i d, __m128i s, __m128i a)
{
    // What is left of d is at most 255 - a and the share of s at most a, so the sum stays within a
    // byte. With d = 100, s = 200 and a = 128 the steps are 100 - 50 + 100 = 150. At a = 0 the
    // result is exactly d, and at a = 255 exactly s.
    return _mm_add_epi16(_mm_sub_epi16(d, Div255Mul(d, a)), Div255Mul(s, a));
}

// TableLanes for a weight below 255 given as its high multiplier ByteScale(a).
inline __m128i ScaledTableLanes(__m128i d, __m128i s, __m128i m)
{
    // For a = 128 the multiplier is 32897, and 200 * 32897 >> 16 is 100, the same as 200 * 128 /
    // 255 rounded down. A multiplier of 0 leaves d as it is, which callers use to protect lanes. A
    // weight of 255 must not come here, because ByteScale answers 0 for it.
    return _mm_add_epi16(_mm_sub_epi16(d, _mm_mulhi_epu16(d, m)), _mm_mulhi_epu16(s, m));
}

// Four alpha bytes, each repeated over the four bytes of its pixel.
inline __m128i SpreadAlpha4(uint32_t a)
{
    // The first unpack gives a0 a0 a1 a1 and so on, the second doubles these pairs to four equal
    // bytes per pixel.
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(a));
    v = _mm_unpacklo_epi8(v, v);
    return _mm_unpacklo_epi16(v, v);
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no)
{
    // Works bit by bit, so each mask lane has to be all ones or all zeros, as the compare
    // instructions give it.
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// min(((a + (a != 0)) * k1) >> 8, 255) with k1 = constant alpha + 1 (2..256).
inline __m128i ProductLanes(__m128i a, __m128i k1)
{
    const __m128i one = _mm_set1_epi16(1);
    // The compare yields all ones where a is 0, and the andnot turns that into an added 1 for the
    // other lanes only. An alpha of 0 thus stays 0 through the product.
    const __m128i x = _mm_add_epi16(a, _mm_andnot_si128(_mm_cmpeq_epi16(a, _mm_setzero_si128()), one));
    // At full alpha on both sides the product is 256 * 256 = 65536, one bit too many for a lane.
    // Low and high halves are multiplied separately and joined after the shift, which gives 256,
    // and the minimum cuts it to 255.
    const __m128i lo = _mm_mullo_epi16(x, k1), hi = _mm_mulhi_epu16(x, k1);
    const __m128i p = _mm_or_si128(_mm_srli_epi16(lo, 8), _mm_slli_epi16(hi, 8));
    return _mm_min_epi16(p, _mm_set1_epi16(255));
}

// ProductLanes for one constant alpha of a whole row (k1 = constAlpha + 1),
// in fewer steps: x = a + (a != 0) is at most 256, so below k1 = 256 the
// product x * k1 fits 16 bits and its high byte needs no clamp, and at
// k1 = 256 the product is x itself.
inline __m128i ConstProductLanes(__m128i a, __m128i k1, bool whole)
{
    // The minimum of a and 1 is 1 for any alpha above 0, the same step as the compare in
    // ProductLanes with one instruction less.
    const __m128i x = _mm_add_epi16(a, _mm_min_epi16(a, _mm_set1_epi16(1)));
    if (whole)
        return _mm_min_epi16(x, _mm_set1_epi16(255));
    // The largest product that reaches this line is 256 * 255 = 65280, which fits. With k1 = 128 a
    // full alpha of 255 gives 256 * 128 >> 8 = 128.
    return _mm_srli_epi16(_mm_mullo_epi16(x, k1), 8);
}

void AlphaProductSse2(uint8_t* out, const uint8_t* p, int alpha, int pixels)
{
    const __m128i zero = _mm_setzero_si128();
    // An alpha of 0 keeps k1 at 0, so every product becomes 0; adding 1 without the test would let
    // a small alpha through.
    const __m128i k1 = _mm_set1_epi16(static_cast<short>(alpha + (alpha != 0)));
    int i = 0;
    for (; i + 16 <= pixels; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i lo = ProductLanes(_mm_unpacklo_epi8(v, zero), k1);
        const __m128i hi = ProductLanes(_mm_unpackhi_epi8(v, zero), k1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    // Takes the last 0 to 15 pixels, and the whole row when it is shorter than 16.
    AlphaProductPortable(out + i, p + i, alpha, pixels - i);
}

void AlphaMmx32Sse2(uint8_t* d, const uint8_t* s, const uint8_t* a, int pixels)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    int i = 0;
    // Four pixels are two whole pairs, so i stays even and the pairs keep counting from the row's
    // start. The rest handed on has the same parity as the row, so an odd last pixel is still
    // recognised by the portable form.
    for (; i + 4 <= pixels; i += 4) {
        const uint32_t aw = Load32(a + i);
        // Four zero alphas are two uniform pairs, so the destination needs neither a load nor a
        // store.
        if (aw == 0)
            continue;
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        if (aw == 0xFFFFFFFFu) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), sv);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        const __m128i av = SpreadAlpha4(aw);
        const __m128i lo = MmxLanes(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero),
                                    _mm_unpacklo_epi8(av, zero));
        const __m128i hi = MmxLanes(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero),
                                    _mm_unpackhi_epi8(av, zero));
        __m128i r = _mm_packus_epi16(lo, hi);
        // Groups of 8 bytes (pixel pairs) whose alpha is uniformly 0 or 255.
        __m128i z = _mm_cmpeq_epi32(av, zero);
        // The shuffle swaps the two pixels of each pair, and the AND leaves a pair set only if
        // both its alphas are 0. With alphas 0, 0, 0, 90 the first pair keeps the destination, but
        // the third pixel goes through the formula although its alpha is 0, and a 255 there
        // becomes 254.
        z = _mm_and_si128(z, _mm_shuffle_epi32(z, _MM_SHUFFLE(2, 3, 0, 1)));
        __m128i f = _mm_cmpeq_epi32(av, ones);
        f = _mm_and_si128(f, _mm_shuffle_epi32(f, _MM_SHUFFLE(2, 3, 0, 1)));
        // Both selections come after the blend and override it; z and f cannot both be set for one
        // pair, so their order does not matter.
        r = Select(z, dv, r);
        r = Select(f, sv, r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), r);
    }
    AlphaMmx32Portable(d + 4 * i, s + 4 * i, a + i, pixels - i);
}

void AlphaTable32Sse2(uint8_t* d, const uint8_t* s, const uint8_t* a, int pixels)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        const uint32_t aw = Load32(a + i);
        // Here the skip and the copy below only save work: the table blend itself gives d at alpha
        // 0 and s at alpha 255. Unlike the MMX form, no pair rule is needed for mixed groups.
        if (aw == 0)
            continue;
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        if (aw == 0xFFFFFFFFu) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), sv);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        const __m128i av = SpreadAlpha4(aw);
        const __m128i lo = TableLanes(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero),
                                      _mm_unpacklo_epi8(av, zero));
        const __m128i hi = TableLanes(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero),
                                      _mm_unpackhi_epi8(av, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
    }
    // At most three pixels remain, and since each is blended on its own, the point where the rows
    // are split has no effect on the bytes.
    AlphaTable32Portable(d + 4 * i, s + 4 * i, a + i, pixels - i);
}

void BlendMmxSse2(uint8_t* d, const uint8_t* a, const uint8_t* b, int alpha, int bytes)
{
    const __m128i zero = _mm_setzero_si128();
    // With one alpha for the whole row the weights are made once; alpha has to lie in 0 to 255, or
    // 255 - alpha would wrap in the lane.
    const __m128i wa = _mm_set1_epi16(static_cast<short>(255 - alpha));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(alpha));
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        // Both inputs of a group are read before its bytes are written, so d may be the same row
        // as a. A d shifted against a by a few bytes would overwrite bytes the next group still
        // has to read.
        const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(av, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(bv, zero), wb)), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(av, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(bv, zero), wb)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
    // Bytes are counted here, not pixels, so the split may fall inside a pixel; each byte is
    // blended alone and the result is unchanged.
    BlendMmxPortable(d + i, a + i, b + i, alpha, bytes - i);
}

void BlendTableSse2(uint8_t* d, const uint8_t* a, const uint8_t* b, int alpha, int bytes)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_set1_epi16(static_cast<short>(alpha));
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // a plays the part of the destination in TableLanes, so alpha is the weight of b: 0 gives
        // a back and 255 gives b.
        const __m128i lo = TableLanes(_mm_unpacklo_epi8(av, zero), _mm_unpacklo_epi8(bv, zero), w);
        const __m128i hi = TableLanes(_mm_unpackhi_epi8(av, zero), _mm_unpackhi_epi8(bv, zero), w);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
    BlendTablePortable(d + i, a + i, b + i, alpha, bytes - i);
}

template <bool Mmx>
void Mask32Sse2(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * i));
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * i));
        // One mask byte serves all four bytes of its pixel, the fourth included, so that byte is
        // blended like the colours.
        const __m128i mv = SpreadAlpha4(Load32(m + i));
        __m128i lo, hi;
        // The formula is chosen at compile time, so the loop carries no test. There is no shortcut
        // for masks of 0 or 255; under the MMX formula a mask of 0 turns an a of 255 into 254.
        if constexpr (Mmx) {
            lo = MmxLanes(_mm_unpacklo_epi8(av, zero), _mm_unpacklo_epi8(bv, zero), _mm_unpacklo_epi8(mv, zero));
            hi = MmxLanes(_mm_unpackhi_epi8(av, zero), _mm_unpackhi_epi8(bv, zero), _mm_unpackhi_epi8(mv, zero));
        } else {
            lo = TableLanes(_mm_unpacklo_epi8(av, zero), _mm_unpacklo_epi8(bv, zero), _mm_unpacklo_epi8(mv, zero));
            hi = TableLanes(_mm_unpackhi_epi8(av, zero), _mm_unpackhi_epi8(bv, zero), _mm_unpackhi_epi8(mv, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
    }
    // Steps of four keep the rest as odd or even as the row, so the portable MMX form finds the
    // odd last pixel where it belongs.
    if constexpr (Mmx)
        MaskMmx32Portable(d + 4 * i, a + 4 * i, b + 4 * i, m + i, pixels - i);
    else
        MaskTable32Portable(d + 4 * i, a + 4 * i, b + 4 * i, m + i, pixels - i);
}

// Source columns lo..hi of a row as 32-bit samples (blue, green, red, alpha
// in byte 3), one more copy of the last column after them, so that the pair
// (c, min(c + 1, last)) of any column is one 8-byte load.
// How far ahead of its loads a pass asks for a row's bytes.
constexpr int kCombineAhead = 2048;

// lo and hi are both included and hi must not lie below lo, because the closing copy reads entry n
// - 1. out needs room for n + 1 entries. The fourth byte of a 4-byte source pixel is dropped and
// replaced by the value from the separate alpha row.
void CombineRange(uint32_t* out, const uint8_t* row, const uint8_t* alpha, int lo, int hi, int bpp)
{
    const int n = hi - lo + 1;
    // After the rebase, row and alpha start at column lo, and i counts from there in all the loops
    // below.
    row += static_cast<ptrdiff_t>(bpp) * lo;
    alpha += lo;
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    if (bpp == 4) {
        // Sixteen pixels a step: one load of their alphas spread by unpacking.
        for (; i + 16 <= n; i += 16) {
            // A prefetch is only a hint and does not fault, so it may point past the end of the
            // row. There is one alpha byte for four row bytes, hence a quarter of the distance for
            // the alphas.
            _mm_prefetch(reinterpret_cast<const char*>(row + 4 * i) + kCombineAhead, _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(alpha + i) + kCombineAhead / 4, _MM_HINT_T0);
            const __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i));
            // With zero as the first operand each alpha lands in the high byte of its 16-bit lane.
            // The second unpack, again with zero first, lifts it to byte 3 of a 32-bit lane, ready
            // to be joined with the masked colour.
            const __m128i alo = _mm_unpacklo_epi8(zero, a16), ahi = _mm_unpackhi_epi8(zero, a16);
            const __m128i* px = reinterpret_cast<const __m128i*>(row + 4 * i);
            __m128i* o = reinterpret_cast<__m128i*>(out + i);
            _mm_storeu_si128(o, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(px), colour), _mm_unpacklo_epi16(zero, alo)));
            _mm_storeu_si128(o + 1,
                             _mm_or_si128(_mm_and_si128(_mm_loadu_si128(px + 1), colour), _mm_unpackhi_epi16(zero, alo)));
            _mm_storeu_si128(o + 2,
                             _mm_or_si128(_mm_and_si128(_mm_loadu_si128(px + 2), colour), _mm_unpacklo_epi16(zero, ahi)));
            _mm_storeu_si128(o + 3,
                             _mm_or_si128(_mm_and_si128(_mm_loadu_si128(px + 3), colour), _mm_unpackhi_epi16(zero, ahi)));
        }
        for (; i + 4 <= n; i += 4) {
            // A row of a large source is far away; its loads alone keep too
            // few lines on their way.
            _mm_prefetch(reinterpret_cast<const char*>(row + 4 * i) + kCombineAhead, _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(alpha + i) + kCombineAhead / 4, _MM_HINT_T0);
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * i));
            __m128i a = _mm_cvtsi32_si128(static_cast<int>(Load32(alpha + i)));
            a = _mm_unpacklo_epi16(zero, _mm_unpacklo_epi8(zero, a));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_and_si128(px, colour), a));
        }
    } else {
        // Four 3-byte pixels out of one 16-byte load, while 16 bytes lie in the range.
        for (; i + 6 <= n; i += 4) {
            _mm_prefetch(reinterpret_cast<const char*>(row + 3 * i) + kCombineAhead, _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(alpha + i) + kCombineAhead / 3, _MM_HINT_T0);
            // The load takes 16 bytes while only 12 are used. Six remaining pixels are 18 bytes
            // and cover it, five would be 15 and the load would reach past the range, hence the i
            // + 6 in the loop's test.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * i));
            // Shifting by 3, 6 and 9 bytes brings pixels 1, 2 and 3 to the bottom of a register,
            // and the unpacks line up the four lowest 32-bit lanes. Byte 3 of each lane then holds
            // a byte of the next pixel, which the colour mask removes.
            const __m128i p01 = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
            const __m128i p23 = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
            const __m128i px = _mm_unpacklo_epi64(p01, p23);
            __m128i a = _mm_cvtsi32_si128(static_cast<int>(Load32(alpha + i)));
            a = _mm_unpacklo_epi16(zero, _mm_unpacklo_epi8(zero, a));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_and_si128(px, colour), a));
        }
    }
    // Reads just the three colour bytes of a pixel, so a 3-byte row is not touched beyond its last
    // pixel.
    for (; i < n; ++i) {
        const uint8_t* p = row + bpp * i;
        out[i] = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(alpha[i]) << 24);
    }
    // For the last source column, right equals left, yet the passes load entries c and c + 1. The
    // extra copy makes that second entry the same sample, so the edge repeats as cols.right asks.
    out[n] = out[n - 1];
}

// Fills the low 8 bytes with samples c and c + 1 and clears the upper half.
inline __m128i LoadPair(const uint32_t* comb, int c) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(comb + c)); }

// One column of the horizontal pass from its combined pair.
inline void ZoomHColumn(uint8_t* out, uint8_t* top, const uint32_t* pair, int fx)
{
    // Bytes 0 to 3 are the left sample and 4 to 7 the right one. Byte 3 of the left sample is its
    // alpha, which goes to top unmixed.
    const uint8_t* l = reinterpret_cast<const uint8_t*>(pair);
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<uint8_t>(BilinearStep(l[k], l[4 + k], fx));
    *top = l[3];
}

// Only left samples weigh: the horizontal pass is the left sample itself,
// gathered straight from the row.
template <int Bpp>
void ZoomHLeftRows(uint8_t* out, uint8_t* top, const uint8_t* row, const uint8_t* alpha, const int32_t* left,
                   int begin, int end)
{
    auto sample = [row, alpha](int c) {
        const uint8_t* p = row + Bpp * static_cast<ptrdiff_t>(c);
        // A 3-byte pixel is put together from single bytes, since a 4-byte load on the last pixel
        // of a row would read past it. For 4-byte pixels the load is whole and the fourth byte is
        // masked off.
        const uint32_t colour = Bpp == 4 ? Load32(p) & 0x00FFFFFFu : p[0] | (p[1] << 8) | (p[2] << 16);
        return colour | (static_cast<uint32_t>(alpha[c]) << 24);
    };
    int i = begin;
    for (; i + 4 <= end; i += 4) {
        const uint32_t v0 = sample(left[i]), v1 = sample(left[i + 1]);
        const uint32_t v2 = sample(left[i + 2]), v3 = sample(left[i + 3]);
        // _mm_set_epi32 takes the highest lane first, so v0 comes last in the call and first in
        // memory.
        const __m128i v = _mm_set_epi32(static_cast<int>(v3), static_cast<int>(v2), static_cast<int>(v1),
                                        static_cast<int>(v0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), v);
        // The top bytes of the four samples are their alphas; they are gathered into one word and
        // written to top in a single store.
        const uint32_t t = (v0 >> 24) | ((v1 >> 24) << 8) | ((v2 >> 24) << 16) | ((v3 >> 24) << 24);
        std::memcpy(top + i, &t, 4);
    }
    for (; i < end; ++i) {
        const uint32_t v = sample(left[i]);
        std::memcpy(out + 4 * i, &v, 4);
        top[i] = static_cast<uint8_t>(v >> 24);
    }
}

void ZoomHLeft(uint8_t* out, uint8_t* top, const uint8_t* row, const uint8_t* alpha, const ZoomColumns& cols,
               int begin, int end, int bpp)
{
    // The pixel size becomes a template argument, so the gathering loop has no test per pixel. Any
    // value but 4 is taken as 3.
    if (bpp == 4)
        ZoomHLeftRows<4>(out, top, row, alpha, cols.left, begin, end);
    else
        ZoomHLeftRows<3>(out, top, row, alpha, cols.left, begin, end);
}

template <bool Aligned>
inline __m128i LoadWeights(const uint16_t* p)
{
    // The aligned load faults on an address that is not a multiple of 16, so Aligned may be true
    // only after the caller has checked the weight arrays and made the first column even.
    if constexpr (Aligned)
        return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    else
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Whole groups of eight columns of the horizontal pass from column i on;
// answers where it stopped. With Aligned the weights of even columns lie
// on 16 bytes, so the multiplies take them straight from memory.
template <bool Aligned>
int ZoomHGroups(uint8_t* out, uint8_t* top, const uint32_t* comb, const ZoomColumns& cols, int i, int end)
{
    const int32_t* left = cols.left;
    const __m128i zero = _mm_setzero_si128();
    // [tl0 tl1 tr0 tr1] and [tl2 tl3 tr2 tr3]: the left and right samples of
    // two columns unpack into lanes that take their weights straight.
    auto pairs = [&](int c) { return _mm_unpacklo_epi32(LoadPair(comb, left[c]), LoadPair(comb, left[c + 1])); };
    // One step of two columns: where no weight is 255 one high multiply a
    // product, else the exact division.
    auto step = [&](bool scaled, int c, __m128i u) {
        // c is the first of two columns. Each column owns four 16-bit weights, 8 bytes, so 4 * c
        // falls on a 16-byte boundary for an even c when the array itself does.
        if (scaled)
            return _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(u, zero), LoadWeights<Aligned>(cols.ml + 4 * c)),
                                 _mm_mulhi_epu16(_mm_unpackhi_epi8(u, zero), LoadWeights<Aligned>(cols.mr + 4 * c)));
        return _mm_add_epi16(Div255Mul(_mm_unpacklo_epi8(u, zero), LoadWeights<Aligned>(cols.wl + 4 * c)),
                             Div255Mul(_mm_unpackhi_epi8(u, zero), LoadWeights<Aligned>(cols.wr + 4 * c)));
    };
    for (; i + 8 <= end; i += 8) {
        // Takes the samples of eight columns as four couples; the left samples sit in the low half
        // of each register and the right ones in the high half.
        const __m128i u01 = pairs(i), u23 = pairs(i + 2), u45 = pairs(i + 4), u67 = pairs(i + 6);
        // edges is a running count, so equal entries at i and i + 8 mean that none of the eight
        // columns has fx 0 or 255. One such column, for example counts 3 and 4, sends the whole
        // group to the exact division, because ByteScale has no multiplier for a weight of 255.
        const bool scaled = cols.edges[i + 8] == cols.edges[i];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                         _mm_packus_epi16(step(scaled, i, u01), step(scaled, i + 2, u23)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 16),
                         _mm_packus_epi16(step(scaled, i + 4, u45), step(scaled, i + 6, u67)));
        // The left samples' own alphas of the eight columns.
        const __m128i t = _mm_packs_epi32(_mm_srli_epi32(_mm_unpacklo_epi64(u01, u23), 24),
                                          _mm_srli_epi32(_mm_unpacklo_epi64(u45, u67), 24));
        // The values are single alphas of at most 255, so neither the signed pack nor the unsigned
        // one changes them.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(top + i), _mm_packus_epi16(t, t));
    }
    return i;
}

void ZoomHSse2(uint8_t* out, uint8_t* top, const uint8_t* row, const uint8_t* alpha, const ZoomColumns& cols,
               int begin, int end, int bpp)
{
    // An empty range has to leave here: the lines below read left[begin] and right[end - 1] and
    // assume at least one column.
    if (begin >= end)
        return;
    // With every fx at 0 the right samples weigh nothing, so neither the scratch row nor any
    // multiply is needed.
    if (cols.allLeft) {
        ZoomHLeft(out, top, row, alpha, cols, begin, end, bpp);
        return;
    }
    // Only the source columns between the first left and the last right sample are gathered. That
    // covers every column in the range as long as left and right never decrease from one
    // destination column to the next.
    const int lo = cols.left[begin];
    CombineRange(cols.scratch, row, alpha, lo, cols.right[end - 1], bpp);
    // Indexed by source column.
    const uint32_t* comb = cols.scratch - lo;
    const int32_t* left = cols.left;
    int i = begin;
    // An odd first column goes alone, so that the groups start on even ones.
    if (i % 2 && i < end) {
        // Weights of an odd column start 8 bytes off a 16-byte boundary; doing that column alone
        // lets the groups use aligned loads.
        ZoomHColumn(out + 4 * i, top + i, comb + left[i], cols.fx[i]);
        ++i;
    }
    auto aligned = [](const uint16_t* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; };
    // All four weight arrays must be aligned, since a group may read either the plain weights or
    // the scaled ones. Both instances give the same bytes and differ only in how they load.
    if (aligned(cols.wl) && aligned(cols.wr) && aligned(cols.ml) && aligned(cols.mr))
        i = ZoomHGroups<true>(out, top, comb, cols, i, end);
    else
        i = ZoomHGroups<false>(out, top, comb, cols, i, end);
    // The last 0 to 7 columns use the scalar step on the same combined samples.
    for (; i < end; ++i)
        ZoomHColumn(out + 4 * i, top + i, comb + left[i], cols.fx[i]);
}

// Alpha (lane 3 of each pixel) of two pixels' 16-bit lanes spread over the pixel.
inline __m128i AlphaLanes(__m128i v)
{
    // Copies lane 3 over lanes 0 to 3 and lane 7 over lanes 4 to 7, so each colour lane meets its
    // own pixel's alpha.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// The alpha product without the clamp (0..256), for the lighten mode.
inline __m128i RawProductLanes(__m128i a, __m128i k1)
{
    const __m128i one = _mm_set1_epi16(1);
    const __m128i x = _mm_add_epi16(a, _mm_andnot_si128(_mm_cmpeq_epi16(a, _mm_setzero_si128()), one));
    // The 256 must survive here: the lighten mode multiplies a sample by it and shifts by 8, so
    // 200 * 256 >> 8 stays 200. With a clamp to 255 the same sample would come out as 199. The
    // high half is needed because 256 * 256 does not fit a lane.
    const __m128i lo = _mm_mullo_epi16(x, k1), hi = _mm_mulhi_epu16(x, k1);
    return _mm_or_si128(_mm_srli_epi16(lo, 8), _mm_slli_epi16(hi, 8));
}

// Four destination pixels of 3 or 4 bytes as 32-bit lanes; a 3-byte pixel's
// lane has 0 in byte 3, which the blends leave alone. The 12 bytes of four
// 3-byte pixels move as 8 and 4, so no store overlaps the next load.
template <int Bpp>
inline __m128i LoadPixels4(const uint8_t* d)
{
    if constexpr (Bpp == 4) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    } else {
        // Eight bytes hold pixels 0 and 1 and the first two bytes of pixel 2; the four bytes in r
        // bring the last byte of pixel 2 and all of pixel 3.
        const uint64_t q = Load64(d);
        const uint32_t r = Load32(d + 8);
        const uint64_t p01 = (q & 0xFFFFFFu) | ((q >> 24) & 0xFFFFFFu) << 32;
        // Pixel 2 takes the top 16 bits of q and the low byte of r, pixel 3 the remaining three
        // bytes of r. Shifts bind tighter than the OR, so only the right-hand part moves up by 32.
        const uint64_t p23 = ((q >> 48) | (static_cast<uint64_t>(r & 0xFFu) << 16)) | static_cast<uint64_t>(r >> 8) << 32;
        return _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(p01)),
                                  _mm_cvtsi64_si128(static_cast<long long>(p23)));
    }
}

template <int Bpp>
inline void StorePixels4(uint8_t* d, __m128i v)
{
    if constexpr (Bpp == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
    } else {
        const uint64_t p01 = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
        const uint64_t p23 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
        // The reverse of LoadPixels4: byte 3 of each lane is dropped and the colours close up
        // again, with pixel 2 split between q and r.
        const uint64_t q = (p01 & 0xFFFFFFu) | ((p01 >> 32) & 0xFFFFFFu) << 24 | (p23 & 0xFFFFu) << 48;
        const uint32_t r = static_cast<uint32_t>(((p23 >> 16) & 0xFFu) | ((p23 >> 32) & 0xFFFFFFu) << 8);
        // Exactly 12 bytes are written, so the pixel after the group, which may lie past the row,
        // stays untouched.
        std::memcpy(d, &q, 8);
        std::memcpy(d + 8, &r, 4);
    }
}

// 16-bit lane masks of the lanes a blend may change: not byte 3, and not a
// pixel whose top-left alpha (byte k of tw) is 0.
inline void DrawLanes(uint32_t tw, __m128i& lo, __m128i& hi)
{
    const __m128i zero = _mm_setzero_si128();
    // _mm_set_epi16 lists lane 7 first, so the zeros fall on lanes 7 and 3, the fourth bytes of
    // the two pixels.
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i t = SpreadAlpha4(tw);
    // The compare marks lanes whose top-left alpha is 0, and the andnot clears them from the
    // colour mask. What remains set is a colour lane of a drawn pixel.
    lo = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_unpacklo_epi8(t, zero), zero), colour);
    hi = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_unpackhi_epi8(t, zero), zero), colour);
}

inline void AddToPlane(uint8_t* plane, const uint8_t* top, __m128i slo, __m128i shi)
{
    // Lanes 3 and 7 of each half are the interpolated alphas of its two pixels. The caller passes
    // the samples themselves, not the weights, so the constant alpha has no influence on the
    // plane.
    const int a4[4] = {_mm_extract_epi16(slo, 3), _mm_extract_epi16(slo, 7), _mm_extract_epi16(shi, 3),
                       _mm_extract_epi16(shi, 7)};
    for (int k = 0; k < 4; ++k)
        if (top[k]) {
            // A pixel with a top-left alpha of 0 is not drawn and so adds nothing, even if its
            // interpolated alpha is above 0. A sum such as 200 + 100 is held at 255.
            const int v = plane[k] + a4[k];
            plane[k] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
}

// Subtracting 1 from each byte sets the top bit of a zero byte, and the AND with ~v discards bytes
// whose top bit was set before. 0x01010101 gives false, and 0x01010100 gives true.
inline bool HasZeroByte(uint32_t v) { return ((v - 0x01010101u) & ~v & 0x80808080u) != 0; }

// Which rows a destination row's vertical step weighs: fy 0 gives the
// upper row itself and fy 255 the lower one, with no multiply.
enum class Rows { Upper, Lower, Both };
// How the sample meets the destination: by its alpha, by its alpha's
// product with a constant, or lightening.
enum class Meet { Sampled, Constant, Lighten };

// The vertical pass over whole groups of four pixels for one kind of row
// and one way of meeting, so that each loop carries only its own constants
// and tests; answers how many pixels it covered.
template <int Bpp, Rows R, Meet M>
int ZoomVGroups(uint8_t* dst, uint8_t* plane, const uint8_t* h0, const uint8_t* h1, const uint8_t* top, int fy,
                int constAlpha, int count)
{
    const __m128i zero = _mm_setzero_si128();
    // The row multipliers are used only for Rows::Both, where the caller has already ruled out fy
    // 0 and 255, so both weights lie in 1 to 254 and have one. Values above 32767 turn negative in
    // the short, but the unsigned high multiply reads the same bits correctly.
    const __m128i my = _mm_set1_epi16(static_cast<short>(ByteScale(fy)));
    const __m128i miy = _mm_set1_epi16(static_cast<short>(ByteScale(255 - fy)));
    const __m128i k1 = _mm_set1_epi16(static_cast<short>(constAlpha + 1));
    const bool whole = constAlpha == 255;
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i max = _mm_set1_epi16(255);
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    // Where the sampled alpha is 255 the weight is 255 (the blend gives the
    // sample) or, with a constant alpha, the product of 255 with it, which
    // is 255 from 254 up and constAlpha + 1 below: one high multiplier.
    const bool opaqueCopies = M == Meet::Sampled || (M == Meet::Constant && constAlpha >= 254);
    // For constAlpha = 127 a full sampled alpha gives 256 * 128 >> 8 = 128, which is constAlpha +
    // 1, with the multiplier 32897. The mask sets the multiplier to 0 in the fourth-byte lanes, so
    // the blend leaves that byte alone. From 254 up ByteScale gives 0, but such groups are copied
    // before this value is used.
    const __m128i opaqueScale = _mm_and_si128(_mm_set1_epi16(static_cast<short>(ByteScale(constAlpha + 1))), colourLanes);
    // When a single row weighs, h names it and its bytes are the final sample; for both rows h is
    // the upper one and h1 is loaded in the loop.
    const uint8_t* h = R == Rows::Lower ? h1 : h0;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        _mm_prefetch(reinterpret_cast<const char*>(dst + Bpp * i) + kCombineAhead, _MM_HINT_T0);
        const uint32_t tw = Load32(top + i);
        // No pixel of the group is to be drawn, so the destination and the plane are both left
        // alone.
        if (tw == 0)
            continue;
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4 * i));
        __m128i slo = _mm_unpacklo_epi8(v0, zero), shi = _mm_unpackhi_epi8(v0, zero);
        // The alpha bytes of the rows that weigh.
        __m128i alphas = v0;
        if constexpr (R == Rows::Both) {
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + 4 * i));
            // Each product is the exact quotient by 255 rounded down, so the sum equals
            // BilinearStep and never exceeds 255.
            slo = _mm_add_epi16(_mm_mulhi_epu16(slo, miy), _mm_mulhi_epu16(_mm_unpacklo_epi8(v1, zero), my));
            shi = _mm_add_epi16(_mm_mulhi_epu16(shi, miy), _mm_mulhi_epu16(_mm_unpackhi_epi8(v1, zero), my));
            // The interpolated alpha is 255 only when both rows have 255 there, and the AND of two
            // bytes is 255 in just that case. The test below can thus use the bytes and spare the
            // lanes.
            alphas = _mm_and_si128(v0, v1);
        }
        const __m128i dv = LoadPixels4<Bpp>(dst + Bpp * i);
        bool opaque = false;
        if constexpr (M != Meet::Lighten) {
            // Checking the interpolated alphas alone would not do: with fx = 255 the whole weight
            // lies on the right sample, so a pixel can have alpha 255 while its top-left alpha is
            // 0, and it must not be drawn. The OR with colour fills the other three bytes, so the
            // compare judges only byte 3.
            opaque = tw == 0xFFFFFFFFu &&
                     _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(alphas, colour), _mm_set1_epi32(-1))) == 0xFFFF;
            if (opaque && opaqueCopies) {
                // At weight 255 the table blend returns the sample, so it is stored directly and
                // byte 3 is taken from the old destination. Adding a sampled alpha of 255 to any
                // plane value saturates, so the plane is simply set to 255.
                StorePixels4<Bpp>(dst + Bpp * i, Select(colour, _mm_packus_epi16(slo, shi), dv));
                if (plane)
                    std::memset(plane + i, 255, 4);
                continue;
            }
        }
        __m128i mlo = colourLanes, mhi = colourLanes;
        // The masks start as plain colour masks, and the costlier spreading of tw happens only if
        // some pixel of the group is not drawn.
        if (HasZeroByte(tw))
            DrawLanes(tw, mlo, mhi);
        const __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
        __m128i rlo, rhi;
        if constexpr (M == Meet::Lighten) {
            const __m128i plo = RawProductLanes(AlphaLanes(slo), k1), phi = RawProductLanes(AlphaLanes(shi), k1);
            // A sample of 255 times 256 is 65280, which still fits the lane. Clearing the masked
            // lanes here makes their added light 0, so skipped pixels and the fourth byte keep
            // their value.
            const __m128i splo = _mm_and_si128(_mm_min_epi16(_mm_srli_epi16(_mm_mullo_epi16(slo, plo), 8), max), mlo);
            const __m128i sphi = _mm_and_si128(_mm_min_epi16(_mm_srli_epi16(_mm_mullo_epi16(shi, phi), 8), max), mhi);
            // Adds a share of the distance to white, so the result cannot pass 255. With d = 100
            // and a scaled sample of 100 it is 100 + (155 * 100 >> 8) = 160.
            rlo = _mm_add_epi16(dlo, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(max, dlo), splo), 8));
            rhi = _mm_add_epi16(dhi, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(max, dhi), sphi), 8));
        } else if (opaque) {
            // All pixels are drawn and share one weight below 255, so one high multiply per
            // product is enough and the per-pixel masks are not needed.
            rlo = ScaledTableLanes(dlo, slo, opaqueScale);
            rhi = ScaledTableLanes(dhi, shi, opaqueScale);
        } else {
            __m128i wlo = AlphaLanes(slo), whi = AlphaLanes(shi);
            if constexpr (M == Meet::Constant) {
                wlo = ConstProductLanes(wlo, k1, whole);
                whi = ConstProductLanes(whi, k1, whole);
            }
            // A masked lane gets weight 0, and TableLanes then returns the destination exactly, so
            // no separate selection follows the blend.
            rlo = TableLanes(dlo, slo, _mm_and_si128(wlo, mlo));
            rhi = TableLanes(dhi, shi, _mm_and_si128(whi, mhi));
        }
        StorePixels4<Bpp>(dst + Bpp * i, _mm_packus_epi16(rlo, rhi));
        // slo and shi still hold the untouched samples here, so the plane receives the sampled
        // alpha even when a constant one weighed the colours.
        if (M != Meet::Lighten && plane)
            AddToPlane(plane + i, top + i, slo, shi);
    }
    return i;
}

template <int Bpp, Rows R>
int ZoomVGroupsMeeting(uint8_t* dst, uint8_t* plane, const uint8_t* h0, const uint8_t* h1, const uint8_t* top,
                       int fy, int constAlpha, bool lighten, int count)
{
    // lighten has to be asked first, because that mode comes with a nonzero constAlpha too and
    // would otherwise be taken for the constant blend.
    if (lighten)
        return ZoomVGroups<Bpp, R, Meet::Lighten>(dst, plane, h0, h1, top, fy, constAlpha, count);
    if (constAlpha)
        return ZoomVGroups<Bpp, R, Meet::Constant>(dst, plane, h0, h1, top, fy, constAlpha, count);
    return ZoomVGroups<Bpp, R, Meet::Sampled>(dst, plane, h0, h1, top, fy, constAlpha, count);
}

template <int Bpp>
void ZoomVRows(uint8_t* dst, uint8_t* plane, const uint8_t* h0, const uint8_t* h1, const uint8_t* top, int fy,
               int constAlpha, bool lighten, int count)
{
    int i;
    // The two end values need their own instances for correctness as well as speed: one weight
    // would be 255, for which ByteScale gives 0, and that row would vanish from the sum.
    if (fy == 0)
        i = ZoomVGroupsMeeting<Bpp, Rows::Upper>(dst, plane, h0, h1, top, fy, constAlpha, lighten, count);
    else if (fy == 255)
        i = ZoomVGroupsMeeting<Bpp, Rows::Lower>(dst, plane, h0, h1, top, fy, constAlpha, lighten, count);
    else
        i = ZoomVGroupsMeeting<Bpp, Rows::Both>(dst, plane, h0, h1, top, fy, constAlpha, lighten, count);
    // Finishes the last 0 to 3 pixels with every pointer advanced by its own step: Bpp bytes in
    // dst, 4 in the sample rows, 1 in top and plane. A null plane has to stay null, as the
    // portable form tests it.
    ZoomVPortable(dst + Bpp * i, plane ? plane + i : nullptr, h0 + 4 * i, h1 + 4 * i, top + i, fy, constAlpha,
                  lighten, count - i, Bpp);
}

void ZoomVSse2(uint8_t* dst, uint8_t* plane, const uint8_t* h0, const uint8_t* h1,
               const uint8_t* top, int fy, int constAlpha, bool lighten, int count, int bpp)
{
    // Fixes the pixel size once per row for the loads, stores and steps below; any value but 4 is
    // treated as 3.
    if (bpp == 4)
        ZoomVRows<4>(dst, plane, h0, h1, top, fy, constAlpha, lighten, count);
    else
        ZoomVRows<3>(dst, plane, h0, h1, top, fy, constAlpha, lighten, count);
}

void ZoomPointSse2(uint8_t* dst, uint8_t* plane, const uint8_t* row, const uint8_t* alpha, const int32_t* left,
                   int constAlpha, int count, int bpp)
{
    // The gathered 4-byte loads below suit only 4-byte pixels, so a 3-byte row goes to the
    // portable form whole.
    if (bpp != 4) {
        ZoomPointPortable(dst, plane, row, alpha, left, constAlpha, count, bpp);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i k1 = _mm_set1_epi16(static_cast<short>(constAlpha + 1));
    const bool whole = constAlpha == 255;
    const __m128i keep4th = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // Neighbouring destination pixels may come from distant or equal source columns, so each
        // alpha is fetched through left. The source alpha serves both as the weight and as the
        // test for skipping.
        const uint32_t a0 = alpha[left[i]], a1 = alpha[left[i + 1]], a2 = alpha[left[i + 2]], a3 = alpha[left[i + 3]];
        const uint32_t tw = a0 | (a1 << 8) | (a2 << 16) | (a3 << 24);
        if (tw == 0)
            continue;
        // The arguments run from the highest lane to the lowest, so left[i] ends up in the first
        // pixel.
        const __m128i sv = _mm_set_epi32(static_cast<int>(Load32(row + 4 * left[i + 3])),
                                         static_cast<int>(Load32(row + 4 * left[i + 2])),
                                         static_cast<int>(Load32(row + 4 * left[i + 1])),
                                         static_cast<int>(Load32(row + 4 * left[i])));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
        const __m128i av = SpreadAlpha4(tw);
        __m128i alo = _mm_unpacklo_epi8(av, zero), ahi = _mm_unpackhi_epi8(av, zero);
        // Without a constant alpha the lanes keep the source alpha as it is; the product with k1 =
        // 1 would shrink them to almost nothing.
        if (constAlpha) {
            alo = ConstProductLanes(alo, k1, whole);
            ahi = ConstProductLanes(ahi, k1, whole);
        }
        const __m128i rlo = TableLanes(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), alo);
        const __m128i rhi = TableLanes(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), ahi);
        // TableLanes has blended all four bytes, so the destination's fourth byte is put back
        // afterwards.
        __m128i r = Select(keep4th, dv, _mm_packus_epi16(rlo, rhi));
        r = Select(_mm_cmpeq_epi32(av, zero), dv, r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), r);
        if (plane) {
            // The plane sums the source alphas before the constant product. No test for 0 is
            // needed, since adding 0 changes nothing.
            const uint32_t a4[4] = {a0, a1, a2, a3};
            for (int k = 0; k < 4; ++k) {
                const uint32_t v = plane[i + k] + a4[k];
                plane[i + k] = static_cast<uint8_t>(v > 255 ? 255 : v);
            }
        }
    }
    // row and alpha are passed unmoved because left holds columns counted from the row's start;
    // only dst, plane and left advance by i.
    ZoomPointPortable(dst + 4 * i, plane ? plane + i : nullptr, row, alpha, left + i, constAlpha, count - i, 4);
}

// ---------------------------------------------------------------- AVX2

#define AVX2 __attribute__((target("avx2")))

// The same exact division as Div255Mul on sixteen lanes. Functions marked AVX2 use instructions
// that a processor without AVX2 cannot execute, so they may be reached only through the table for
// that level.
AVX2 inline __m256i Div255Mul256(__m256i x, __m256i y)
{
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(1));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

AVX2 inline __m256i MmxLanes256(__m256i d, __m256i s, __m256i a)
{
    // Has the same bound as MmxLanes, a sum of at most 65025, and the same loss at the ends of the
    // alpha range.
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d, ia), _mm256_mullo_epi16(s, a)), 8);
}

AVX2 inline __m256i TableLanes256(__m256i d, __m256i s, __m256i a)
{
    return _mm256_add_epi16(_mm256_sub_epi16(d, Div255Mul256(d, a)), Div255Mul256(s, a));
}

AVX2 inline __m256i ScaledTableLanes256(__m256i d, __m256i s, __m256i m)
{
    // m must come from a weight below 255, and a lane with m = 0 keeps d.
    return _mm256_add_epi16(_mm256_sub_epi16(d, _mm256_mulhi_epu16(d, m)), _mm256_mulhi_epu16(s, m));
}

// Eight bytes, each repeated over the four bytes of its 32-bit lane.
AVX2 inline __m256i Spread8(uint64_t v)
{
    // The byte shuffle cannot cross from one 128-bit half to the other, so all eight bytes are
    // copied into both halves. The lower half then picks bytes 0 to 3 and the upper half bytes 4
    // to 7.
    const __m256i b = _mm256_broadcastsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(v)));
    const __m256i idx = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                         4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    return _mm256_shuffle_epi8(b, idx);
}

AVX2 inline __m256i Select256(__m256i mask, __m256i yes, __m256i no)
{
    // The instruction takes the value for a clear mask first and looks only at the top bit of each
    // mask byte. Compare results and constants of whole bytes suit it.
    return _mm256_blendv_epi8(no, yes, mask);
}

AVX2 void AlphaMmx32Avx2(uint8_t* d, const uint8_t* s, const uint8_t* a, int pixels)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi32(-1);
    int i = 0;
    for (; i + 8 <= pixels; i += 8) {
        // Eight alphas are four whole pairs, so the skip and the copy agree with the pair rule
        // here too.
        const uint64_t aw = Load64(a + i);
        if (aw == 0)
            continue;
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        if (aw == ~0ull) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), sv);
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i));
        const __m256i av = Spread8(aw);
        // The 256-bit unpacks work inside each 128-bit half, so lo holds pixels 0, 1, 4, 5 and hi
        // holds 2, 3, 6, 7. The pack works in the same halves and restores the order without a
        // permute.
        const __m256i lo = MmxLanes256(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero),
                                       _mm256_unpacklo_epi8(av, zero));
        const __m256i hi = MmxLanes256(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero),
                                       _mm256_unpackhi_epi8(av, zero));
        __m256i r = _mm256_packus_epi16(lo, hi);
        // A 64-bit lane is exactly one pixel pair, so a single compare tells whether both its
        // alphas are 0. That replaces the shuffle and AND of the SSE2 form.
        r = Select256(_mm256_cmpeq_epi64(av, zero), dv, r);
        r = Select256(_mm256_cmpeq_epi64(av, ones), sv, r);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), r);
    }
    // The remaining 0 to 7 pixels start at a multiple of eight, so the narrower form sees the same
    // pairs.
    AlphaMmx32Sse2(d + 4 * i, s + 4 * i, a + i, pixels - i);
}

AVX2 void AlphaTable32Avx2(uint8_t* d, const uint8_t* s, const uint8_t* a, int pixels)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= pixels; i += 8) {
        const uint64_t aw = Load64(a + i);
        // Purely a saving, as in the SSE2 form: the table blend would return the destination or
        // the source itself for these groups.
        if (aw == 0)
            continue;
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        if (aw == ~0ull) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), sv);
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i));
        const __m256i av = Spread8(aw);
        const __m256i lo = TableLanes256(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero),
                                         _mm256_unpacklo_epi8(av, zero));
        const __m256i hi = TableLanes256(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero),
                                         _mm256_unpackhi_epi8(av, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), _mm256_packus_epi16(lo, hi));
    }
    // The SSE2 form takes one more group of four if there is one, and the portable form the last
    // pixels.
    AlphaTable32Sse2(d + 4 * i, s + 4 * i, a + i, pixels - i);
}

AVX2 void BlendMmxAvx2(uint8_t* d, const uint8_t* a, const uint8_t* b, int alpha, int bytes)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(255 - alpha));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(alpha));
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        // Reads a and b in full before the store, so d may be the same row as a here as well.
        const __m256i av = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(av, zero), wa),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(bv, zero), wb)), 8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(av, zero), wa),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(bv, zero), wb)), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    // Up to 31 bytes are left, at most one 16-byte group and then single bytes.
    BlendMmxSse2(d + i, a + i, b + i, alpha, bytes - i);
}

AVX2 void BlendTableAvx2(uint8_t* d, const uint8_t* a, const uint8_t* b, int alpha, int bytes)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w = _mm256_set1_epi16(static_cast<short>(alpha));
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i av = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        // One weight vector serves both halves because every lane has the same alpha.
        const __m256i lo = TableLanes256(_mm256_unpacklo_epi8(av, zero), _mm256_unpacklo_epi8(bv, zero), w);
        const __m256i hi = TableLanes256(_mm256_unpackhi_epi8(av, zero), _mm256_unpackhi_epi8(bv, zero), w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    BlendTableSse2(d + i, a + i, b + i, alpha, bytes - i);
}

template <bool Mmx>
AVX2 void Mask32Avx2(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= pixels; i += 8) {
        const __m256i av = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4 * i));
        const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4 * i));
        // Eight mask bytes are read at once, which the loop's test covers, since at least eight
        // pixels remain.
        const __m256i mv = Spread8(Load64(m + i));
        __m256i lo, hi;
        if constexpr (Mmx) {
            lo = MmxLanes256(_mm256_unpacklo_epi8(av, zero), _mm256_unpacklo_epi8(bv, zero),
                             _mm256_unpacklo_epi8(mv, zero));
            hi = MmxLanes256(_mm256_unpackhi_epi8(av, zero), _mm256_unpackhi_epi8(bv, zero),
                             _mm256_unpackhi_epi8(mv, zero));
        } else {
            lo = TableLanes256(_mm256_unpacklo_epi8(av, zero), _mm256_unpacklo_epi8(bv, zero),
                               _mm256_unpacklo_epi8(mv, zero));
            hi = TableLanes256(_mm256_unpackhi_epi8(av, zero), _mm256_unpackhi_epi8(bv, zero),
                               _mm256_unpackhi_epi8(mv, zero));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), _mm256_packus_epi16(lo, hi));
    }
    // The same Mmx argument is passed on, so the whole row uses one formula, and the parity of the
    // rest still matches the row.
    Mask32Sse2<Mmx>(d + 4 * i, a + 4 * i, b + 4 * i, m + i, pixels - i);
}

AVX2 void CombineRangeAvx2(uint32_t* out, const uint8_t* row, const uint8_t* alpha, int lo, int hi, int bpp)
{
    // Only 4-byte pixels have a wide form; 3-byte rows use the byte shifts of CombineRange and
    // give the same layout.
    if (bpp != 4) {
        CombineRange(out, row, alpha, lo, hi, bpp);
        return;
    }
    const int n = hi - lo + 1;
    row += 4 * static_cast<ptrdiff_t>(lo);
    alpha += lo;
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        _mm_prefetch(reinterpret_cast<const char*>(row + 4 * i) + kCombineAhead, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(alpha + i) + kCombineAhead / 4, _MM_HINT_T0);
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4 * i));
        // Widening puts each alpha in the low byte of its own 32-bit lane and the shift lifts it
        // to byte 3. The load takes 8 alpha bytes, all within the range.
        const __m256i a = _mm256_slli_epi32(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i))), 24);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(_mm256_and_si256(px, colour), a));
    }
    // The 4-byte load stays within the pixel, as rows of 3 bytes per pixel have left above.
    for (; i < n; ++i)
        out[i] = (Load32(row + 4 * i) & 0x00FFFFFFu) | (uint32_t(alpha[i]) << 24);
    // Repeats the last sample so that the pair load at the final column finds its right neighbour;
    // out needs n + 1 entries here too.
    out[n] = out[n - 1];
}

AVX2 void ZoomHAvx2(uint8_t* out, uint8_t* top, const uint8_t* row, const uint8_t* alpha, const ZoomColumns& cols,
                    int begin, int end, int bpp)
{
    if (begin >= end)
        return;
    if (cols.allLeft) {
        ZoomHLeft(out, top, row, alpha, cols, begin, end, bpp);
        return;
    }
    // Relies on left and right not decreasing, as in ZoomHSse2, since only this span of source
    // columns is put into the scratch row.
    const int lo = cols.left[begin];
    CombineRangeAvx2(cols.scratch, row, alpha, lo, cols.right[end - 1], bpp);
    const uint32_t* comb = cols.scratch - lo;
    const int32_t* left = cols.left;
    const uint16_t* wlp = cols.wl;
    const uint16_t* wrp = cols.wr;
    const uint16_t* mlp = cols.ml;
    const uint16_t* mrp = cols.mr;
    const int32_t* edges = cols.edges;
    const __m256i zero = _mm256_setzero_si256();
    int i = begin;
    // All weight loads below are unaligned ones, so an odd begin needs no single column first and
    // the arrays need no check.
    for (; i + 8 <= end; i += 8) {
        // Per 128-bit lane [tl tl' tr tr'] of columns (0, 1 | 2, 3) and (4, 5 | 6, 7),
        // so that the weights of four columns lie together.
        const __m128i u01 = _mm_unpacklo_epi32(LoadPair(comb, left[i]), LoadPair(comb, left[i + 1]));
        const __m128i u23 = _mm_unpacklo_epi32(LoadPair(comb, left[i + 2]), LoadPair(comb, left[i + 3]));
        const __m128i u45 = _mm_unpacklo_epi32(LoadPair(comb, left[i + 4]), LoadPair(comb, left[i + 5]));
        const __m128i u67 = _mm_unpacklo_epi32(LoadPair(comb, left[i + 6]), LoadPair(comb, left[i + 7]));
        // The low half of a takes columns 0 and 1, the high half columns 2 and 3. Unpacking the
        // low bytes then yields the left samples of columns 0 to 3 in order, matching 16
        // consecutive weights.
        const __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(u01), u23, 1);
        const __m256i b = _mm256_inserti128_si256(_mm256_castsi128_si256(u45), u67, 1);
        __m256i ha, hb;
        // Equal counts again mean that no column of the eight has fx 0 or 255, so every weight has
        // a multiplier.
        if (edges[i + 8] == edges[i]) {
            const __m256i* ml = reinterpret_cast<const __m256i*>(mlp + 4 * i);
            const __m256i* mr = reinterpret_cast<const __m256i*>(mrp + 4 * i);
            ha = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(a, zero), _mm256_loadu_si256(ml)),
                                  _mm256_mulhi_epu16(_mm256_unpackhi_epi8(a, zero), _mm256_loadu_si256(mr)));
            // One 256-bit load holds the weights of four columns, so ml + 1 and mr + 1 belong to
            // columns 4 to 7.
            hb = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(b, zero), _mm256_loadu_si256(ml + 1)),
                                  _mm256_mulhi_epu16(_mm256_unpackhi_epi8(b, zero), _mm256_loadu_si256(mr + 1)));
        } else {
            const __m256i* wl = reinterpret_cast<const __m256i*>(wlp + 4 * i);
            const __m256i* wr = reinterpret_cast<const __m256i*>(wrp + 4 * i);
            ha = _mm256_add_epi16(Div255Mul256(_mm256_unpacklo_epi8(a, zero), _mm256_loadu_si256(wl)),
                                  Div255Mul256(_mm256_unpackhi_epi8(a, zero), _mm256_loadu_si256(wr)));
            hb = _mm256_add_epi16(Div255Mul256(_mm256_unpacklo_epi8(b, zero), _mm256_loadu_si256(wl + 1)),
                                  Div255Mul256(_mm256_unpackhi_epi8(b, zero), _mm256_loadu_si256(wr + 1)));
        }
        // The pack gives columns (0, 1, 4, 5 | 2, 3, 6, 7).
        const __m256i h = _mm256_permute4x64_epi64(_mm256_packus_epi16(ha, hb), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), h);
        // Left alphas: lane 0 holds columns 0, 1, 4, 5 and lane 1 columns 2, 3, 6, 7.
        const __m256i t = _mm256_srli_epi32(_mm256_unpacklo_epi64(a, b), 24);
        const __m256i t16 = _mm256_packs_epi32(t, t);
        const __m256i t8 = _mm256_packus_epi16(t16, t16);
        // After the packs the low half begins with the alphas of columns 0, 1, 4, 5 and the high
        // half with 2, 3, 6, 7. Interleaving them two bytes at a time gives 0 to 7 in order.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(top + i),
                         _mm_unpacklo_epi16(_mm256_castsi256_si128(t8), _mm256_extracti128_si256(t8, 1)));
    }
    // The last 0 to 7 columns are done one by one from the same scratch row.
    for (; i < end; ++i)
        ZoomHColumn(out + 4 * i, top + i, comb + left[i], cols.fx[i]);
}

AVX2 inline __m256i AlphaLanes256(__m256i v)
{
    // The shuffles act in each 128-bit half separately, which is enough, because a pixel's four
    // lanes never straddle the halves.
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// ConstProductLanes in 256 bits.
AVX2 inline __m256i ConstProductLanes256(__m256i a, __m256i k1, bool whole)
{
    const __m256i x = _mm256_add_epi16(a, _mm256_min_epi16(a, _mm256_set1_epi16(1)));
    if (whole)
        return _mm256_min_epi16(x, _mm256_set1_epi16(255));
    // Reached only for k1 up to 255, where the product is at most 65280 and fits the lane.
    return _mm256_srli_epi16(_mm256_mullo_epi16(x, k1), 8);
}

// ZoomVGroups in 256 bits: eight pixels of 4 bytes a step, lighten aside.
template <Rows R, Meet M>
AVX2 int ZoomVGroupsAvx2(uint8_t* dst, uint8_t* plane, const uint8_t* h0, const uint8_t* h1, const uint8_t* top,
                         int fy, int constAlpha, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    // As in ZoomVGroups, these two matter only for Rows::Both, where fy is 1 to 254.
    const __m256i my = _mm256_set1_epi16(static_cast<short>(ByteScale(fy)));
    const __m256i miy = _mm256_set1_epi16(static_cast<short>(ByteScale(255 - fy)));
    const __m256i k1 = _mm256_set1_epi16(static_cast<short>(constAlpha + 1));
    const bool whole = constAlpha == 255;
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i colourLanes = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
    // Lighten is never instantiated here, so anything but Sampled means a constant alpha. From 254
    // up its product with a full alpha is 255, and the sample can be copied.
    const bool opaqueCopies = M == Meet::Sampled || constAlpha >= 254;
    const __m256i opaqueScale =
        _mm256_and_si256(_mm256_set1_epi16(static_cast<short>(ByteScale(constAlpha + 1))), colourLanes);
    const uint8_t* h = R == Rows::Lower ? h1 : h0;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        _mm_prefetch(reinterpret_cast<const char*>(dst + 4 * i) + kCombineAhead, _MM_HINT_T0);
        const uint64_t tw = Load64(top + i);
        if (tw == 0)
            continue;
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + 4 * i));
        __m256i slo = _mm256_unpacklo_epi8(v0, zero), shi = _mm256_unpackhi_epi8(v0, zero);
        __m256i alphas = v0;
        if constexpr (R == Rows::Both) {
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h1 + 4 * i));
            slo = _mm256_add_epi16(_mm256_mulhi_epu16(slo, miy),
                                   _mm256_mulhi_epu16(_mm256_unpacklo_epi8(v1, zero), my));
            shi = _mm256_add_epi16(_mm256_mulhi_epu16(shi, miy),
                                   _mm256_mulhi_epu16(_mm256_unpackhi_epi8(v1, zero), my));
            alphas = _mm256_and_si256(v0, v1);
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * i));
        bool opaque = false;
        // All eight top-left alphas must be 255 besides the interpolated ones, since a weight
        // wholly on the right sample can hide a top-left alpha of 0. The movemask is -1 when all
        // 32 bytes compared equal.
        if (tw == ~0ull) {
            opaque = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(alphas, colour),
                                                             _mm256_set1_epi32(-1))) == -1;
            if (opaque && opaqueCopies) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i),
                                    Select256(colour, _mm256_packus_epi16(slo, shi), dv));
                // The sampled alpha is 255 for all eight pixels, so each plane sum would be cut to
                // 255 anyway.
                if (plane)
                    std::memset(plane + i, 255, 8);
                continue;
            }
        }
        // Weight 0 for byte 3 and for the pixels whose top-left alpha is 0.
        __m256i mlo = colourLanes, mhi = colourLanes;
        // HasZeroByte on 64 bits: the masks are narrowed only if one of the eight pixels is not to
        // be drawn.
        if (((tw - 0x0101010101010101ull) & ~tw & 0x8080808080808080ull) != 0) {
            const __m256i t = Spread8(tw);
            mlo = _mm256_andnot_si256(_mm256_cmpeq_epi16(_mm256_unpacklo_epi8(t, zero), zero), colourLanes);
            mhi = _mm256_andnot_si256(_mm256_cmpeq_epi16(_mm256_unpackhi_epi8(t, zero), zero), colourLanes);
        }
        const __m256i dlo = _mm256_unpacklo_epi8(dv, zero), dhi = _mm256_unpackhi_epi8(dv, zero);
        __m256i rlo, rhi;
        if (opaque) {
            // Uses one common weight for the group; the fourth byte survives because its lanes in
            // opaqueScale are 0.
            rlo = ScaledTableLanes256(dlo, slo, opaqueScale);
            rhi = ScaledTableLanes256(dhi, shi, opaqueScale);
        } else {
            __m256i wlo = AlphaLanes256(slo), whi = AlphaLanes256(shi);
            if constexpr (M == Meet::Constant) {
                wlo = ConstProductLanes256(wlo, k1, whole);
                whi = ConstProductLanes256(whi, k1, whole);
            }
            // Masking the weight and not the result is enough, since weight 0 gives the
            // destination back unchanged.
            rlo = TableLanes256(dlo, slo, _mm256_and_si256(wlo, mlo));
            rhi = TableLanes256(dhi, shi, _mm256_and_si256(whi, mhi));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), _mm256_packus_epi16(rlo, rhi));
        if (plane) {
            // unpacklo/hi hold pixels (0, 1 | 4, 5) and (2, 3 | 6, 7).
            AddToPlane(plane + i, top + i, _mm256_castsi256_si128(slo), _mm256_castsi256_si128(shi));
            // The high halves hold pixels 4 to 7, so plane and top move on by four with them.
            AddToPlane(plane + i + 4, top + i + 4, _mm256_extracti128_si256(slo, 1), _mm256_extracti128_si256(shi, 1));
        }
    }
    return i;
}

template <Rows R>
AVX2 int ZoomVGroupsMeetingAvx2(uint8_t* dst, uint8_t* plane, const uint8_t* h0, const uint8_t* h1,
                                const uint8_t* top, int fy, int constAlpha, int count)
{
    // Picks the loop by whether a constant alpha is present; lighten never gets here, as ZoomVAvx2
    // sends it to the SSE2 form.
    if (constAlpha)
        return ZoomVGroupsAvx2<R, Meet::Constant>(dst, plane, h0, h1, top, fy, constAlpha, count);
    return ZoomVGroupsAvx2<R, Meet::Sampled>(dst, plane, h0, h1, top, fy, constAlpha, count);
}

// The lighten mode and 3-byte pixels take the 4-pixel form.
AVX2 void ZoomVAvx2(uint8_t* dst, uint8_t* plane, const uint8_t* h0, const uint8_t* h1,
                    const uint8_t* top, int fy, int constAlpha, bool lighten, int count, int bpp)
{
    if (bpp != 4 || lighten) {
        ZoomVSse2(dst, plane, h0, h1, top, fy, constAlpha, lighten, count, bpp);
        return;
    }
    int i;
    // fy 0 and 255 have to be split off here too, because a row weight of 255 has no multiplier in
    // the Both loop.
    if (fy == 0)
        i = ZoomVGroupsMeetingAvx2<Rows::Upper>(dst, plane, h0, h1, top, fy, constAlpha, count);
    else if (fy == 255)
        i = ZoomVGroupsMeetingAvx2<Rows::Lower>(dst, plane, h0, h1, top, fy, constAlpha, count);
    else
        i = ZoomVGroupsMeetingAvx2<Rows::Both>(dst, plane, h0, h1, top, fy, constAlpha, count);
    // The 0 to 7 pixels left over go on with lighten false and 4 bytes per pixel, the only case
    // that passes the test at the top.
    ZoomVSse2(dst + 4 * i, plane ? plane + i : nullptr, h0 + 4 * i, h1 + 4 * i, top + i, fy, constAlpha, false,
              count - i, 4);
}
AVX2 void ZoomPointAvx2(uint8_t* dst, uint8_t* plane, const uint8_t* row, const uint8_t* alpha, const int32_t* left,
                        int constAlpha, int count, int bpp)
{
    // The 3-byte case goes straight to the portable form, the same choice ZoomPointSse2 makes.
    if (bpp != 4) {
        ZoomPointPortable(dst, plane, row, alpha, left, constAlpha, count, bpp);
        return;
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k1 = _mm256_set1_epi16(static_cast<short>(constAlpha + 1));
    const bool whole = constAlpha == 255;
    const __m256i keep4th = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Collects the eight source alphas through left, with column i in the lowest byte, so that
        // Spread8 puts each over its own pixel.
        uint64_t tw = 0;
        for (int k = 0; k < 8; ++k)
            tw |= static_cast<uint64_t>(alpha[left[i + k]]) << (8 * k);
        if (tw == 0)
            continue;
        // The setr form takes the lowest lane first, the opposite order to the _mm_set_epi32 call
        // in ZoomPointSse2.
        const __m256i sv = _mm256_setr_epi32(
            static_cast<int>(Load32(row + 4 * left[i])), static_cast<int>(Load32(row + 4 * left[i + 1])),
            static_cast<int>(Load32(row + 4 * left[i + 2])), static_cast<int>(Load32(row + 4 * left[i + 3])),
            static_cast<int>(Load32(row + 4 * left[i + 4])), static_cast<int>(Load32(row + 4 * left[i + 5])),
            static_cast<int>(Load32(row + 4 * left[i + 6])), static_cast<int>(Load32(row + 4 * left[i + 7])));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * i));
        const __m256i av = Spread8(tw);
        __m256i alo = _mm256_unpacklo_epi8(av, zero), ahi = _mm256_unpackhi_epi8(av, zero);
        if (constAlpha) {
            alo = ConstProductLanes256(alo, k1, whole);
            ahi = ConstProductLanes256(ahi, k1, whole);
        }
        const __m256i rlo = TableLanes256(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), alo);
        const __m256i rhi = TableLanes256(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), ahi);
        // Puts the destination's fourth byte back, since the blend covered all four bytes of each
        // pixel.
        __m256i r = Select256(keep4th, dv, _mm256_packus_epi16(rlo, rhi));
        r = Select256(_mm256_cmpeq_epi32(av, zero), dv, r);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), r);
        if (plane) {
            for (int k = 0; k < 8; ++k) {
                // Takes the alphas out of tw again, before any constant product, so the plane gets
                // the source's own alpha, saturating at 255.
                const uint32_t v = plane[i + k] + ((tw >> (8 * k)) & 255);
                plane[i + k] = static_cast<uint8_t>(v > 255 ? 255 : v);
            }
        }
    }
    // Source columns in left are absolute, so row and alpha go on unchanged while the destination
    // side advances.
    ZoomPointSse2(dst + 4 * i, plane ? plane + i : nullptr, row, alpha, left + i, constAlpha, count - i, 4);
}

#undef AVX2

}  // namespace

// Gives the table for a level without asking whether the processor can run it, so callers must
// compare with DetectedSimdLevel first, as SetSimdLevel does.
const Kernels* KernelsFor(SimdLevel level)
{
    // The entries are matched to the members of Kernels by position alone. Several members share a
    // signature, so a swapped pair, such as Mask32Sse2<true> and Mask32Sse2<false>, would compile
    // and blend with the wrong formula.
    static const Kernels sse2{AlphaProductSse2, AlphaMmx32Sse2, AlphaTable32Sse2, BlendMmxSse2, BlendTableSse2,
                              Mask32Sse2<true>, Mask32Sse2<false>, ZoomHSse2, ZoomVSse2, ZoomPointSse2};
    // The alpha product has no 256-bit form, so the AVX2 table takes the SSE2 one.
    static const Kernels avx2{AlphaProductSse2, AlphaMmx32Avx2, AlphaTable32Avx2, BlendMmxAvx2, BlendTableAvx2,
                              Mask32Avx2<true>, Mask32Avx2<false>, ZoomHAvx2, ZoomVAvx2, ZoomPointAvx2};
    static const Kernels portable{AlphaProductPortable, AlphaMmx32Portable, AlphaTable32Portable, BlendMmxPortable,
                                  BlendTablePortable, MaskMmx32Portable, MaskTable32Portable,
                                  ZoomHPortable, ZoomVPortable, ZoomPointPortable};
    switch (level) {
    case SimdLevel::Portable: return &portable;
    case SimdLevel::Sse2: return &sse2;
    case SimdLevel::Avx2: return &avx2;
    }
    // Reached only for a value outside the three enumerators, such as one cast from another
    // integer.
    return nullptr;
}

SimdLevel DetectedSimdLevel()
{
    // A static local is initialised once, even with several threads calling, so the processor is
    // asked a single time and later calls just read the answer.
    static const SimdLevel level = [] {
        // Prepares the data that __builtin_cpu_supports reads, which matters if the first call
        // comes from another static object's constructor.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2;
    }();
    return level;
}

}  // namespace pixelrows

#endif
