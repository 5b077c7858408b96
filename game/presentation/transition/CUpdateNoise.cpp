/*
 * Fades from the old picture to noise and then from noise to the new picture, inside one
 * rectangle. Start sets step and factor for half the duration, and m_phase tells Process which
 * half is running. Process does not use StepLevel, because full level in the first half must
 * switch phase instead of ending the run.
 */
#include "game/presentation/transition/CUpdateNoise.h"

#include "engine/graphics/CDirectDrawSurface.h"

CUpdateNoise::CUpdateNoise() : CUpdateBase("CUpdateNoise") { SetPhase(1, &CUpdateNoise::Process); }

std::uint32_t CUpdateNoise::Start(std::uint32_t ms, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                                  CDirectDrawSurface* newPicture, CDirectDrawSurface* noise, const RECT* rect,
                                  CBaseTask* owner, Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    // Each half lasts half the duration; 1 ms still gives a half of 1 ms,
    // so that the factor never divides by 0.
    const std::uint32_t half = AtLeast1(duration >> 1);
    // 2000 ms gives halves of 1000 ms with step 3 and factor 1, so each half reaches level 255
    // after 765 ms.
    m_step = AtLeast1(half >> 8);
    m_factor = AtLeast1(256 / half);
    m_pNoise = noise;
    m_phase = 0;
    m_area = AreaOf(rect, destination);
    const bool refused = !destination || !oldPicture || !newPicture || !noise;
    return Begin(duration, destination, oldPicture, newPicture, owner, std::move(callback), refused);
}

void CUpdateNoise::Process()
{
    if (FinishIfRefused())
        return;
    if (GetClicked()) {
        Finish();
        return;
    }
    const std::uint32_t elapsed = Elapsed();
    if (elapsed / m_step == 0) {
        CopyToDestination(m_pOld, m_area);
        return;
    }
    const std::uint32_t level = LevelAt(elapsed, m_step, m_factor, kMaxLevel);
    // Called before either blend, since m_pNoise is the target of the first half and the source of
    // the second.
    m_pNoise->Noise(m_area.x, m_area.y, m_area.w, m_area.h);
    if (m_phase == 0)
        m_pDestination->BlendBlt(nullptr, m_pOld, m_area.x, m_area.y, m_area.w, m_area.h,
                                 m_pNoise, m_area.x, m_area.y, static_cast<int>(level));
    else
        m_pDestination->BlendBlt(nullptr, m_pNoise, m_area.x, m_area.y, m_area.w, m_area.h,
                                 m_pNew, m_area.x, m_area.y, static_cast<int>(level));
    if (level < kMaxLevel)
        return;
    if (m_phase == 0) {
        m_phase = 1;
        // The second half is timed from this step, so a late end of the first half does not
        // shorten it.
        RestartClock();
        return;
    }
    End();
}

void CUpdateNoise::Finish()
{
    // A click leaves the new picture too, not a frame mixed with noise.
    CopyToDestination(m_pNew, m_area);
    End();
}
