/*
 * Steps one shared 32-bit state per call, wrapping on overflow; from state 1 it becomes 2745024,
 * which yields 41.
 */
#include "engine/util/StdRandom.h"

#include <atomic>

namespace {
std::atomic<std::uint32_t> g_state{1};
}

void StdSrand(std::uint32_t seed) { g_state.store(seed, std::memory_order_relaxed); }

int StdRand()
{
    std::uint32_t s = g_state.load(std::memory_order_relaxed);
    s = s * 214013u + 2531011u;
    g_state.store(s, std::memory_order_relaxed);
    return static_cast<int>((s >> 16) & 0x7FFF);
}
