// Per-pixel formulas of the routines that change a picture in place (fills,
// tints, bright lines, inversion, grey, noise, plane display) and of the
// saturating additions the additive stretch shares with the lines.
//
// Each is a template over the format traits of platform/display/PixelFormat.h
// working on one whole pixel value. The byte formats (8888, 888 and the
// plain DIB) mix per colour byte through the blend tables; the two 16-bit
// formats work on their fields in place. Where a byte formula writes an
// 8888 pixel, the fourth byte becomes 0, as every conversion leaves it.
#pragma once

#include "engine/pixels/BlendTables.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>

namespace pixels {

template <class T>
inline constexpr bool kWordFormat = T::kBytes == 2;

// floor(x / 255) for every x up to 255 * 255 (every product of two bytes).
constexpr std::uint32_t Div255(std::uint32_t x) noexcept { return (x + 1 + (x >> 8)) >> 8; }

// min(f + g, field maximum) per 565 field, on the whole word without a branch.
constexpr std::uint32_t AddSaturate565(std::uint32_t p, std::uint32_t q) noexcept
{
    std::uint32_t t = (((((p ^ q) >> 1) & 0x7BEF) + (p & q)) >> 4) & 0x841;
    t = ((t + 0x801) >> 1) & 0x821;
    const std::uint32_t m = (t + 0x7BEF) ^ 0x7BEF;
    return ((q - m + p) | m) & 0xFFFF;
}

// The same for 555 (bit 15 belongs to no field).
constexpr std::uint32_t AddSaturate555(std::uint32_t p, std::uint32_t q) noexcept
{
    const std::uint32_t e = ((p ^ q) & 0x7BDE) + ((p & q) << 1);
    const std::uint32_t m = (((e >> 5) & 0x421) + 0x3DEF) ^ 0x3DEF;
    return ((q - m + p) | m) & 0xFFFF;
}

// min(d + s, 255) for each of the four bytes, all four at once: the low
// seven bits add without crossing bytes, and a byte that overflows is set
// to 255 from its carry.
constexpr std::uint32_t AddSaturateBytes(std::uint32_t d, std::uint32_t s) noexcept
{
    const std::uint32_t low = (d & 0x7F7F7F7Fu) + (s & 0x7F7F7F7Fu);
    const std::uint32_t top = (d ^ s) & 0x80808080u;
    const std::uint32_t carry = ((d & s) | (low & top)) & 0x80808080u;
    return (low ^ top) | ((carry >> 7) * 0xFFu);
}

// The channel-wise saturating sum of two pixels of format T.
template <class T>
constexpr std::uint32_t AddSaturate(std::uint32_t d, std::uint32_t s) noexcept
{
    if constexpr (T::kCode == platform::kPixelFormat565)
        return AddSaturate565(d, s);
    else if constexpr (T::kCode == platform::kPixelFormat555)
        return AddSaturate555(d, s);
    else if constexpr (T::kBytes == 4)
        return AddSaturateBytes(d, s);
    else
        return AddSaturateBytes(d, s) & 0xFFFFFF;
}

// (f * (256 - a) + k * a) >> 8 on the field of mask m, both taken in place.
constexpr std::uint32_t MixField(std::uint32_t f, std::uint32_t k, std::uint32_t a, std::uint32_t m) noexcept
{
    return (((f & m) * (256 - a) + (k & m) * a) >> 8) & m;
}

// Pixel p tinted towards colour (the colour already in format T) at alpha a.
template <class T>
inline std::uint32_t TintPixel(std::uint32_t p, std::uint32_t colour, std::uint32_t a) noexcept
{
    if constexpr (kWordFormat<T>) {
        return MixField(p, colour, a, T::kRedMask) | MixField(p, colour, a, T::kGreenMask) |
               MixField(p, colour, a, T::kBlueMask);
    } else {
        return T::FromRgb(blend::Table(T::Red(colour), T::Red(p), a), blend::Table(T::Green(colour), T::Green(p), a),
                          blend::Table(T::Blue(colour), T::Blue(p), a));
    }
}

// Pixel p brightened by level L: the byte formats blend towards white, 555
// towards each field's maximum, 565 adds the grey (L, L, L) with saturation.
template <class T>
inline std::uint32_t BrightenPixel(std::uint32_t p, std::uint32_t level) noexcept
{
    if constexpr (T::kCode == platform::kPixelFormat565) {
        return AddSaturate565(p, T::FromRgb(level, level, level));
    } else if constexpr (T::kCode == platform::kPixelFormat555) {
        return MixField(p, T::kRedMask, level, T::kRedMask) | MixField(p, T::kGreenMask, level, T::kGreenMask) |
               MixField(p, T::kBlueMask, level, T::kBlueMask);
    } else {
        // c + L - floor(c * L / 255): the table blend of white at alpha L.
        auto up = [level](std::uint32_t c) { return c + level - Div255(c * level); };
        return T::FromRgb(up(T::Red(p)), up(T::Green(p)), up(T::Blue(p)));
    }
}

// The colour bits inverted: 565 all 16, 555 the 15 colour bits (bit 15
// cleared), the byte formats their three colour bytes (8888's fourth cleared).
template <class T>
constexpr std::uint32_t InvertPixel(std::uint32_t p) noexcept
{
    if constexpr (T::kCode == platform::kPixelFormat565)
        return ~p & 0xFFFF;
    else if constexpr (T::kCode == platform::kPixelFormat555)
        return ~p & 0x7FFF;
    else
        return ~p & 0xFFFFFF;
}

// The channels as the grey conversion reads them: the byte formats
// directly, the 16-bit fields shifted up without filling the low bits.
template <class T>
constexpr std::uint32_t GreyLevel(std::uint32_t p) noexcept
{
    std::uint32_t r, g, b;
    if constexpr (kWordFormat<T>) {
        r = ((p & T::kRedMask) >> (5 + T::kGreenBits)) << 3;
        g = ((p & T::kGreenMask) >> 5) << (8 - T::kGreenBits);
        b = (p & T::kBlueMask) << 3;
    } else {
        r = T::Red(p);
        g = T::Green(p);
        b = T::Blue(p);
    }
    return (r + g + b) / 3;
}

template <class T>
constexpr std::uint32_t GreyPixel(std::uint32_t v) noexcept
{
    return T::FromRgb(v, v, v);
}

}  // namespace pixels
