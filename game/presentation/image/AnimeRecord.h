// The state of one frame animation (an eye blink, say): where it stands,
// the definition file's bytes and the picture that holds its frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CDirectDrawSurface;

struct AnimeRecord {
    // The definition file: 40 frame records of seven 32-bit words (source
    // x, y, width, height, two unused words, duration), 9 unused bytes and
    // the NUL-terminated name of the picture.
    static constexpr std::size_t kFileSize = 1392;
    static constexpr int kFrames = 40;
    static constexpr std::size_t kFrameSize = 28;
    static constexpr std::size_t kPictureNameOffset = 1129;
    static constexpr std::size_t kPictureNameSize = 263;

    struct Frame {
        std::int32_t sourceX = 0;
        std::int32_t sourceY = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t duration = 0; // shown duration + 1 steps
    };

    std::int32_t loaded = 0;
    std::int32_t tick = 0;  // steps spent in the current frame
    std::int32_t frame = 0; // 0..39
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::array<std::uint8_t, kFileSize> file{};
    CDirectDrawSurface* picture = nullptr;

    Frame GetFrame(int i) const;
};
