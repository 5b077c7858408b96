// A host for 3-D particle tasks seen through a camera. Its own task list
// runs the particles' logic at most every 32 ms and draws them every frame
// in between, so particles move at the same speed at any frame rate. The
// application constructs one; nothing in the game starts it or gives it
// particles.
#pragma once

#include "engine/core/CTask.h"
#include "engine/core/CTaskManager.h"
#include "engine/fx/CMatrix4.h"
#include "engine/fx/CVector3.h"
#include "engine/graphics/CDirectDrawSurface.h"

#include <cstdint>

class CSnowEffect : public CTask {
public:
    static constexpr std::uint32_t kLogicIntervalMs = 32;
    static constexpr std::uint32_t kParticlePriority = 0x80000000u;

    CSnowEffect();

    // view = identity × translation by -position × rotation by -rotation.
    void SetView(const CVector3& position, const CVector3& rotation);
    // Phase 0.
    void Process();
    // The state word of a particle task (0 finished); -1 for any other task.
    static std::int32_t GetParticleState(const CTask* task);

    CTaskManager& GetParticles() { return m_particles; }
    void SetEnabled(std::int32_t enabled) { m_bEnabled = enabled; }
    std::int32_t GetEnabled() const { return m_bEnabled; }
    // How many finished particles the next logic pass ends.
    void SetEndCount(std::int32_t count) { m_endCount = count; }
    std::int32_t GetEndCount() const { return m_endCount; }
    CVector3& GetCameraPosition() { return m_cameraPosition; }
    CVector3& GetCameraRotation() { return m_cameraRotation; }
    const CMatrix4& GetView() const { return m_view; }
    CDirectDrawSurface& GetWorkSurface() { return m_work; }

private:
    void EndFinishedParticles();

    std::int32_t m_bEnabled = 1;
    std::int32_t m_unused = 0;
    float m_unusedFloats[3] = {10.0f, 10.0f, 10.0f};
    CTaskManager m_particles;
    CVector3 m_spare;
    CVector3 m_cameraPosition{0.0f, 0.0f, -2.0f};
    CVector3 m_cameraRotation;
    CMatrix4 m_view;
    CDirectDrawSurface m_work;
    std::uint32_t m_lastLogic = 0;
    std::int32_t m_unused2 = 0;
    std::uint32_t m_logicInterval = kLogicIntervalMs;
    std::int32_t m_endCount = 0;
};
