// moriha2_picture RECIPE BMP: draws a picture recipe into a BMP file.
#include "tools/picture/PictureRecipe.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: moriha2_picture RECIPE BMP\n");
        return 2;
    }
    return tools::BuildPictureFile(argv[1], argv[2]) ? 0 : 1;
}
