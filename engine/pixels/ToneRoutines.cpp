// Tints, inversion, grey, noise and the plane display: the routines that
// change a picture in place, each one template per format over the clipped
// rectangle. The 8888 tint runs eight pixels a step with AVX2 where the
// processor has it, then four with SSE2, then one; the 8888 grey four with
// SSE2. A row of any width takes all three, with the same results.
#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/BlendRows.h"
#include "engine/pixels/CopyBlit.h"
#include "engine/pixels/NoiseRandom.h"
#include "engine/pixels/TonePixels.h"
#include "engine/util/CLogFile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Changes pictures in place by tinting, inverting, greying or adding noise, and shows an alpha
// plane as grey. A surface method clips its rectangle if it takes one, locks the surface,
// describes the area as a BlitRect through Whole or Clipped, lets VisitSurfaceFormat pick the
// template for the pixel format, and unlocks. The CDIB methods run the same templates on their own
// bits without a lock. For 8888 tints and greys, vector rows go first and return how many pixels
// they did, and the scalar loop finishes the row.
std::uint32_t g_dwNoiseRandom = 1;

namespace {

using pixels::BlitRect;
using DibTraits = platform::PixelTraits<platform::kPixelFormatDib>;

#if defined(__SSE2__)
// floor(x / 255) for x <= 65025 in each 16-bit lane: (x + 1 + (x >> 8)) >> 8.
inline __m128i Div255(__m128i x)
{
    // The largest sum is 65025 + 1 + 254 = 65280, which still fits 16 bits. The shifts must be
    // logical, because lanes above 32767 would count as negative in an arithmetic shift.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// d - floor(d * a / 255) + floor(k * a / 255) per colour byte, four pixels a step.
int TintRow8888(std::uint8_t* d, int width, std::uint32_t colour, std::uint32_t a)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(a));
    // The colour's share is the same for each pixel, so it is looked up once per row. The table is
    // indexed by value * 256 + alpha.
    const short kb = g_BlendMul[(colour & 0xFF) * 256 + a];
    const short kg = g_BlendMul[((colour >> 8) & 0xFF) * 256 + a];
    const short kr = g_BlendMul[((colour >> 16) & 0xFF) * 256 + a];
    // The lanes follow the bytes in memory: blue, green, red, then the fourth byte, which gets
    // nothing added.
    const __m128i kq = _mm_setr_epi16(kb, kg, kr, 0, kb, kg, kr, 0);
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(d + 4 * x);
        const __m128i v = _mm_loadu_si128(p);
        const __m128i lo = _mm_unpacklo_epi8(v, zero);
        const __m128i hi = _mm_unpackhi_epi8(v, zero);
        // The low 16 bits of the product are exact, as a byte times a byte is at most 65025. For d
        // = 200, k = 100 and a = 128 the lane becomes 200 - 100 + 50 = 150.
        const __m128i rlo = _mm_add_epi16(_mm_sub_epi16(lo, Div255(_mm_mullo_epi16(lo, alpha))), kq);
        const __m128i rhi = _mm_add_epi16(_mm_sub_epi16(hi, Div255(_mm_mullo_epi16(hi, alpha))), kq);
        // No colour lane passes 255, since the kept part is at most 255 - a and the added part at
        // most a, so the pack does not saturate. The mask then clears the fourth byte, as the
        // scalar formula does.
        _mm_storeu_si128(p, _mm_and_si128(_mm_packus_epi16(rlo, rhi), colourBytes));
    }
    // A multiple of four, and 0 for a row narrower than that; the caller draws the rest.
    return x;
}

