/*
 * Lays the frames and the picture name into one zeroed buffer of fixed size, so whatever the input
 * leaves out reads as zero.
 */
#include "tools/anime/AnimeWriter.h"

#include <algorithm>

namespace tools {

namespace {

constexpr std::size_t kFileSize = 1392;
constexpr std::size_t kFrameSize = 28;
// The 40 records end at 1120; 9 unused bytes follow, and 1129 + 263 is exactly kFileSize.
constexpr std::size_t kNameOffset = 1129;
constexpr std::size_t kNameSize = 263;

void Put(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> EncodeAnime(const std::vector<AnimeFrame>& frames, const std::string& pictureName)
{
    std::vector<std::uint8_t> out(kFileSize, 0);
    // Frame 39 starts at 1092 and ends at 1120; a 41st record would run over the name.
    for (std::size_t i = 0; i < std::min<std::size_t>(frames.size(), 40); ++i) {
        const std::size_t at = i * kFrameSize;
        Put(out, at, frames[i].x);
        Put(out, at + 4, frames[i].y);
        Put(out, at + 8, frames[i].width);
        Put(out, at + 12, frames[i].height);
        Put(out, at + 24, frames[i].duration);
    }
    const std::size_t n = std::min(pictureName.size(), kNameSize);
    std::copy_n(pictureName.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(kNameOffset));
    return out;
}

} // namespace tools
