// MP3 files as bytes, through libmp3lame: constant or variable bit rate,
// with the encoder's info frame (so decoders can trim its delay and
// padding) and optional ID3v2 and ID3v1 tags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Mp3Options {
    int kbps = 128;        // constant bit rate
    bool vbr = false;      // variable bit rate at vbrQuality instead
    int vbrQuality = 6;    // 0 best .. 9
    bool id3v2 = false;
    bool id3v1 = false;
    std::string title = "moriha2 fixture";
    int id3v2Padding = 0;  // extra bytes of padding inside the ID3v2 tag
};

std::vector<std::uint8_t> EncodeMp3(const std::vector<std::int16_t>& interleaved, int channels, int rate,
                                    const Mp3Options& options = {});

} // namespace tools
