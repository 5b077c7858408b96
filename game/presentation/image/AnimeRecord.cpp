/*
 * Decodes animation frames on demand from the raw definition bytes, assembling each little-endian
 * word bytewise so that alignment does not matter.
 */
#include "game/presentation/image/AnimeRecord.h"

namespace {

std::int32_t Word(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

AnimeRecord::Frame AnimeRecord::GetFrame(int i) const
{
    if (i < 0 || i >= kFrames)
        return {};
    // Frame 2 starts at byte 56; its duration is at offset 24, past the two unused words.
    const std::uint8_t* p = file.data() + static_cast<std::size_t>(i) * kFrameSize;
    return {Word(p), Word(p + 4), Word(p + 8), Word(p + 12), Word(p + 24)};
}
