/*
 * Turns rule-picture bytes into mask bytes for two transitions: a cross-fade mask computed anew at
 * each level, and a threshold mask that builds up over successive calls. The row functions handle
 * blocks of 16 bytes with SSE2 where it is active and leave the remainder to the portable
 * versions, which work from a table of the single-value formulas. RuleBytes supplies the rule at
 * the size the rows expect.
 */
#include "game/presentation/transition/RuleMask.h"

#include "engine/graphics/CAlphaPlane.h"
#include "engine/pixels/BlendRows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rulemask {

// The mask climbs from 0 to r over the first 256 levels and from r towards full over the rest. For
// r = 100, level 128 gives 50 on both paths; level 384 gives 178 plain and 177 with mmx. At 511
// the plain path reaches 255 for every r, the mmx path 254 unless r is 255.
std::uint8_t ImageCrossMask(int r, int level, bool mmx)
{
    if (level <= 255)
        return static_cast<std::uint8_t>(mmx ? (r * level) >> 8 : r * level / 255);
    const int l = level - 256;
    return static_cast<std::uint8_t>(mmx ? (255 * l + r * (256 - l)) >> 8 : r - r * l / 255 + l);
}

std::uint8_t BlindEdgeValue(int v, int edgeMode)
{
    if (edgeMode == 0)
        return v >= 255 ? 255 : 0;
    if (v > 255)
        return 255;
    // The ramp runs from 46 at v = 236 to exactly 255 at v = 255, so it joins the full value above
    // without a jump.
    if (v >= 236)
        return static_cast<std::uint8_t>(46 + 11 * (v - 236));
    return 0;
}

void ImageCrossRowPortable(std::uint8_t* mask, const std::uint8_t* rule, std::size_t count, int level, bool mmx)
{
    // One level for the whole row: the formula becomes a table over the
    // 256 rule values.
    std::uint8_t table[256];
    for (int r = 0; r < 256; ++r)
        table[r] = ImageCrossMask(r, level, mmx);
    for (std::size_t i = 0; i < count; ++i)
        mask[i] = table[rule[i]];
}

void BlindRowPortable(std::uint8_t* mask, const std::uint8_t* rule, std::size_t count, int level, int edgeMode)
{
    std::uint8_t table[256];
    for (int r = 0; r < 256; ++r)
        table[r] = BlindEdgeValue(r + level, edgeMode);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t v = table[rule[i]];
        // A 0 from the table keeps the old byte, so pixels set by earlier calls stay set and the
        // caller must clear the mask before a new run.
        mask[i] = v ? v : mask[i];
    }
}

#if defined(__SSE2__)
namespace {

// floor(x * y / 255) for 16-bit lanes holding byte products.
inline __m128i Div255Mul(__m128i x, __m128i y)
{
    // The product is at most 65025, so adding 1 still fits an unsigned lane. Multiplying by 257
    // and keeping the high half then gives the exact quotient: 254 yields 0 and 255 yields 1.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(1));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// The mask of eight rule values in 16-bit lanes.
inline __m128i ImageCross16(__m128i r, int level, bool mmx)
{
    if (level <= 255) {
        const __m128i l = _mm_set1_epi16(static_cast<short>(level));
        return mmx ? _mm_srli_epi16(_mm_mullo_epi16(r, l), 8) : Div255Mul(r, l);
    }
    const __m128i l = _mm_set1_epi16(static_cast<short>(level - 256));
    if (mmx) {
        // (255 l + r (256 - l)) >> 8 is r + ((l (255 - r)) >> 8), which stays
        // within 16 bits.
        const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), r);
        return _mm_add_epi16(r, _mm_srli_epi16(_mm_mullo_epi16(l, rest), 8));
    }
    return _mm_add_epi16(_mm_sub_epi16(r, Div255Mul(r, l)), l);
}

}  // namespace
#endif

void ImageCrossRow(std::uint8_t* mask, const std::uint8_t* rule, std::size_t count, int level, bool mmx)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    if (pixelrows::ActiveSimdLevel() >= pixelrows::SimdLevel::Sse2) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= count; i += 16) {
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rule + i));
            const __m128i lo = ImageCross16(_mm_unpacklo_epi8(r, zero), level, mmx);
            const __m128i hi = ImageCross16(_mm_unpackhi_epi8(r, zero), level, mmx);
            // Every lane is already within 0..255, so the saturating pack changes no value.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + i), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    // Handles the last 0 to 15 bytes, or the whole row when the SSE2 loop did not run.
    ImageCrossRowPortable(mask + i, rule + i, count - i, level, mmx);
}

