// Pixel formats of surfaces, by their format code, as one small traits type.
//
// Every pixel routine is written once as a template over PixelTraits<Code>
// and instantiated per format through VisitPixelFormat. A pixel is handled
// as one 32-bit value holding its bytes little-endian (B | G << 8 | R << 16
// for the byte formats, the 16-bit word for 565 and 555), so a routine reads
// and writes whole pixels without caring how many bytes they take.
//
//   code  bytes  layout                           colour key (pure green)
//   8888  4      B, G, R, X                       low 24 bits == 0x00FF00
//   888   3      B, G, R                          0x00FF00
//   565   2      R 0xF800, G 0x07E0, B 0x001F     0x07E0
//   555   2      R 0x7C00, G 0x03E0, B 0x001F     0x03E0
//   0     3      plain 24-bit DIB: B, G, R        0x00FF00
#pragma once

#include <cstdint>
#include <cstring>

namespace platform {

inline constexpr int kPixelFormatDib = 0;
inline constexpr int kPixelFormat555 = 555;
inline constexpr int kPixelFormat565 = 565;
inline constexpr int kPixelFormat888 = 888;
inline constexpr int kPixelFormat8888 = 8888;

template <int Code>
struct PixelTraits;

// Shared by the three byte-per-channel formats.
template <int Code, int Bytes>
struct BytePixelTraits {
    static constexpr int kCode = Code;
    static constexpr int kBytes = Bytes;
    static constexpr std::uint32_t kRedMask = 0xFF0000;
    static constexpr std::uint32_t kGreenMask = 0x00FF00;
    static constexpr std::uint32_t kBlueMask = 0x0000FF;
    // The bits that take part in the colour-key test.
    static constexpr std::uint32_t kKeyMask = 0xFFFFFF;
    static constexpr std::uint32_t kKey = 0x00FF00;

    static std::uint32_t Load(const std::uint8_t* p) noexcept
    {
        if constexpr (Bytes == 4) {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        } else {
            return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
        }
    }
    static void Store(std::uint8_t* p, std::uint32_t v) noexcept
    {
        if constexpr (Bytes == 4) {
            std::memcpy(p, &v, 4);
        } else {
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
        }
    }
    static constexpr bool IsKey(std::uint32_t v) noexcept { return (v & kKeyMask) == kKey; }
    // From 8-bit channels; the fourth byte of 8888 is 0.
    static constexpr std::uint32_t FromRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) noexcept
    {
        return b | (g << 8) | (r << 16);
    }
    static constexpr std::uint32_t Red(std::uint32_t v) noexcept { return (v >> 16) & 0xFF; }
    static constexpr std::uint32_t Green(std::uint32_t v) noexcept { return (v >> 8) & 0xFF; }
    static constexpr std::uint32_t Blue(std::uint32_t v) noexcept { return v & 0xFF; }
};

// Shared by the two 16-bit formats; GreenBits is 6 for 565 and 5 for 555.
template <int Code, int GreenBits>
struct WordPixelTraits {
    static constexpr int kCode = Code;
    static constexpr int kBytes = 2;
    static constexpr int kGreenBits = GreenBits;
    static constexpr std::uint32_t kBlueMask = 0x001F;
    static constexpr std::uint32_t kGreenMask = ((1u << GreenBits) - 1) << 5;
    static constexpr std::uint32_t kRedMask = 0x1Fu << (5 + GreenBits);
    static constexpr std::uint32_t kKeyMask = 0xFFFF;
    static constexpr std::uint32_t kKey = kGreenMask;

    static std::uint32_t Load(const std::uint8_t* p) noexcept
    {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    static void Store(std::uint8_t* p, std::uint32_t v) noexcept
    {
        const auto w = static_cast<std::uint16_t>(v);
        std::memcpy(p, &w, 2);
    }
    static constexpr bool IsKey(std::uint32_t v) noexcept { return (v & kKeyMask) == kKey; }
    // Channels are cut to their high bits, so pure green becomes the key exactly.
    static constexpr std::uint32_t FromRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) noexcept
    {
        return ((r >> 3) << (5 + GreenBits)) | ((g >> (8 - GreenBits)) << 5) | (b >> 3);
    }
    // Back to 8 bits by repeating the high bits into the low ones.
    static constexpr std::uint32_t Red(std::uint32_t v) noexcept
    {
        const std::uint32_t f = (v >> (5 + GreenBits)) & 0x1F;
        return (f << 3) | (f >> 2);
    }
    static constexpr std::uint32_t Green(std::uint32_t v) noexcept
    {
        const std::uint32_t f = (v >> 5) & ((1u << GreenBits) - 1);
        return (f << (8 - GreenBits)) | (f >> (2 * GreenBits - 8));
    }
    static constexpr std::uint32_t Blue(std::uint32_t v) noexcept
    {
        const std::uint32_t f = v & 0x1F;
        return (f << 3) | (f >> 2);
    }
};

template <> struct PixelTraits<kPixelFormat8888> : BytePixelTraits<kPixelFormat8888, 4> {};
template <> struct PixelTraits<kPixelFormat888> : BytePixelTraits<kPixelFormat888, 3> {};
template <> struct PixelTraits<kPixelFormatDib> : BytePixelTraits<kPixelFormatDib, 3> {};
template <> struct PixelTraits<kPixelFormat565> : WordPixelTraits<kPixelFormat565, 6> {};
template <> struct PixelTraits<kPixelFormat555> : WordPixelTraits<kPixelFormat555, 5> {};

constexpr bool IsSurfaceFormat(int code) noexcept
{
    return code == kPixelFormat8888 || code == kPixelFormat888 || code == kPixelFormat565 ||
           code == kPixelFormat555;
}

constexpr bool IsPixelFormat(int code) noexcept { return code == kPixelFormatDib || IsSurfaceFormat(code); }

// Bytes per pixel of a format code; 0 for an unknown code.
constexpr int BytesPerPixel(int code) noexcept
{
    switch (code) {
    case kPixelFormat8888: return 4;
    case kPixelFormat888: return 3;
    case kPixelFormatDib: return 3;
    case kPixelFormat565: return 2;
    case kPixelFormat555: return 2;
    default: return 0;
    }
}

// Calls f(PixelTraits<code>{}) for a known code and answers true, or answers
// false and calls nothing. Code 0 is included: a plain DIB has 24-bit pixels.
template <class F>
bool VisitPixelFormat(int code, F&& f)
{
    switch (code) {
    case kPixelFormat8888: f(PixelTraits<kPixelFormat8888>{}); return true;
    case kPixelFormat888: f(PixelTraits<kPixelFormat888>{}); return true;
    case kPixelFormat565: f(PixelTraits<kPixelFormat565>{}); return true;
    case kPixelFormat555: f(PixelTraits<kPixelFormat555>{}); return true;
    case kPixelFormatDib: f(PixelTraits<kPixelFormatDib>{}); return true;
    default: return false;
    }
}

}  // namespace platform
