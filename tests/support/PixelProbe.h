// What the play tests read off a picture of the back surface: how many
// pixels of a rectangle pass a test, the lit (not black) ones, and whether
// one pixel is near a colour.
#pragma once

#include "tools/picture/BmpWriter.h"

#include <cstdint>
#include <cstdlib>

namespace pixelprobe {

// Pixels are stored blue, green, red.
template <class Test>
int CountPixels(tools::Picture& p, int x0, int y0, int w, int h, Test test)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += test(static_cast<const std::uint8_t*>(p.Pixel(x, y))) ? 1 : 0;
    return n;
}

// How many pixels of the rectangle are not black.
inline int Lit(tools::Picture& p, int x0, int y0, int w, int h)
{
    return CountPixels(p, x0, y0, w, h, [](const std::uint8_t* px) { return (px[0] | px[1] | px[2]) != 0; });
}

// Within 8 of the colour in each channel.
inline bool Near(const std::uint8_t* px, int red, int green, int blue)
{
    return std::abs(px[2] - red) <= 8 && std::abs(px[1] - green) <= 8 && std::abs(px[0] - blue) <= 8;
}

} // namespace pixelprobe
