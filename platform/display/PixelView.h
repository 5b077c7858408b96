// A view of pixels in memory: what a drawing context stands for.
//
// Whatever reaches a surface's or DIB's pixels from outside the pixel
// routines (picture loading, copies between surfaces and DIBs, the glyph
// renderer, the presentation) gets one of these: first byte of row 0, the
// distance between rows, the visible size and the format code. It owns
// nothing.
#pragma once

#include <cstdint>

namespace platform {

struct PixelView {
    std::uint8_t* bits = nullptr;
    std::int32_t pitch = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t format = 0;

    explicit operator bool() const noexcept { return bits != nullptr && width > 0 && height > 0; }
    std::uint8_t* Row(std::int32_t y) const noexcept { return bits + static_cast<std::intptr_t>(y) * pitch; }
};

}  // namespace platform
