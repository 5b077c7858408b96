// LZSS unpacking written straight from the algorithm: a real 4096-byte
// ring, one byte at a time, a check before every input byte. Slow on
// purpose; the engine's decoder is compared against it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lzss_reference {

inline bool Unpack(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize)
{
    std::uint8_t ring[4096] = {};
    std::size_t w = 0xFEE;
    std::size_t ip = 0;
    std::size_t op = 0;
    unsigned flags = 0;
    unsigned flagsLeft = 0;
    while (op < outSize) {
        if (flagsLeft == 0) {
            if (ip >= inSize)
                return false;
            flags = in[ip++];
            flagsLeft = 8;
        }
        const bool literal = flags & 1;
        flags >>= 1;
        --flagsLeft;
        if (literal) {
            if (ip >= inSize)
                return false;
            const std::uint8_t b = in[ip++];
            out[op++] = b;
            ring[w] = b;
            w = (w + 1) & 0xFFF;
        } else {
            if (ip + 2 > inSize)
                return false;
            const unsigned b0 = in[ip++];
            const unsigned b1 = in[ip++];
            std::size_t r = b0 | ((b1 & 0xF0) << 4);
            const std::size_t len = (b1 & 0x0F) + 3;
            for (std::size_t k = 0; k < len && op < outSize; ++k) {
                const std::uint8_t b = ring[r];
                r = (r + 1) & 0xFFF;
                out[op++] = b;
                ring[w] = b;
                w = (w + 1) & 0xFFF;
            }
        }
    }
    return true;
}

} // namespace lzss_reference
