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
// Writes bytes to path; false on any failure.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tools
