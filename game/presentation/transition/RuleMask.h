// The per-pixel formulas of the rule-picture transitions, and a rule
// picture read as exactly as large as the screen.
//
// Rule pictures come from the picture archive and may have any size; the
// masks are built over the screen's width x height bytes. A rule read
// through RuleBytes is 0 wherever the picture does not reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAlphaPlane;

namespace rulemask {

// The rule-driven cross-fade's mask for rule value r at level 0..511.
// Plain path: r * L / 255 up to 255, then r - r * L' / 255 + L' with
// L' = L - 256. MMX path: (r * L) >> 8, then (255 * L' + r * (256 - L')) >> 8.
std::uint8_t ImageCrossMask(int r, int level, bool mmx);

// The threshold's new mask value for v = r + level, or 0 for "unchanged".
// Hard edge (0): v >= 255 gives 255. Soft edge (1): v > 255 gives 255,
// 236..255 a ramp 46 + 11 * (v - 236).
std::uint8_t BlindEdgeValue(int v, int edgeMode);

// The rule cross-fade's mask of count rule bytes at one level. The SSE2
// form (taken at that SIMD level, pixelrows::ActiveSimdLevel) gives the
// portable form's bytes.
void ImageCrossRow(std::uint8_t* mask, const std::uint8_t* rule, std::size_t count, int level, bool mmx);
void ImageCrossRowPortable(std::uint8_t* mask, const std::uint8_t* rule, std::size_t count, int level, bool mmx);
// The threshold's step at level 0..255: every mask byte that the level sets
// takes BlindEdgeValue, the others stay.
void BlindRow(std::uint8_t* mask, const std::uint8_t* rule, std::size_t count, int level, int edgeMode);
void BlindRowPortable(std::uint8_t* mask, const std::uint8_t* rule, std::size_t count, int level, int edgeMode);

// A rule picture as width x height bytes, rows not padded: the plane's own
// bytes when it has exactly that size, else a copy cut or padded with 0.
class RuleBytes {
public:
    void Assign(const CAlphaPlane* plane, int width, int height);
    void Clear();
    const std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    std::vector<std::uint8_t> m_copy;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace rulemask
