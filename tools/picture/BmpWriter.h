// Writes BMP files of the kinds the game reads: 24-bit, 24-bit followed by
// an 8-bit alpha block (marked by a non-zero first reserved field), and
// 32-bit with the alpha in the fourth byte. Rows bottom first, fields
// little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A picture held top row first: three bytes blue, green, red per pixel
// (rows not padded) and, when it has one, one alpha byte per pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
    std::vector<std::uint8_t> alpha;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), bgr(static_cast<std::size_t>(w) * h * 3), alpha() {}
    std::uint8_t* Pixel(int x, int y) { return bgr.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
    void SetPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::uint8_t* p = Pixel(x, y);
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
};

enum class BmpKind { Rgb24, Rgb24Alpha, Rgba32 };

// The whole file. A picture without alpha bytes gets alpha 0 where one is written.
std::vector<std::uint8_t> EncodeBmp(const Picture& picture, BmpKind kind);
// The channel masks of a 32-bit bit-field file (compression 3).
struct BmpMasks {
    std::uint32_t red = 0x00FF0000;
    std::uint32_t green = 0x0000FF00;
    std::uint32_t blue = 0x000000FF;
    std::uint32_t alpha = 0xFF000000;
};

// A 32-bit file with bit-field masks, each pixel packed by them. An
// information header of 40 bytes is followed by the red, green and blue
// masks; one of 56 bytes or more holds all four masks itself.
std::vector<std::uint8_t> EncodeBitfieldBmp(const Picture& picture, const BmpMasks& masks, std::uint32_t infoSize);
// Writes bytes to path; false on any failure.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tools
