#include "game/presentation/transition/CUpdateImageCross.h"

#include "engine/graphics/CAlphaPlane.h"
#include "engine/graphics/CDirectDrawSurface.h"

#include <array>

CUpdateImageCross::CUpdateImageCross() : CUpdateBase("CUpdateImageCross")
{
    SetPhase(1, &CUpdateImageCross::Process);
}

std::uint32_t CUpdateImageCross::Start(std::uint32_t ms, const CAlphaPlane* rule, CDirectDrawSurface* destination,
                                       CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                                       CBaseTask* owner, Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    m_step = AtLeast1(duration >> 9);
    m_factor = AtLeast1(512 / duration);
    const bool refused = !destination || !oldPicture || !newPicture || !rule || rule->IsEmpty();
    if (!refused) {
        m_rule.Assign(rule, destination->GetWidth(), destination->GetHeight());
        m_mask.assign(m_rule.Size(), 0);
    }
    return Begin(duration, destination, oldPicture, newPicture, owner, std::move(callback), refused);
}

void CUpdateImageCross::Process()
{
    if (FinishIfRefused())
        return;
    if (GetClicked()) {
        Finish();
        return;
    }
    const std::uint32_t elapsed = Elapsed();
    if (elapsed / m_step == 0) {
        CopyToDestination(m_pOld);
        return;
    }
    const std::uint32_t level = LevelAt(elapsed, m_step, m_factor, kMaxLevel);
    if (level >= kMaxLevel) {
        Finish();
        return;
    }
    // One level for the whole frame: the formula becomes a table over the
    // 256 rule values.
    const bool mmx = g_bMmx != 0;
    std::array<std::uint8_t, 256> table;
    for (int r = 0; r < 256; ++r)
        table[r] = rulemask::ImageCrossMask(r, static_cast<int>(level), mmx);
    rulemask::MapBytes(m_mask.data(), m_rule.Data(), m_mask.size(), table.data());
    m_pDestination->MaskBlend(m_pOld, m_pNew, m_mask.data(), m_mask.size());
}

void CUpdateImageCross::Finish()
{
    m_rule.Clear();
    m_mask.clear();
    m_mask.shrink_to_fit();
    CopyToDestination(m_pNew);
    End();
}
