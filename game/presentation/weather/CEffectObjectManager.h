// Animated sprites scattered over the lower half of the screen, larger
// lower down. The application constructs one; nothing in the game loads its
// pictures or starts it, so in play it draws nothing.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/runtime/task/CBaseTask.h"

#include <array>
#include <cstdint>

class CEffectObjectManager : public CBaseTask {
public:
    static constexpr int kKinds = 5;
    static constexpr int kFramesPerKind = 10;
    static constexpr int kInstances = 1000;

    struct Kind {
        std::int32_t frameCount;
        std::int32_t frameDuration;
        std::int32_t reserved[2];
    };
    struct Instance {
        std::int32_t active;
        std::int32_t frame;
        std::int32_t frameCount;
        std::int32_t tick;
        std::int32_t frameDuration;
        std::int32_t scale; // percent
        double x, y;
        std::int32_t kind;
        std::int32_t delay;
    };

    CEffectObjectManager();

    // Phase 1, with the running flag and a target.
    void Process();

    // The scale of an instance placed at y: 0..99 percent, larger lower down.
    static std::int32_t ScaleAt(double y);

    void SetRunning(std::int32_t running) { m_bRunning = running; }
    void SetTarget(CDirectDrawSurface* target) { m_target = target; }
    CDirectDrawSurface* GetKindSurface(int kind);
    // Frame f (0-9) of kind k (0-4).
    CDirectDrawSurface* GetFrameSurface(int kind, int frame);
    // Frame counts are kept within 1..10 and durations at 1 or more, so a
    // frame never lies outside its kind's ten surfaces.
    void SetKind(int kind, int frameCount, int frameDuration);
    const Kind& GetKind(int kind) const { return m_kinds[kind]; }
    // The kind is kept within 0..4.
    void SetInstanceKind(int instance, int kind);
    Instance& GetInstance(int i) { return m_instances[i]; }
    int GetInUse() const { return m_inUse; }
    void SetInUse(int count);

private:
    std::int32_t m_bRunning = 0;
    CDirectDrawSurface* m_target = nullptr;
    std::array<CDirectDrawSurface, kKinds> m_kindSurfaces;
    std::array<CDirectDrawSurface, kKinds * kFramesPerKind> m_frames;
    std::array<Kind, kKinds> m_kinds{};
    std::array<Instance, kInstances> m_instances{};
    int m_inUse = 500;
};
