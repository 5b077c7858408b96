// LZSS unpacking: the 4096-byte ring that starts zeroed with its write
// position at 0xFEE, flag bytes read least significant bit first (1 = a
// literal byte, 0 = a two-byte reference of 3-18 bytes into the ring).
#pragma once

#include <cstddef>
#include <cstdint>

namespace lzss {

inline constexpr std::size_t kRingSize = 4096;
inline constexpr std::size_t kRingStart = 0xFEE;
inline constexpr std::size_t kMinMatch = 3;
inline constexpr std::size_t kMaxMatch = 18;

// The most a stream of inSize bytes can unpack to: every flag byte
// announcing eight references of the longest length.
constexpr std::uint64_t MaxUnpackedSize(std::uint64_t inSize)
{
    return inSize * 9 + kMaxMatch;
}

// Unpacks exactly outSize bytes (a reference running past the end is cut
// there). Every input byte is bounds-checked: answers false when the input
// runs out before outSize bytes are produced; the output is then partial.
bool Unpack(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize);

} // namespace lzss
