// The time a movie's video is paced by, in 100 ns units from the start of
// playback: the position of its sound as heard, or the engine's clock for a
// movie without sound. Tests drive a fake one.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::int64_t kMovieTimeUnitsPerSecond = 10'000'000;

class MovieClock {
public:
    virtual ~MovieClock() = default;
    virtual std::int64_t Now() = 0;
};

// The engine clock seam (platform::CurrentClock), counted from Restart.
// Millisecond differences are taken unsigned, so the 32-bit wrap is harmless.
class WallMovieClock final : public MovieClock {
public:
    void Restart();
    std::int64_t Now() override;

private:
    std::uint32_t m_lastMs = 0;
    std::int64_t m_elapsedMs = 0;
};

// A clock that stands where it is told to; for tests.
class FakeMovieClock final : public MovieClock {
public:
    std::int64_t Now() override { return m_now; }
    void Set(std::int64_t now) { m_now = now; }
    void AdvanceMs(std::int64_t ms) { m_now += ms * 10'000; }

private:
    std::int64_t m_now = 0;
};

}  // namespace platform
