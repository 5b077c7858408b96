/*
 * Runs the clock and the endings that the transitions share. A subclass's Start works out m_step
 * and m_factor and then calls Begin, which stores the surfaces and links the task. On later steps
 * StepLevel turns the time since m_startTime into a level, or ends the run through Finish, which a
 * subclass may override. A refused run ends in FinishIfRefused instead, and that check must come
 * before any use of the surfaces, since some of them may be null.
 */
#include "game/presentation/transition/CUpdateBase.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/EngineClock.h"

#include <algorithm>

CUpdateBase::CUpdateBase(const char* className) { SetNames(className, className); }

std::uint32_t CUpdateBase::LevelAt(std::uint32_t elapsed, std::uint32_t step, std::uint32_t factor,
                                   std::uint32_t maximum)
{
    // The product is taken in 64 bits so that a late step saturates at maximum instead of
    // wrapping. With step 7 and factor 1, 700 ms gives level 100.
    const std::uint64_t level = static_cast<std::uint64_t>(factor) * (elapsed / AtLeast1(step));
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(level, maximum));
}

std::uint32_t CUpdateBase::Begin(std::uint32_t ms, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                                 CDirectDrawSurface* newPicture, CBaseTask* owner, Callback callback, bool refused)
{
    m_ms = AtLeast1(ms);
    m_pDestination = destination;
    m_pOld = oldPicture;
    m_pNew = newPicture;
    m_bRefused = refused;
    m_startTime = NowMs();
    SetOwner(owner);
    SetCallback(std::move(callback));
    // Started again by its own callback: End has set the end flag in this
    // pass and the task is still in the list, where the task manager would
    // refuse it and then drop it. Clearing the flag keeps it running.
    const bool restartedFromCallback = GetEnd() && IsLinked();
    if (restartedFromCallback)
        SetEnd(0);
    const std::uint32_t result = Start(kDefaultPriority);
    // A restarted task is already in the list, so success is judged by IsLinked and not by what
    // Start answered.
    return restartedFromCallback && IsLinked() ? 0 : result;
}

// Unsigned subtraction stays right when the millisecond clock wraps past 0 during a run.
std::uint32_t CUpdateBase::Elapsed() const { return NowMs() - m_startTime; }

void CUpdateBase::RestartClock() { m_startTime = NowMs(); }

CUpdateBase::Area CUpdateBase::AreaOf(const RECT* rect, const CDirectDrawSurface* destination)
{
    if (rect)
        return {rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    return {0, 0, destination ? destination->GetWidth() : 0, destination ? destination->GetHeight() : 0};
}

void CUpdateBase::CopyToDestination(CDirectDrawSurface* source) const
{
    if (m_pDestination && source)
        CopyToDestination(source, 0, 0, m_pDestination->GetWidth(), m_pDestination->GetHeight());
}

void CUpdateBase::CopyToDestination(CDirectDrawSurface* source, int x, int y, int w, int h) const
{
    if (m_pDestination && source)
        m_pDestination->Blt(x, y, w, h, source, x, y, 0);
}

bool CUpdateBase::FinishIfRefused()
{
    if (!m_bRefused)
        return false;
    m_bRefused = false;
    CopyToDestination(m_pNew);
    End();
    return true;
}

bool CUpdateBase::StepLevel(std::uint32_t maximum, std::uint32_t& level)
{
    if (FinishIfRefused())
        return false;
    if (GetClicked()) {
        Finish();
        return false;
    }
    const std::uint32_t elapsed = Elapsed();
    // Past this test at least one step has gone by, so with a factor of 1 or more the caller never
    // draws level 0.
    if (elapsed / m_step == 0) {
        ShowOld();
        return false;
    }
    level = LevelAt(elapsed, m_step, m_factor, maximum);
    if (level >= maximum) {
        Finish();
        return false;
    }
    return true;
}

void CUpdateBase::Finish()
{
    CopyToDestination(m_pNew);
    End();
}
