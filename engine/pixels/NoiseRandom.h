// The engine's generator for grey noise: one 32-bit state, 1 at program
// start and kept across calls. Only the noise routine draws from it (main
// thread), so it is not locked.
#pragma once

#include <cstdint>

extern std::uint32_t g_dwNoiseRandom;

// One draw: the state advances and its bits 16-23 are the grey value.
inline std::uint8_t NoiseRandom() noexcept
{
    g_dwNoiseRandom = g_dwNoiseRandom * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(g_dwNoiseRandom >> 16);
}
