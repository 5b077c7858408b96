// The three 64 KB blend tables and the blend formulas every blit mixes with.
//
// Tables are indexed row * 256 + column:
//   g_BlendProd[a * 256 + b] = floor(a * b / 255)        (read by Bilinear)
//   g_BlendMul[c * 256 + a]  = floor(c * a / 255)        (table blend, source side)
//   g_BlendInv[c * 256 + a]  = c - floor(c * a / 255)    (table blend, destination side)
// They hold their values from program start (computed at compile time), so
// a blit can never mix with empty tables; BuildBlendTables writes the same
// values again and stays the start-up step it has always been.
#pragma once

#include <cstdint>

extern std::uint8_t (&g_BlendProd)[65536];
extern std::uint8_t (&g_BlendMul)[65536];
extern std::uint8_t (&g_BlendInv)[65536];

void BuildBlendTables();

// One interpolated byte from four samples at the fraction (fx, fy) in
// 0..255, weighted by 255 - f and f through the product table.
void Bilinear(std::uint8_t* out, int fx, int fy, int tl, int tr, int bl, int br, const std::uint8_t* table);

namespace blend {

// d + floor(s * a / 255) - floor(d * a / 255): exact at a = 0 and 255.
inline std::uint8_t Table(std::uint32_t s, std::uint32_t d, std::uint32_t a) noexcept
{
    return static_cast<std::uint8_t>(g_BlendMul[s * 256 + a] + g_BlendInv[d * 256 + a]);
}

// (d * (255 - a) + s * a) >> 8, one byte of the 8-byte group formula.
constexpr std::uint8_t MmxByte(std::uint32_t s, std::uint32_t d, std::uint32_t a) noexcept
{
    return static_cast<std::uint8_t>((d * (255 - a) + s * a) >> 8);
}

// The weight of the 16-bit blend from one alpha byte: 0, or a + 1.
constexpr std::uint32_t Weight16(std::uint32_t a) noexcept { return a == 0 ? 0 : a + 1; }

// Per field of the given masks: ((s & m) * w + (d & m) * (256 - w)) >> 8 & m.
constexpr std::uint32_t Word16(std::uint32_t s, std::uint32_t d, std::uint32_t w, std::uint32_t redMask,
                               std::uint32_t greenMask, std::uint32_t blueMask) noexcept
{
    auto field = [&](std::uint32_t m) { return (((s & m) * w + (d & m) * (256 - w)) >> 8) & m; };
    return field(redMask) | field(greenMask) | field(blueMask);
}

// ((y - x) * t + (x + 1) * 255) >> 8 with signed products and an arithmetic shift.
constexpr std::int32_t Lerp(std::int32_t x, std::int32_t y, std::int32_t t) noexcept
{
    return ((y - x) * t + (x + 1) * 255) >> 8;
}

// ((p + (p != 0)) * (A + (A != 0))) >> 8, 0..256.
constexpr std::uint32_t AlphaProduct(std::uint32_t p, std::uint32_t alpha) noexcept
{
    return ((p + (p != 0)) * (alpha + (alpha != 0))) >> 8;
}

}  // namespace blend
