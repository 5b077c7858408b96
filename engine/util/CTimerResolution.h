// Raises the timer resolution to 1 ms for the program's life and decides
// whether the engine clock counts with the fine timer: only when the
// system's shortest timer period is under 10 ms.
#pragma once

#include <cstdint>

class CTimerResolution {
public:
    // The shortest period the system's timer offers (our clock and sleep
    // are exact to the millisecond, so 1).
    static std::uint32_t SystemMinPeriod();

    explicit CTimerResolution(std::uint32_t minPeriod = SystemMinPeriod());
    ~CTimerResolution();
    CTimerResolution(const CTimerResolution&) = delete;
    CTimerResolution& operator=(const CTimerResolution&) = delete;

    std::uint32_t GetMinPeriod() const { return m_minPeriod; }
    // The period the resolution was raised to.
    std::uint32_t GetPeriod() const { return m_period; }
    bool IsHighResolution() const { return m_highResolution; }

private:
    std::uint32_t m_minPeriod;
    std::uint32_t m_period = 1;
    bool m_highResolution;
};
