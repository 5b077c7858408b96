// Seeds made by our own writers: a target calls WriteSeeds from
// LLVMFuzzerInitialize, and when MORIHA2_FUZZ_SEEDS names a folder (the run's
// corpus, as scripts/test sets it) each seed is written there before
// libFuzzer reads the folder. So runs start from files of the formats' real
// sizes, which random growth from nothing reaches only after a long while.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzseeds {

inline void WriteSeeds(const std::vector<std::vector<std::uint8_t>>& seeds)
{
    const char* dir = std::getenv("MORIHA2_FUZZ_SEEDS");
    if (!dir || !*dir)
        return;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = std::string(dir) + "/seed-" + std::to_string(i);
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            if (!seeds[i].empty())
                std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
            std::fclose(f);
        }
    }
}

// The input that picks base `index` of a target whose odd first byte means
// "damage a base", with the base left whole: mode, index, then extra bytes
// the target reads as "no cut".
inline std::vector<std::uint8_t> BaseChoice(std::uint8_t index, std::vector<std::uint8_t> extra = {})
{
    std::vector<std::uint8_t> seed = {1, index};
    seed.insert(seed.end(), extra.begin(), extra.end());
    return seed;
}

}  // namespace fuzzseeds
