// Movies for the movie tests, made by our own maker once per program.
#pragma once

#include "tools/movie/MovieMaker.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace movietest {

// 160 x 120 at 25 frames a second, one second, blocks, with MP2 sound
// unless told otherwise.
inline tools::MovieRecipe SmallRecipe(bool audio = true, int frames = 25)
{
    tools::MovieRecipe recipe;
    recipe.audio = audio;
    recipe.frames = frames;
    return recipe;
}

inline const std::vector<std::uint8_t>& Movie(const tools::MovieRecipe& recipe)
{
    static std::map<std::tuple<int, int, int, int, bool>, std::vector<std::uint8_t>> cache;
    auto& bytes = cache[{recipe.width, recipe.height, recipe.fps, recipe.frames, recipe.audio}];
    if (bytes.empty()) {
        std::string why;
        bytes = tools::MakeMpegMovie(recipe, &why);
    }
    return bytes;
}

}  // namespace movietest
