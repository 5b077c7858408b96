// LZSS packing for our archives: the stream format the engine unpacks
// (4096-byte ring zeroed and written from 0xFEE, flag bits least
// significant first, references of 3-18 bytes), written without the
// engine's code so that the two cannot share a mistake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

enum class LzssMode {
    // Longest match through hash chains, with a one-step lazy look-ahead.
    Best,
    // Every byte a literal: flag bytes 0xFF and the data (for tests that
    // need a stream of a known shape).
    LiteralOnly,
};

std::vector<std::uint8_t> LzssPack(const std::uint8_t* data, std::size_t size, LzssMode mode = LzssMode::Best);

inline std::vector<std::uint8_t> LzssPack(const std::vector<std::uint8_t>& data, LzssMode mode = LzssMode::Best)
{
    return LzssPack(data.data(), data.size(), mode);
}

} // namespace tools