void BlindRow(std::uint8_t* mask, const std::uint8_t* rule, std::size_t count, int level, int edgeMode)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Levels outside 0..255 go to the portable code, since 255 - level has to fit in a byte for
    // the hard-edge comparison.
    if (pixelrows::ActiveSimdLevel() >= pixelrows::SimdLevel::Sse2 && level >= 0 && level <= 255) {
        if (edgeMode == 0) {
            // r + level >= 255: r >= 255 - level.
            const __m128i t = _mm_set1_epi8(static_cast<char>(255 - level));
            for (; i + 16 <= count; i += 16) {
                const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rule + i));
                // SSE2 has no unsigned byte comparison; the maximum of r and t equals r exactly
                // when r >= t. The resulting 0xFF is also the mask value, so a plain OR stores it.
                const __m128i set = _mm_cmpeq_epi8(_mm_max_epu8(r, t), r);
                __m128i* m = reinterpret_cast<__m128i*>(mask + i);
                _mm_storeu_si128(m, _mm_or_si128(_mm_loadu_si128(m), set));
            }
        } else {
            const __m128i zero = _mm_setzero_si128();
            const __m128i offset = _mm_set1_epi16(static_cast<short>(level - 236));
            auto ramp = [&](__m128i r, __m128i& set) {
                const __m128i t = _mm_add_epi16(r, offset);  // v - 236
                set = _mm_cmpgt_epi16(t, _mm_set1_epi16(-1));
                const __m128i v = _mm_add_epi16(_mm_set1_epi16(46), _mm_mullo_epi16(t, _mm_set1_epi16(11)));
                // Values above 255 need no case of their own: v = 256 gives 46 + 220 = 266, which
                // is cut to 255.
                return _mm_min_epi16(v, _mm_set1_epi16(255));
            };
            for (; i + 16 <= count; i += 16) {
                const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rule + i));
                __m128i setLo, setHi;
                const __m128i lo = ramp(_mm_unpacklo_epi8(r, zero), setLo);
                const __m128i hi = ramp(_mm_unpackhi_epi8(r, zero), setHi);
                const __m128i value = _mm_packus_epi16(lo, hi);
                // The signed pack keeps -1 as 0xFF and 0 as 0, giving a byte selector between the
                // new values and the old mask. Lanes below the ramp hold meaningless values that
                // it discards.
                const __m128i set = _mm_packs_epi16(setLo, setHi);
                __m128i* m = reinterpret_cast<__m128i*>(mask + i);
                const __m128i old = _mm_loadu_si128(m);
                _mm_storeu_si128(m, _mm_or_si128(_mm_and_si128(set, value), _mm_andnot_si128(set, old)));
            }
        }
    }
#endif
    BlindRowPortable(mask + i, rule + i, count - i, level, edgeMode);
}

// A size of 0 or less leaves the object empty, with null data.
void RuleBytes::Assign(const CAlphaPlane* plane, int width, int height)
{
    Clear();
    if (width <= 0 || height <= 0)
        return;
    m_size = static_cast<std::size_t>(width) * height;
    if (plane && !plane->IsEmpty() && plane->GetWidth() == width && plane->GetHeight() == height) {
        // The bytes are borrowed, not copied, so the plane must outlive their use and keep its
        // buffer.
        m_data = plane->GetBits();
        return;
    }
    m_copy.assign(m_size, 0);
    if (plane && !plane->IsEmpty()) {
        const int w = std::min(width, plane->GetWidth());
        const int h = std::min(height, plane->GetHeight());
        for (int y = 0; y < h; ++y)
            std::memcpy(&m_copy[static_cast<std::size_t>(y) * width], plane->GetLine(y), static_cast<std::size_t>(w));
    }
    m_data = m_copy.data();
}

void RuleBytes::Clear()
{
    m_copy.clear();
    m_copy.shrink_to_fit();
    m_data = nullptr;
    m_size = 0;
}

}  // namespace rulemask
