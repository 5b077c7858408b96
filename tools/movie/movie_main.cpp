// moriha2-movie: makes the small movies of the sample game and disguises
// them as pictures.
//
//   moriha2-movie make OUT.mpg [--size WxH] [--fps N] [--frames N] [--texture]
//                              [--no-audio] [--tone HZ] [--kbps N]
//   moriha2-movie disguise MOVIE.mpg COVER.bmp OUT.bmp
#include "tools/movie/MovieDisguiser.h"
#include "tools/movie/MovieMaker.h"
#include "tools/picture/BmpWriter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Returns exit code 2 for a bad command line; failures while working return 1.
int Usage()
{
    std::fputs("usage: moriha2-movie make OUT.mpg [--size WxH] [--fps N] [--frames N] [--texture] [--no-audio]\n"
               "                                  [--tone HZ] [--kbps N]\n"
               "       moriha2-movie disguise MOVIE.mpg COVER.bmp OUT.bmp\n",
               stderr);
    return 2;
}

// An empty file counts as read. DisguiseMovie then refuses it, as a cover under 26 bytes or as a
// movie shorter than its cover.
bool ReadAll(const char* path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// argv[2] is the output path, so options start at index 3. What is not given keeps MovieRecipe's
// default, and a repeated option overrides the earlier one.
int Make(int argc, char** argv)
{
    tools::MovieRecipe recipe;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last matches no branch below and ends in Usage.
        const bool hasValue = i + 1 < argc;
        if (a == "--size" && hasValue) {
            // Both numbers must be read: "320x" yields only one and is refused. The atoi options
            // have no such check, but text given for --fps or --frames becomes 0, which
            // MakeMpegMovie rejects.
            if (std::sscanf(argv[++i], "%dx%d", &recipe.width, &recipe.height) != 2)
                return Usage();
        } else if (a == "--fps" && hasValue)
            recipe.fps = std::atoi(argv[++i]);
        else if (a == "--frames" && hasValue)
            recipe.frames = std::atoi(argv[++i]);
        else if (a == "--kbps" && hasValue)
            recipe.videoKbps = std::atoi(argv[++i]);
        else if (a == "--tone" && hasValue)
            recipe.toneHz = std::atof(argv[++i]);
        else if (a == "--texture")
            recipe.pattern = tools::MoviePattern::Texture;
        else if (a == "--no-audio")
            recipe.audio = false;
        else
            return Usage();
    }
    std::string why;
    const auto movie = tools::MakeMpegMovie(recipe, &why);
    if (movie.empty()) {
        std::fprintf(stderr, "moriha2-movie: %s\n", why.c_str());
        return 1;
    }
    // The output is opened only once the movie is complete, so a refused recipe leaves an existing
    // file alone.
    if (!tools::WriteBytes(argv[2], movie)) {
        std::fprintf(stderr, "moriha2-movie: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// Needs argv[2] to argv[4], which main guarantees by asking for exactly five arguments. Both
// inputs are read whole before the output is opened.
int Disguise(char** argv)
{
    std::vector<std::uint8_t> movie, cover;
    if (!ReadAll(argv[2], movie) || !ReadAll(argv[3], cover)) {
        std::fputs("moriha2-movie: cannot read the movie or the cover\n", stderr);
        return 1;
    }
    std::string why;
    const auto out = tools::DisguiseMovie(movie, cover, &why);
    // A successful result holds at least the cover's 26 bytes, so empty can only mean failure.
    if (out.empty()) {
        std::fprintf(stderr, "moriha2-movie: %s\n", why.c_str());
        return 1;
    }
    if (!tools::WriteBytes(argv[4], out)) {
        std::fprintf(stderr, "moriha2-movie: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "make")
        return Make(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "disguise")
        return Disguise(argv);
    return Usage();
}
