/*
 * Plays short frame animations at random places in the lower half of the screen. Process places an
 * inactive instance and copies its kind's timing, then on later frames draws it and steps its
 * frame until the animation ends, when the instance is freed for a new place. Setters clamp their
 * input so that the surface index stays inside the frame array.
 */
#include "game/presentation/weather/CEffectObjectManager.h"

#include "engine/util/StdRandom.h"

#include <algorithm>

CEffectObjectManager::CEffectObjectManager()
{
    SetNames("CEffectObjectManager", "CEffectObjectManager::【エフェクト生成クラス】");
    SetPhase(1, &CEffectObjectManager::Process);
    m_kinds.fill(Kind{1, 1, {0, 0}});
}

std::int32_t CEffectObjectManager::ScaleAt(double y)
{
    // y 300 gives 0 and y 599 gives 99, as the fraction is cut off.
    return static_cast<std::int32_t>((y - 300) * 100 * 0.0033333333333333335);
}

CDirectDrawSurface* CEffectObjectManager::GetKindSurface(int kind)
{
    return kind >= 0 && kind < kKinds ? &m_kindSurfaces[kind] : nullptr;
}

CDirectDrawSurface* CEffectObjectManager::GetFrameSurface(int kind, int frame)
{
    if (kind < 0 || kind >= kKinds || frame < 0 || frame >= kFramesPerKind)
        return nullptr;
    return &m_frames[kind * kFramesPerKind + frame];
}

void CEffectObjectManager::SetKind(int kind, int frameCount, int frameDuration)
{
    if (kind < 0 || kind >= kKinds)
        return;
    m_kinds[kind].frameCount = std::clamp(frameCount, 1, kFramesPerKind);
    m_kinds[kind].frameDuration = std::max(frameDuration, 1);
}

void CEffectObjectManager::SetInstanceKind(int instance, int kind)
{
    if (instance >= 0 && instance < kInstances)
        m_instances[instance].kind = std::clamp(kind, 0, kKinds - 1);
}

void CEffectObjectManager::SetInUse(int count) { m_inUse = std::clamp(count, 0, kInstances); }

void CEffectObjectManager::Process()
{
    if (!m_bRunning || !m_target)
        return;
    for (int i = 0; i < m_inUse; ++i) {
        Instance& o = m_instances[i];
        if (!o.active) {
            o.active = 1;
            // GetInstance hands out the record itself, so the kind may have been changed without
            // SetInstanceKind's clamp.
            o.kind = std::clamp(o.kind, 0, kKinds - 1);
            o.x = StdRand() % 800;
            o.y = 300 + StdRand() % 300;
            o.scale = ScaleAt(o.y);
            // The timing is copied, so a later SetKind affects this instance only from its next
            // placement.
            const Kind& k = m_kinds[o.kind];
            o.frameCount = k.frameCount;
            o.frameDuration = k.frameDuration;
            o.frame = 0;
            o.tick = 0;
        } else if (o.delay > 0) {
            --o.delay;
        } else {
            // The percentage becomes a zoom argument: 99 gives 99 × 1024 / 300 = 337.
            m_target->ZoomAlphaBlt(static_cast<int>(o.x), static_cast<int>(o.y),
                                   &m_frames[o.kind * kFramesPerKind + o.frame], o.scale * 1024 / 300);
            // With 4 frames of duration 3, an instance is drawn 12 times before it is freed.
            if (++o.tick >= o.frameDuration) {
                o.tick = 0;
                ++o.frame;
            }
            if (o.frame >= o.frameCount) {
                o.frame = 0;
                o.active = 0;
                o.delay = 0;
            }
        }
    }
}
