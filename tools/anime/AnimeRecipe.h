// Animation recipes: small text files from which the sample game's
// animation files are written, so that none is kept as a binary.
//
//   # a comment; blank lines are skipped
//   picture eye_blink.bmp        the picture the frames are cut from (UTF-8)
//   frame X Y W H DURATION       one frame; at most 40, in order
//
// DURATION counts drawing steps beyond the first (0 shows a frame once).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct AnimeRecipeResult {
    bool ok = false;
    std::string error; // "line N: what", when not ok
    std::vector<std::uint8_t> bytes;
};

AnimeRecipeResult RunAnimeRecipe(std::string_view text);

// Reads the recipe file and writes the animation file; false with a
// message on stderr.
bool BuildAnimeFile(const std::string& recipePath, const std::string& outPath);

} // namespace tools
