/*
 * Turns pixels over to the new picture in the order a rule picture sets. Start fits the rule to
 * the destination's size and clears the mask, and each later step lets BlindRow update that mask
 * for the current level before MaskBlend uses it. The mask carries state from step to step, so it
 * must not be cleared during a run.
 */
#include "game/presentation/transition/CUpdateImageBlind.h"

#include "engine/graphics/CAlphaPlane.h"
#include "engine/graphics/CDirectDrawSurface.h"


CUpdateImageBlind::CUpdateImageBlind() : CUpdateBase("CUpdateImageBlind")
{
    SetPhase(1, &CUpdateImageBlind::Process);
}

std::uint32_t CUpdateImageBlind::Start(std::uint32_t ms, const CAlphaPlane* rule, CDirectDrawSurface* destination,
                                       CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int edgeMode,
                                       CBaseTask* owner, Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    m_step = AtLeast1(duration >> 8);
    m_factor = AtLeast1(256 / duration);
    // Any value other than 1 means the hard edge.
    m_edgeMode = edgeMode == kSoftEdge ? kSoftEdge : kHardEdge;
    const bool refused = !destination || !oldPicture || !newPicture || !rule || rule->IsEmpty();
    if (!refused) {
        m_rule.Assign(rule, destination->GetWidth(), destination->GetHeight());
        m_mask.assign(m_rule.Size(), 0);
    }
    return Begin(duration, destination, oldPicture, newPicture, owner, std::move(callback), refused);
}

void CUpdateImageBlind::Process()
{
    std::uint32_t level = 0;
    if (!StepLevel(kMaxLevel, level))
        return;
    // A pixel once set keeps its value where this level sets nothing.
    rulemask::BlindRow(m_mask.data(), m_rule.Data(), m_mask.size(), static_cast<int>(level), m_edgeMode);
    m_pDestination->MaskBlend(m_pOld, m_pNew, m_mask.data(), m_mask.size());
}

void CUpdateImageBlind::Finish()
{
    // Released before the base Finish calls End, so that nothing after End can clear buffers a
    // restarted run has filled. StepLevel returns false after this, so Process does not touch the
    // empty mask.
    m_rule.Clear();
    m_mask.clear();
    m_mask.shrink_to_fit();
    CUpdateBase::Finish();
}
