#include "game/presentation/transition/CUpdateCross.h"

#include "engine/graphics/CDirectDrawSurface.h"

CUpdateCross::CUpdateCross() : CUpdateBase("CUpdateCross") { SetPhase(1, &CUpdateCross::Process); }

std::uint32_t CUpdateCross::Start(std::uint32_t ms, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                                  CDirectDrawSurface* newPicture, const RECT* rect, CBaseTask* owner,
                                  Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    m_step = AtLeast1(duration >> 8);
    m_factor = AtLeast1(256 / duration);
    if (rect) {
        m_x = rect->left;
        m_y = rect->top;
        m_w = rect->right - rect->left;
        m_h = rect->bottom - rect->top;
    } else {
        m_x = m_y = 0;
        m_w = destination ? destination->GetWidth() : 0;
        m_h = destination ? destination->GetHeight() : 0;
    }
    const bool refused = !destination || !oldPicture || !newPicture;
    return Begin(duration, destination, oldPicture, newPicture, owner, std::move(callback), refused);
}

void CUpdateCross::Process()
{
    std::uint32_t level = 0;
    if (!StepLevel(kMaxLevel, level))
        return;
    m_pDestination->BlendBlt(nullptr, m_pOld, m_x, m_y, m_w, m_h, m_pNew, m_x, m_y, static_cast<int>(level));
}

void CUpdateCross::ShowOld() { CopyToDestination(m_pOld, m_x, m_y, m_w, m_h); }

void CUpdateCross::Finish()
{
    CopyToDestination(m_pNew, m_x, m_y, m_w, m_h);
    End();
}
