// The inputs of the picture fuzzers. An even first byte: the rest is the
// file as it is. An odd one: bytes 1-3 pick a well-formed file's width,
// height and kind, whose bytes the pairs (position, value) that follow then
// overwrite, and a last odd byte cuts that many bytes off its end; so the
// fuzzer reaches past the first size checks quickly.
#pragma once

#include "tests/fuzz/FuzzSeeds.h"
#include "tools/picture/BmpWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzbmp {

inline constexpr tools::BmpKind kKinds[] = {tools::BmpKind::Rgb24, tools::BmpKind::Rgb24Alpha,
                                            tools::BmpKind::Rgba32};

inline std::vector<std::uint8_t> WellFormed(int width, int height, int kind)
{
    tools::Picture picture(width, height);
    picture.alpha.assign(static_cast<std::size_t>(picture.width) * picture.height, 0x80);
    return tools::EncodeBmp(picture, kKinds[kind]);
}

// Each kind at a few sizes, whole: as the file itself (raw files start
// with 'B', an even byte) and as the choice of a base.
inline void WriteSeeds()
{
    std::vector<std::vector<std::uint8_t>> seeds;
    for (int k = 0; k < 3; ++k)
        for (int w : {1, 8, 37}) {
            std::vector<std::uint8_t> raw = {0};
            const std::vector<std::uint8_t> file = WellFormed(w, 1 + w % 7, k);
            raw.insert(raw.end(), file.begin(), file.end());
            seeds.push_back(std::move(raw));
            seeds.push_back({1, static_cast<std::uint8_t>(w - 1), static_cast<std::uint8_t>(w % 7),
                             static_cast<std::uint8_t>(k)});
        }
    fuzzseeds::WriteSeeds(seeds);
}

// The file an input (of at least one byte) stands for, in a buffer of its
// own exact size, so that a read one byte past the end is caught.
inline std::vector<std::uint8_t> FileOf(const std::uint8_t* data, std::size_t size)
{
    if ((data[0] & 1) == 0 || size < 4)
        return std::vector<std::uint8_t>(data + 1, data + size);
    std::vector<std::uint8_t> file = WellFormed(1 + data[1] % 9, 1 + data[2] % 7, data[3] % 3);
    std::size_t i = 4;
    for (; i + 1 < size; i += 2)
        file[data[i] % file.size()] = data[i + 1];
    if (i < size)
        file.resize(file.size() > data[i] ? file.size() - data[i] : 0);
    return file;
}

}  // namespace fuzzbmp
