/*
 * Sets the program-wide clock flag from the given period when constructed, and returns it to fine
 * counting when destroyed.
 */
#include "engine/util/CTimerResolution.h"

#include "engine/util/EngineClock.h"

std::uint32_t CTimerResolution::SystemMinPeriod() { return 1; }

CTimerResolution::CTimerResolution(std::uint32_t minPeriod)
    : m_minPeriod(minPeriod), m_highResolution(minPeriod < 10)
{
    SetHighResolutionClock(m_highResolution);
}

CTimerResolution::~CTimerResolution() { SetHighResolutionClock(true); }
