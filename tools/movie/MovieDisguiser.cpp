/*
 * Checks that a cover and a movie fit together, then splices them into one byte vector; a failed
 * check ends in the empty vector.
 */
#include "tools/movie/MovieDisguiser.h"

namespace tools {

std::vector<std::uint8_t> DisguiseMovie(const std::vector<std::uint8_t>& movie,
                                        const std::vector<std::uint8_t>& cover, std::string* why)
{
    auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return std::vector<std::uint8_t>{};
    };
    if (cover.size() < 26 || cover[0] != 'B' || cover[1] != 'M')
        return fail("the cover is not a BMP file");
    const std::uint32_t size = cover[2] | (std::uint32_t(cover[3]) << 8) | (std::uint32_t(cover[4]) << 16) |
                               (std::uint32_t(cover[5]) << 24);
    if (size != cover.size())
        return fail("the cover's size field does not match its length");
    if (movie.size() < cover.size())
        return fail("the movie is shorter than the cover");
    std::vector<std::uint8_t> out(cover.begin(), cover.end());
    // A 100-byte cover on a 1000-byte movie gives the cover, movie bytes 100 to 999, then bytes 0
    // to 99: 1100 bytes, with no movie byte lost.
    out.insert(out.end(), movie.begin() + static_cast<std::ptrdiff_t>(cover.size()), movie.end());
    out.insert(out.end(), movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>(cover.size()));
    return out;
}

}  // namespace tools