#if defined(__x86_64__) || defined(__i386__)
// The target attribute allows AVX2 instructions here even if the rest of the build does without
// them. Such functions may run only behind a check of the processor's level, as in TintRect.
__attribute__((target("avx2"))) inline __m256i Div255Avx2(__m256i x)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// The same eight pixels a step where the processor has AVX2.
__attribute__((target("avx2"))) int TintRow8888Avx2(std::uint8_t* d, int width, std::uint32_t colour,
                                                     std::uint32_t a)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi16(static_cast<short>(a));
    const short kb = g_BlendMul[(colour & 0xFF) * 256 + a];
    const short kg = g_BlendMul[((colour >> 8) & 0xFF) * 256 + a];
    const short kr = g_BlendMul[((colour >> 16) & 0xFF) * 256 + a];
    const __m256i kq = _mm256_setr_epi16(kb, kg, kr, 0, kb, kg, kr, 0, kb, kg, kr, 0, kb, kg, kr, 0);
    const __m256i colourBytes = _mm256_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(d + 4 * x);
        const __m256i v = _mm256_loadu_si256(p);
        // Unpacking works per 128-bit half, so lo holds pixels 0, 1, 4, 5 and hi holds 2, 3, 6, 7.
        // The pack below joins them per half again, which restores the order 0 to 7.
        const __m256i lo = _mm256_unpacklo_epi8(v, zero);
        const __m256i hi = _mm256_unpackhi_epi8(v, zero);
        const __m256i rlo = _mm256_add_epi16(_mm256_sub_epi16(lo, Div255Avx2(_mm256_mullo_epi16(lo, alpha))), kq);
        const __m256i rhi = _mm256_add_epi16(_mm256_sub_epi16(hi, Div255Avx2(_mm256_mullo_epi16(hi, alpha))), kq);
        // The pack works within 128-bit halves, as the unpacks did.
        _mm256_storeu_si256(p, _mm256_and_si256(_mm256_packus_epi16(rlo, rhi), colourBytes));
    }
    return x;
}
#endif

// (B + G + R) / 3 into the three colour bytes, four pixels a step.
int GreyRow8888(std::uint8_t* d, int width)
{
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    // The factor fills only the low half of each 32-bit lane, where the sum lies. The high-half
    // multiply shifts by 16 and the shift after it by one more: a sum of 765 gives 510, then 255.
    const __m128i third = _mm_set1_epi32(0xAAAB);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(d + 4 * x);
        const __m128i v = _mm_loadu_si128(p);
        const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(v, byteMask),
                                                        _mm_and_si128(_mm_srli_epi32(v, 8), byteMask)),
                                          _mm_and_si128(_mm_srli_epi32(v, 16), byteMask));
        // The sum is below 2^16, so the high halves stay 0: floor(s / 3) = (s * 0xAAAB) >> 17.
        const __m128i g = _mm_srli_epi32(_mm_mulhi_epu16(sum, third), 1);
        // The average is at most 255, so the three copies do not overlap, and the fourth byte
        // becomes 0.
        _mm_storeu_si128(p, _mm_or_si128(_mm_or_si128(g, _mm_slli_epi32(g, 8)), _mm_slli_epi32(g, 16)));
    }
    return x;
}
#endif

// Colour must already be in format T. Each stage starts where the one before stopped: with AVX2 a
// row of 15 pixels is done as 8, then 4, then 3 single ones.
template <class T>
void TintRect(const BlitRect& r, std::uint32_t colour, std::uint32_t a)
{
    for (int j = 0; j < r.height; ++j) {
        std::uint8_t* d = r.DstRow<T>(j);
        int i = 0;
#if defined(__SSE2__)
        // The blend rows' level also chooses these rows, so tests that force
        // a level reach every path.
        const pixelrows::SimdLevel level = pixelrows::ActiveSimdLevel();
        if constexpr (T::kBytes == 4) {
#if defined(__x86_64__) || defined(__i386__)
            if (level >= pixelrows::SimdLevel::Avx2)
                i = TintRow8888Avx2(d, r.width, colour, a);
#endif
            // Added to i rather than assigned, because the count returned is relative to the
            // shifted row start.
            if (level >= pixelrows::SimdLevel::Sse2)
                i += TintRow8888(d + 4 * i, r.width - i, colour, a);
        }
#endif
        for (d += i * T::kBytes; i < r.width; ++i, d += T::kBytes)
            T::Store(d, pixels::TintPixel<T>(T::Load(d), colour, a));
    }
}

// Running it twice brings the colour bits back, as each run flips all of them.
template <class T>
void InvertRect(const BlitRect& r)
{
    for (int j = 0; j < r.height; ++j) {
        std::uint8_t* d = r.DstRow<T>(j);
        for (int i = 0; i < r.width; ++i, d += T::kBytes)
            T::Store(d, pixels::InvertPixel<T>(T::Load(d)));
    }
}

template <class T>
void GreyRect(const BlitRect& r)
{
    for (int j = 0; j < r.height; ++j) {
        std::uint8_t* d = r.DstRow<T>(j);
        int i = 0;
#if defined(__SSE2__)
        // Other formats skip this at compile time, since GreyRow8888 reads four-byte pixels.
        if constexpr (T::kBytes == 4)
            if (pixelrows::ActiveSimdLevel() >= pixelrows::SimdLevel::Sse2)
                i = GreyRow8888(d, r.width);
#endif
        for (d += i * T::kBytes; i < r.width; ++i, d += T::kBytes)
            T::Store(d, pixels::GreyPixel<T>(pixels::GreyLevel<T>(T::Load(d))));
    }
}

