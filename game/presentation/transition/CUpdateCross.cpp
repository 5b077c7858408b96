/*
 * Fades one rectangle from the old picture to the new with a single blend level, which StepLevel
 * derives from the step and factor set in Start; the overrides of ShowOld and Finish keep the
 * first and last pictures inside that same rectangle.
 */
#include "game/presentation/transition/CUpdateCross.h"

#include "engine/graphics/CDirectDrawSurface.h"

CUpdateCross::CUpdateCross() : CUpdateBase("CUpdateCross") { SetPhase(1, &CUpdateCross::Process); }

std::uint32_t CUpdateCross::Start(std::uint32_t ms, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                                  CDirectDrawSurface* newPicture, const RECT* rect, CBaseTask* owner,
                                  Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    // Long fades stretch the step and short ones raise the factor. 2000 ms gives step 7 and factor
    // 1, so level 255 comes at 1785 ms; 100 ms gives step 1 and factor 2, ending at 128 ms.
    m_step = AtLeast1(duration >> 8);
    m_factor = AtLeast1(256 / duration);
    m_area = AreaOf(rect, destination);
    const bool refused = !destination || !oldPicture || !newPicture;
    return Begin(duration, destination, oldPicture, newPicture, owner, std::move(callback), refused);
}

void CUpdateCross::Process()
{
    std::uint32_t level = 0;
    if (!StepLevel(kMaxLevel, level))
        return;
    m_pDestination->BlendBlt(nullptr, m_pOld, m_area.x, m_area.y, m_area.w, m_area.h,
                             m_pNew, m_area.x, m_area.y, static_cast<int>(level));
}

void CUpdateCross::ShowOld() { CopyToDestination(m_pOld, m_area); }

void CUpdateCross::Finish()
{
    CopyToDestination(m_pNew, m_area);
    End();
}
