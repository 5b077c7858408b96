// Ogg Vorbis files as bytes, through libvorbisenc. Two files with different
// serial numbers put one after the other make a chained file.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

struct OggOptions {
    float quality = 0.3f; // vorbisenc's VBR quality, -0.1 .. 1
    int serial = 1;
};

// interleaved holds frames × channels samples; no samples gives a valid
// stream of headers only.
std::vector<std::uint8_t> EncodeOgg(const std::vector<std::int16_t>& interleaved, int channels, int rate,
                                    const OggOptions& options = {});

} // namespace tools
