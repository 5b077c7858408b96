// Writes the frame-animation definition files the game reads: 40 frame
// records of seven little-endian 32-bit words (source x, y, width, height,
// two unused words, duration), 9 unused bytes, then the picture's name
// (CP932, NUL-terminated) in a 263-byte field; 1392 bytes in all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct AnimeFrame {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0; // 0 or less: passed over
    std::int32_t height = 0;
    std::int32_t duration = 0; // shown duration + 1 steps
};

// At most 40 frames (the rest stay zero); a name of 263 bytes or more is
// written without its terminator, as a damaged file would be.
std::vector<std::uint8_t> EncodeAnime(const std::vector<AnimeFrame>& frames, const std::string& pictureName);

} // namespace tools