// Pairs of pixels from the left edge share one draw; an odd last column stays.
template <class T>
void NoiseRect(const BlitRect& r)
{
    // Pairs are counted from the clipped left edge, so a width of 7 takes three draws per row and
    // leaves the seventh column as it was.
    const int pairs = r.width / 2;
    for (int j = 0; j < r.height; ++j) {
        std::uint8_t* d = r.DstRow<T>(j);
        for (int i = 0; i < pairs; ++i, d += 2 * T::kBytes) {
            const std::uint32_t grey = pixels::GreyPixel<T>(NoiseRandom());
            T::Store(d, grey);
            T::Store(d + T::kBytes, grey);
        }
    }
}

// The plane's bytes from (r.sx, r.sy) as grey; 8888 keeps its fourth byte.
template <class T>
void PlaneGreyRect(const BlitRect& r, const CAlphaPlane& plane)
{
    for (int j = 0; j < r.height; ++j) {
        std::uint8_t* d = r.DstRow<T>(j);
        // r.sx and r.sy are the plane position after clipping, so plane and picture stay aligned
        // when the left or top is cut off.
        const std::uint8_t* a = plane.GetLine(r.sy + j) + r.sx;
        for (int i = 0; i < r.width; ++i, d += T::kBytes) {
            std::uint32_t v = pixels::GreyPixel<T>(a[i]);
            // The grey value has a zero fourth byte, so the old one can be merged in with an OR.
            // It has to be read before the store below overwrites it.
            if constexpr (T::kBytes == 4)
                v |= T::Load(d) & 0xFF000000u;
            T::Store(d, v);
        }
    }
}

// The source fields keep their initial values, as the routines here read no second picture through
// the BlitRect.
BlitRect Whole(std::uint8_t* bits, std::ptrdiff_t pitch, int width, int height)
{
    BlitRect r;
    r.dst = bits;
    r.dstPitch = pitch;
    r.width = width;
    r.height = height;
    return r;
}

// Takes the position and size ClipBlt left in the record, so it must be called after a successful
// clip.
BlitRect Clipped(std::uint8_t* bits, std::ptrdiff_t pitch, const BlitRecord& rec)
{
    BlitRect r = Whole(bits, pitch, rec.outWidth, rec.outHeight);
    r.dx = rec.outDx;
    r.dy = rec.outDy;
    r.sx = rec.outSx;
    r.sy = rec.outSy;
    return r;
}

// The tint's rectangle: a source of the picture's own size, the rectangle as source rectangle.
BlitRecord TintRecord(int x, int y, int w, int h, int width, int height)
{
    return MakeBlitRecord(x, y, w, h, width, height, x, y, width, height);
}

}  // namespace

int CDirectDrawSurface::ColorBlend(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (m_pixelFormat == 0)
        return CDIB::ColorBlend(alpha, red, green, blue);
    std::uint8_t* bits = Lock();
    if (bits == nullptr) {
        // Unlock is called after a failed Lock too, so the two calls stay paired on every path.
        Unlock();
        return 1;
    }
    const BlitRect r = Whole(bits, GetPitch(), GetWidth(), GetHeight());
    VisitSurfaceFormat(m_pixelFormat, [&](auto t) {
        using T = decltype(t);
        // The colour is converted to the surface's format once, before the rows, so TintPixel can
        // mix field by field.
        TintRect<T>(r, T::FromRgb(red, green, blue), alpha);
    });
    Unlock();
    return 0;
}

int CDirectDrawSurface::ColorBlendRect(int x, int y, int w, int h, std::uint8_t alpha, std::uint8_t red,
                                       std::uint8_t green, std::uint8_t blue)
{
    if (m_pixelFormat == 0)
        return CDIB::ColorBlendRect(x, y, w, h, alpha, red, green, blue);
    BlitRecord rec = TintRecord(x, y, w, h, GetWidth(), GetHeight());
    // A rectangle with nothing left to draw returns 1 here, while the CDIB version returns 0 for
    // it. Clipping comes before the lock, so there is nothing to release.
    if (!ClipBlt(rec))
        return 1;
    std::uint8_t* bits = Lock();
    if (bits == nullptr) {
        Unlock();
        return 1;
    }
    const BlitRect r = Clipped(bits, GetPitch(), rec);
    VisitSurfaceFormat(m_pixelFormat, [&](auto t) {
        using T = decltype(t);
        TintRect<T>(r, T::FromRgb(red, green, blue), alpha);
    });
    Unlock();
    return 0;
}

