// Disguises a movie as a picture, as movies are shipped: the first N bytes
// (N the cover BMP's size) are replaced by the cover and appended at the
// end, so the file opens as the cover picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The disguised file, or empty with the reason in why: the cover is no BMP
// file whose size field matches its length, or the movie is shorter than it.
std::vector<std::uint8_t> DisguiseMovie(const std::vector<std::uint8_t>& movie,
                                        const std::vector<std::uint8_t>& cover, std::string* why);

}  // namespace tools
