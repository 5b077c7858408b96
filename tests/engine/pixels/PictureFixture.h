// Pictures of every pixel format for the tests of the in-place routines:
// surfaces of each code (0 is the plain DIB), read and written pixel by
// pixel, random contents, the colour formulas written out per format, and
// the rectangles of every clip case.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace fixture {

inline constexpr int kFormats[] = {0, 555, 565, 888, 8888};

inline int Bytes(int code) { return code == 555 || code == 565 ? 2 : code == 8888 ? 4 : 3; }

// The colour in the format by its high bits; 8888's fourth byte 0.
inline std::uint32_t Colour(int code, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    switch (code) {
    case 565: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case 555: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    default: return r << 16 | g << 8 | b;
    }
}

// Field masks of the 16-bit formats (red, green, blue).
inline std::vector<std::uint32_t> Fields(int code)
{
    if (code == 565)
        return {0xF800, 0x07E0, 0x001F};
    return {0x7C00, 0x03E0, 0x001F};
}

struct Picture {
    int code = 0;
    int width = 0, height = 0;
    CDirectDrawSurface surface;

    Picture(int c, int w, int h) : code(c), width(w), height(h)
    {
        EXPECT_EQ(surface.Create(w, h, CDirectDrawSurface::kCapsSystemMemory, c), 0);
    }

    std::uint8_t* Address(int x, int y)
    {
        std::uint8_t* bits = surface.Lock();
        surface.Unlock();
        return bits + static_cast<std::ptrdiff_t>(y) * surface.GetPitch() + static_cast<std::ptrdiff_t>(x) * Bytes(code);
    }
    std::uint32_t Get(int x, int y)
    {
        const std::uint8_t* p = Address(x, y);
        std::uint32_t v = 0;
        for (int i = 0; i < Bytes(code); ++i)
            v |= std::uint32_t(p[i]) << (8 * i);
        return v;
    }
    void Set(int x, int y, std::uint32_t v)
    {
        std::uint8_t* p = Address(x, y);
        for (int i = 0; i < Bytes(code); ++i)
            p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // Random bits in every byte of every pixel (bit 15 of 555 included).
    void Randomize(std::mt19937& rng)
    {
        std::uint8_t* bits = surface.Lock();
        surface.Unlock();
        for (int i = 0; i < surface.GetPitch() * (height + 2); ++i)
            bits[i] = static_cast<std::uint8_t>(rng());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, static_cast<std::uint32_t>(rng()) & (Bytes(code) == 4 ? 0xFFFFFFFFu : (1u << (8 * Bytes(code))) - 1));
    }
    // The bytes no routine may touch: each row's padding past the visible
    // width and the two spare rows below the last.
    std::vector<std::uint8_t> Outside()
    {
        std::vector<std::uint8_t> out;
        const std::uint8_t* bits = surface.Lock();
        surface.Unlock();
        const int pitch = surface.GetPitch();
        for (int y = 0; y < height + 2; ++y)
            for (int i = y < height ? width * Bytes(code) : 0; i < pitch; ++i)
                out.push_back(bits[static_cast<std::ptrdiff_t>(y) * pitch + i]);
        return out;
    }
    std::vector<std::uint32_t> Pixels()
    {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(Get(x, y));
        return out;
    }
};

// A rectangle and the part of it inside a width x height picture.
struct Rect {
    int x, y, w, h;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Rectangles inside, across each edge and corner, over the whole picture,
// outside on each side, and without area, for a width x height picture.
inline std::vector<Rect> ClipCases(int width, int height)
{
    return {
        {3, 2, 9, 5},
        {-4, 3, 10, 4},
        {width - 5, 1, 12, 3},
        {2, -3, 7, 6},
        {5, height - 2, 4, 9},
        {-3, -2, 8, 6},
        {width - 4, height - 3, 10, 10},
        {-10, -10, width + 20, height + 20},
        {0, 0, width, height},
        {width, 0, 4, 4},
        {-4, 0, 4, 4},
        {0, height, 4, 4},
        {0, -4, 4, 4},
        {2, 2, 0, 5},
        {2, 2, 5, 0},
        {2, 2, -3, 5},
        {1, 1, 1, 1},
    };
}

// The rectangle cut to the picture (empty when nothing is left).
inline Rect Cut(const Rect& r, int width, int height)
{
    if (r.w <= 0 || r.h <= 0)
        return {0, 0, 0, 0};
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
    if (x1 <= x0 || y1 <= y0)
        return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

inline bool IsEmpty(const Rect& r) { return r.w <= 0 || r.h <= 0; }

}  // namespace fixture
