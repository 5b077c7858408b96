/*
 * Cross-fades with a pace set for each pixel by a rule picture. Start fits the rule to the
 * destination and allocates a mask of equal size; Process has ImageCrossRow fill the mask for the
 * current level and blends through it. Finish drops both buffers before the base class shows the
 * new picture.
 */
#include "game/presentation/transition/CUpdateImageCross.h"

#include "engine/graphics/CAlphaPlane.h"
#include "engine/graphics/CDirectDrawSurface.h"


CUpdateImageCross::CUpdateImageCross() : CUpdateBase("CUpdateImageCross")
{
    SetPhase(1, &CUpdateImageCross::Process);
}

std::uint32_t CUpdateImageCross::Start(std::uint32_t ms, const CAlphaPlane* rule, CDirectDrawSurface* destination,
                                       CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                                       CBaseTask* owner, Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    // Twice as many levels as the plain fade, hence the shift by 9. 2000 ms gives step 3 and
    // factor 1, so level 511 comes at 1533 ms.
    m_step = AtLeast1(duration >> 9);
    m_factor = AtLeast1(512 / duration);
    const bool refused = !destination || !oldPicture || !newPicture || !rule || rule->IsEmpty();
    if (!refused) {
        m_rule.Assign(rule, destination->GetWidth(), destination->GetHeight());
        // ImageCrossRow gets one length for both buffers, so the mask must match the rule's size.
        m_mask.assign(m_rule.Size(), 0);
    }
    return Begin(duration, destination, oldPicture, newPicture, owner, std::move(callback), refused);
}

void CUpdateImageCross::Process()
{
    std::uint32_t level = 0;
    if (!StepLevel(kMaxLevel, level))
        return;
    rulemask::ImageCrossRow(m_mask.data(), m_rule.Data(), m_mask.size(), static_cast<int>(level), g_bMmx != 0);
    m_pDestination->MaskBlend(m_pOld, m_pNew, m_mask.data(), m_mask.size());
}

void CUpdateImageCross::Finish()
{
    m_rule.Clear();
    m_mask.clear();
    m_mask.shrink_to_fit();
    CUpdateBase::Finish();
}
