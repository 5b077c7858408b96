/*
 * Ends a wait on a click or once the level stepped from elapsed time reaches kMaxLevel, whichever
 * Process sees first.
 */
#include "game/presentation/transition/CTimeWait.h"

CTimeWait::CTimeWait() : CUpdateBase("CTimeWait") { SetPhase(1, &CTimeWait::Process); }

std::uint32_t CTimeWait::Start(std::uint32_t ms, CBaseTask* owner, Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    // 1,000 ms gives step 3 (1000 >> 8) and factor 1 (256 / 1000 is 0).
    m_step = AtLeast1(duration >> 8);
    m_factor = AtLeast1(256 / duration);
    return Begin(duration, nullptr, nullptr, nullptr, owner, std::move(callback), false);
}

void CTimeWait::Process()
{
    if (GetClicked()) {
        End();
        return;
    }
    if (LevelAt(Elapsed(), m_step, m_factor, kMaxLevel) >= kMaxLevel)
        End();
}
