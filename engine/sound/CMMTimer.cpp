/*
 * Owns one timer event at a time and holds the system timer period at m_resolution for the
 * object's lifetime, so timeEndPeriod must get the same value timeBeginPeriod got.
 */
#include "engine/sound/CMMTimer.h"

#include "platform/timer/MmTimer.h"

CMMTimer::CMMTimer() : m_timer(platform::CurrentTimer())
{
    platform::TIMECAPS caps;
    if (platform::timeGetDevCaps(&caps, sizeof caps) == platform::TIMERR_NOERROR)
        m_resolution = caps.wPeriodMin;
    platform::timeBeginPeriod(m_resolution);
}

CMMTimer::~CMMTimer()
{
    const UINT id = m_timerId.exchange(0);
    if (id)
        m_timer.KillEvent(id);
    platform::timeEndPeriod(m_resolution);
}

UINT CMMTimer::Start(UINT delayMs, platform::TimerProc callback, std::uintptr_t user)
{
    const UINT id = m_timer.SetEvent(delayMs, callback, user);
    m_timerId.store(id);
    return id;
}

void CMMTimer::Kill()
{
    // The exchange gives the id to one caller only, so overlapping calls do not kill it twice.
    const UINT id = m_timerId.exchange(0);
    if (id)
        m_timer.KillEvent(id, false);
}

void CMMTimer::KillAndWait(std::uintptr_t user)
{
    Kill();
    m_timer.KillUser(user);
}