// There is no result to check: if the lock gives no bits, the picture simply stays as it was.
void CDirectDrawSurface::NegaPosi()
{
    if (m_pixelFormat == 0) {
        CDIB::NegaPosi();
        return;
    }
    std::uint8_t* bits = Lock();
    if (bits != nullptr) {
        const BlitRect r = Whole(bits, GetPitch(), GetWidth(), GetHeight());
        VisitSurfaceFormat(m_pixelFormat, [&](auto t) { InvertRect<decltype(t)>(r); });
    }
    Unlock();
}

int CDirectDrawSurface::MonoTone()
{
    // Format 0 has no grey routine in CDIB to fall back on, so it is reported as a failure.
    if (m_pixelFormat == 0)
        return 1;
    std::uint8_t* bits = Lock();
    if (bits == nullptr) {
        Unlock();
        return 1;
    }
    const BlitRect r = Whole(bits, GetPitch(), GetWidth(), GetHeight());
    // When the visit returns false, the format code is logged, and the call still unlocks and
    // returns 0.
    if (!VisitSurfaceFormat(m_pixelFormat, [&](auto t) { GreyRect<decltype(t)>(r); }))
        EngineLog().Printf("CDirectDrawSurface::MonoToneで謎のピクセルフォーマットが… %d", m_pixelFormat);
    Unlock();
    return 0;
}

// Returns 1 only when the lock gives no bits. Format 0 and a rectangle clipped away both count as
// success with nothing drawn.
int CDirectDrawSurface::Noise(int x, int y, int w, int h)
{
    if (m_pixelFormat == 0)
        return 0;
    BlitRecord rec = MakeFillRecord(x, y, w, h, GetWidth(), GetHeight());
    if (!ClipBlt(rec))
        return 0;
    std::uint8_t* bits = Lock();
    if (bits == nullptr) {
        Unlock();
        return 1;
    }
    const BlitRect r = Clipped(bits, GetPitch(), rec);
    if (!VisitSurfaceFormat(m_pixelFormat, [&](auto t) { NoiseRect<decltype(t)>(r); }))
        EngineLog().Printf("CDirectDrawSurface::Noiseで謎のピクセルフォーマットが… %d", m_pixelFormat);
    Unlock();
    return 0;
}

int CDirectDrawSurface::DrawAlphaPlane(int dx, int dy, int w, int h, const CAlphaPlane* plane, int sx, int sy)
{
    if (m_pixelFormat == 0)
        return 0;
    // Checked before the plane's size is read for the record below.
    if (plane == nullptr || plane->IsEmpty())
        return 1;
    // The rectangle is described against both the surface and the plane, so that clipping can keep
    // the reads inside the plane as well as the writes inside the surface.
    BlitRecord rec =
        MakeBlitRecord(dx, dy, w, h, GetWidth(), GetHeight(), sx, sy, plane->GetWidth(), plane->GetHeight());
    if (!ClipBlt(rec))
        return 1;
    std::uint8_t* bits = Lock();
    if (bits == nullptr) {
        Unlock();
        return 1;
    }
    const BlitRect r = Clipped(bits, GetPitch(), rec);
    VisitSurfaceFormat(m_pixelFormat, [&](auto t) { PlaneGreyRect<decltype(t)>(r, *plane); });
    Unlock();
    return 0;
}

int CDIB::ColorBlend(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (m_bits == nullptr)
        return 1;
    TintRect<DibTraits>(Whole(m_bits, m_stride, m_width, m_height), DibTraits::FromRgb(red, green, blue), alpha);
    return 0;
}

// Missing bits are tested before clipping and return 1. After that the result is 0, whether or not
// any of the rectangle was left to tint.
int CDIB::ColorBlendRect(int x, int y, int w, int h, std::uint8_t alpha, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue)
{
    if (m_bits == nullptr)
        return 1;
    BlitRecord rec = TintRecord(x, y, w, h, m_width, m_height);
    if (ClipBlt(rec))
        TintRect<DibTraits>(Clipped(m_bits, m_stride, rec), DibTraits::FromRgb(red, green, blue), alpha);
    return 0;
}

// Does nothing when there are no bits, and like the surface version reports nothing.
void CDIB::NegaPosi()
{
    if (m_bits != nullptr)
        InvertRect<DibTraits>(Whole(m_bits, m_stride, m_width, m_height));
}
