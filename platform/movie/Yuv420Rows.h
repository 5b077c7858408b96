// Decoded 4:2:0 movie pictures (planar Y, U, V; BT.601 studio range, what
// the MPEG decoders give) straight into a pixel view of 8888, 565 or 555.
//
// Fixed point in 1/64 of a level, each term rounded down as a 16-bit lane
// gives it, so the portable form and the vector form give the same bytes:
//
//   y' = floor(max(Y - 16, 0) * 74.5)                                (298 / 4)
//   R  = clamp((y' + floor(V' * 26176 / 256)) >> 6)                  (1.597)
//   G  = clamp((y' - floor(U' * 6419 / 256) - floor(V' * 13320 / 256)) >> 6)
//   B  = clamp((y' + 129 U') >> 6)                                   (2.016)
//
// with U' = U - 128, V' = V - 128: libswscale's BT.601 conversion (which
// also rounds down) to within two levels, so pictures look as they did
// when it converted them. 8888 gets 255 in its fourth byte; 888 and the
// plain DIB take B, G, R; 565 and 555 keep each channel's top bits.
#pragma once

#include "platform/display/PixelView.h"

#include <cstdint>

namespace platform {

struct Yuv420Picture {
    const std::uint8_t* y = nullptr;
    const std::uint8_t* u = nullptr;  // half width, half height (rounded up)
    const std::uint8_t* v = nullptr;
    std::int32_t yPitch = 0, uPitch = 0, vPitch = 0;
    std::int32_t width = 0, height = 0;
};

// Whether the formula is written for this format code (all five above).
bool Yuv420Reference(int format);
// Whether Yuv420ToPixels writes this format code on this processor: the
// three-byte formats only with AVX-512 (libswscale's own 3-byte writer is
// the faster one below it).
bool Yuv420Writes(int format);

// The picture's top-left part that fits into the view, over the view's
// pixels; nothing beyond a row's used bytes is touched. False (nothing
// written) for a format it does not write here.
bool Yuv420ToPixels(const Yuv420Picture& in, const PixelView& out);

// The forms Yuv420ToPixels chooses from, for the tests: the formula pixel
// by pixel (every format), SSE2 (the portable form off x86) and AVX2 (8888,
// 565 and 555), and AVX-512 with byte permutes (every format). A form
// answers false, nothing written, for a format it does not write or on a
// processor without its instructions.
bool Yuv420ToPixelsPortable(const Yuv420Picture& in, const PixelView& out);
bool Yuv420ToPixelsSse2(const Yuv420Picture& in, const PixelView& out);
bool Yuv420ToPixelsAvx2(const Yuv420Picture& in, const PixelView& out);
bool Yuv420ToPixelsAvx512(const Yuv420Picture& in, const PixelView& out);

}  // namespace platform
