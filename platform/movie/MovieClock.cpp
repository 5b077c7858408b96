#include "platform/movie/MovieClock.h"

#include "platform/time/Clock.h"

namespace platform {

void WallMovieClock::Restart()
{
    m_lastMs = CurrentClock().NowMs();
    m_elapsedMs = 0;
}

std::int64_t WallMovieClock::Now()
{
    // Summed step by step so that a run longer than the 32-bit wrap still counts on.
    const std::uint32_t now = CurrentClock().NowMs();
    m_elapsedMs += static_cast<std::uint32_t>(now - m_lastMs);
    m_lastMs = now;
    return m_elapsedMs * 10'000;
}

}  // namespace platform
