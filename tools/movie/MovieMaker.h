// Makes small MPEG-1 program streams (MPEG-1 video, MP2 sound) with
// libavcodec and libavformat, for tests, the benchmark and the sample game.
//
// Pictures are drawn from simple patterns so that a decoded frame can be
// checked against known colours: the blocks pattern fills the four
// quarters with kBlockColours, and the bottom strip (the lowest 16 rows)
// with the grey FrameGrey(frame index), so that a test can tell which frame
// it sees. The texture pattern is moving detail for timing runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct MovieColour {
    std::uint8_t r, g, b;
};

// Top left, top right, bottom left, bottom right. Kept away from the ends of
// the range, where YUV conversion clips.
inline constexpr std::array<MovieColour, 4> kBlockColours = {
    MovieColour{200, 48, 48}, MovieColour{48, 200, 48}, MovieColour{48, 48, 200}, MovieColour{208, 208, 208}};

// The bottom strip's grey for a frame: steps of 8 from 32 up, repeating.
constexpr std::uint8_t FrameGrey(int frame) { return static_cast<std::uint8_t>(32 + (frame % 24) * 8); }

enum class MoviePattern { Blocks, Texture };

struct MovieRecipe {
    int width = 160;
    int height = 120;
    int fps = 25;
    int frames = 25;
    MoviePattern pattern = MoviePattern::Blocks;
    bool audio = true;
    double toneHz = 440.0;
    int videoKbps = 1500;
};

// The whole file, or empty with the reason in why.
std::vector<std::uint8_t> MakeMpegMovie(const MovieRecipe& recipe, std::string* why);

// The colour at (x, y) of frame `frame` as MakeMpegMovie draws it.
MovieColour MoviePixel(const MovieRecipe& recipe, int frame, int x, int y);

}  // namespace tools
