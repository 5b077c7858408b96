// Row kernels of the alpha, blend, mask and zoom blits. Each kernel works on
// plain row pointers, so the surface operations only walk rows and pick a
// kernel; the kernels come in a portable form and in SSE2 and AVX2 forms that
// give the very same bytes: for every product x of two bytes, x / 255 rounded
// down is (x + 1 + (x >> 8)) >> 8 and also ((x + 1) * 257) >> 16, so the
// tables' values come out of 16-bit lanes exactly.
#pragma once

#include <cstdint>

namespace pixelrows {

// floor(x / 255) for 0 <= x <= 65025.
constexpr int Div255(int x) { return (x + 1 + (x >> 8)) >> 8; }

// The table blend multiply[s][a] + inverse[d][a], without the tables.
constexpr int TableBlend(int d, int s, int a) { return d - Div255(d * a) + Div255(s * a); }

// Bilinear of BlendTables.h without the product table; one step weighs by
// 255 - f and f.
constexpr int BilinearStep(int a, int b, int f) { return Div255(a * (255 - f)) + Div255(b * f); }
constexpr int Bilinear(int fx, int fy, int tl, int tr, int bl, int br)
{
    return BilinearStep(BilinearStep(tl, tr, fx), BilinearStep(bl, br, fx), fy);
}

// The zoom blits sample bilinearly in two passes that give Bilinear's bytes:
// the horizontal pass turns one source row into r0 = P[tl][255 - fx] +
// P[tr][fx] per channel for every destination column (the alpha interpolated
// in byte 3), so destination rows that share a source row share the pass; the
// vertical pass combines two such rows with 255 - fy and fy and blends.
struct ZoomColumns {
    const int32_t* left;   // source column c of each destination column
    const int32_t* right;  // min(c + 1, last): the edge sample repeats
    const uint8_t* fx;     // 0..255
    const uint16_t* wl;    // per column 255 - fx four times
    const uint16_t* wr;    // per column fx four times
    const uint16_t* ml;    // per column ByteScale(255 - fx) four times
    const uint16_t* mr;    // per column ByteScale(fx) four times
    const int32_t* edges;  // per column, how many columns before it have fx 0 or 255 (count + 1 entries)
    int last;              // the last column the samples may use
    bool allLeft;          // every fx is 0: only the left samples weigh
    uint32_t* scratch;     // last - left[0] + 2 entries for the vector passes
};

// For one weight w of 0..254, floor(x * w / 255) = (x * M) >> 16 for every
// byte x, with M = ceil(w * 65536 / 255): x * (M / 65536 - w / 255) stays
// below 255 / 65536, less than the 1 / 255 that a fraction of x * w / 255
// lies below the next integer. So where neither weight of a step is 255, the
// step takes one high multiply per product. 0 for 255, which has no M.
constexpr int ByteScale(int w) { return w >= 255 ? 0 : (w * 65536 + 254) / 255; }

struct Kernels {
    // BitBltAlpha's per-pixel alpha: min(((p + (p != 0)) * (a + (a != 0))) >> 8, 255).
    void (*alphaProduct)(uint8_t* out, const uint8_t* p, int alpha, int pixels);
    // 8888, one alpha byte per pixel. The MMX form applies the group rule to
    // pixel pairs from the row's start and the table blend to an odd last pixel.
    void (*alphaMmx32)(uint8_t* d, const uint8_t* s, const uint8_t* a, int pixels);
    void (*alphaTable32)(uint8_t* d, const uint8_t* s, const uint8_t* a, int pixels);
    // Any byte row, one constant weight 0..255: d = blend of a (weight 255 - alpha)
    // and b (weight alpha). d may be a.
    void (*blendMmx)(uint8_t* d, const uint8_t* a, const uint8_t* b, int alpha, int bytes);
    void (*blendTable)(uint8_t* d, const uint8_t* a, const uint8_t* b, int alpha, int bytes);
    // 8888 mask rows, one mask byte per pixel; the MMX form blends pixel pairs
    // and gives an odd last pixel the table formula.
    void (*maskMmx32)(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels);
    void (*maskTable32)(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels);
    // Horizontal zoom pass over destination columns [begin, end) of one
    // source row of 3- or 4-byte pixels: four bytes per column into
    // out[4 * i] (blue, green, red, alpha) and the row's own alpha at the left
    // sample into top[i] (a pixel whose top-left alpha is 0 is not drawn).
    void (*zoomH)(uint8_t* out, uint8_t* top, const uint8_t* row, const uint8_t* alpha,
                  const ZoomColumns& cols, int begin, int end, int bpp);
    // Vertical zoom pass: table blend of the colour at the interpolated alpha
    // (or at its alpha product with constAlpha 1..255) into dst; the 4th byte
    // of 4-byte pixels stays. A non-null plane gets the alpha added, saturating.
    // The lighten mode (constAlpha 1..255) gives d + ((255 - d) * S') >> 8
    // with S' = min(255, (S * P) >> 8), P the unclamped alpha product, and
    // leaves the plane alone.
    void (*zoomV)(uint8_t* dst, uint8_t* plane, const uint8_t* h0, const uint8_t* h1,
                  const uint8_t* top, int fy, int constAlpha, bool lighten, int count, int bpp);
    // Both passes at once for a row where fy is 0 and only left samples
    // weigh (Bilinear then returns the top-left sample itself).
    void (*zoomPoint)(uint8_t* dst, uint8_t* plane, const uint8_t* row, const uint8_t* alpha,
                      const int32_t* left, int constAlpha, int count, int bpp);
};

enum class SimdLevel { Portable = 0, Sse2 = 1, Avx2 = 2 };

// The best level this processor runs.
SimdLevel DetectedSimdLevel();
// The level the kernels are taken from: the detected one unless lowered.
SimdLevel ActiveSimdLevel();
// Lowers (or restores) the level, for the differential tests and benchmarks;
// a level above the detected one is cut to it.
void SetSimdLevel(SimdLevel level);

const Kernels& ActiveKernels();
const Kernels* KernelsFor(SimdLevel level);  // null when the build lacks it

// Helpers shared by the kernels for the ends of rows.
void AlphaProductPortable(uint8_t* out, const uint8_t* p, int alpha, int pixels);
void AlphaMmx32Portable(uint8_t* d, const uint8_t* s, const uint8_t* a, int pixels);
void AlphaTable32Portable(uint8_t* d, const uint8_t* s, const uint8_t* a, int pixels);
void BlendMmxPortable(uint8_t* d, const uint8_t* a, const uint8_t* b, int alpha, int bytes);
void BlendTablePortable(uint8_t* d, const uint8_t* a, const uint8_t* b, int alpha, int bytes);
void MaskMmx32Portable(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels);
void MaskTable32Portable(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* m, int pixels);
void ZoomHPortable(uint8_t* out, uint8_t* top, const uint8_t* row, const uint8_t* alpha,
                   const ZoomColumns& cols, int begin, int end, int bpp);
void ZoomVPortable(uint8_t* dst, uint8_t* plane, const uint8_t* h0, const uint8_t* h1,
                   const uint8_t* top, int fy, int constAlpha, bool lighten, int count, int bpp);
void ZoomPointPortable(uint8_t* dst, uint8_t* plane, const uint8_t* row, const uint8_t* alpha,
                       const int32_t* left, int constAlpha, int count, int bpp);

}  // namespace pixelrows
