// The 15-bit pseudo-random sequence of the C library the game was written
// against: state = state * 214013 + 2531011, result = (state >> 16) & 0x7FFF.
// One process-wide state, seeded with StdSrand (1 before any seed).
#pragma once

#include <cstdint>

constexpr int kStdRandMax = 0x7FFF;

void StdSrand(std::uint32_t seed);
int StdRand();
