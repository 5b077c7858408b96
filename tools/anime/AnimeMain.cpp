// moriha2_anime RECIPE ANI: writes an animation recipe as an animation file.
#include "tools/anime/AnimeRecipe.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: moriha2_anime RECIPE ANI\n");
        return 2;
    }
    return tools::BuildAnimeFile(argv[1], argv[2]) ? 0 : 1;
}
