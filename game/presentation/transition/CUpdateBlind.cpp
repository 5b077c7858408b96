/*
 * Closes the new picture over the old one in strips, building each frame in m_pWork. Start seeds
 * that surface with the old picture and derives the strip count. Process turns time into a level,
 * has DrawLevel catch up from m_last, then copies the whole work surface to the destination.
 * DrawLevel touches just the strips in progress, so the work surface must keep its content between
 * steps.
 */
#include "game/presentation/transition/CUpdateBlind.h"

#include "engine/graphics/CDirectDrawSurface.h"

CUpdateBlind::CUpdateBlind() : CUpdateBase("CUpdateBlind") { SetPhase(1, &CUpdateBlind::Process); }

std::uint32_t CUpdateBlind::Start(std::uint32_t ms, int direction, int blendMode, CDirectDrawSurface* destination,
                                  CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                                  CDirectDrawSurface* work, CBaseTask* owner, Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    m_direction = direction;
    m_blendMode = blendMode;
    m_pWork = work;
    m_last = 0;
    const bool refused = !destination || !oldPicture || !newPicture || !work;
    if (!refused) {
        const int length = direction == 0 ? destination->GetWidth() : destination->GetHeight();
        // The extra 256 pixels add 16 levels, enough for the last strip to finish. A length of 640
        // gives 56 levels, and strip 39 reaches stage 15 at level 54. Over 1000 ms the step is 17
        // ms, so level 56 ends the run after 952 ms.
        m_strips = AtLeast1(static_cast<std::uint32_t>((length + 256) / kStripSize));
        m_step = AtLeast1(duration / m_strips);
        m_factor = AtLeast1(m_strips / duration);
        work->Blt(0, 0, oldPicture->GetWidth(), oldPicture->GetHeight(), oldPicture, 0, 0, 0);
    }
    return Begin(duration, destination, oldPicture, newPicture, owner, std::move(callback), refused);
}

void CUpdateBlind::Process()
{
    std::uint32_t p = 0;
    if (!StepLevel(m_strips, p))
        return;
    // Levels skipped by a slow frame are drawn too, so that no strip misses
    // a stage.
    if (p <= m_last + 1) {
        DrawLevel(static_cast<int>(p));
    } else {
        for (std::uint32_t q = m_last + 1; q <= p; ++q)
            DrawLevel(static_cast<int>(q));
    }
    CopyToDestination(m_pWork);
    m_last = p;
}

void CUpdateBlind::DrawLevel(int q)
{
    const int width = m_pWork->GetWidth(), height = m_pWork->GetHeight();
    const int length = m_direction == 0 ? width : height;
    for (int stage = 0; stage < kStripSize; ++stage) {
        // Strip number q - stage is at this stage now. At level 20, stage 0 falls at pixel 320 and
        // stage 15 at pixel 80; strips nearer 0 are already complete.
        const int pos = kStripSize * (q - stage);
        if (pos < 0 || pos >= length)
            continue;
        if (m_blendMode == 1) {
            // Alpha runs from 15 at stage 0 to 255 at stage 15. Each blend reads the two source
            // pictures, not the work surface, so the stages do not add up.
            const int alpha = 15 + 16 * stage;
            if (m_direction == 0)
                m_pWork->BlendBlt(nullptr, m_pOld, pos, 0, kStripSize, height, m_pNew, pos, 0, alpha);
            else
                m_pWork->BlendBlt(nullptr, m_pOld, 0, pos, width, kStripSize, m_pNew, 0, pos, alpha);
        } else if (m_direction == 0) {
            m_pWork->Blt(pos, 0, stage + 1, height, m_pNew, pos, 0, 0);
        } else {
            m_pWork->Blt(0, pos, width, stage + 1, m_pNew, 0, pos, 0);
        }
    }
}

