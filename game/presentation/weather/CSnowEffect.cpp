/*
 * Drives a private task list of particles from one outer task. Each Process call rebuilds the view
 * from the camera, then runs the list: phases 0 and 1 when the logic interval has passed, phase 1
 * alone otherwise. After a logic pass, finished particles are marked to end, within the budget in
 * m_endCount.
 */
#include "game/presentation/weather/CSnowEffect.h"

#include "engine/util/EngineClock.h"
#include "game/presentation/weather/CParticleTask.h"

CSnowEffect::CSnowEffect()
{
    SetName("CSnowEffect");
    SetPhase(0, &CSnowEffect::Process);
    (void)m_unused;
    (void)m_unused2;
    (void)m_unusedFloats;
}

void CSnowEffect::SetView(const CVector3& position, const CVector3& rotation)
{
    m_view.SetIdentity();
    m_view.Translate(position.Negate());
    m_view.Rotate(rotation.Negate());
}

std::int32_t CSnowEffect::GetParticleState(const CTask* task)
{
    const auto* particle = dynamic_cast<const CParticleTask*>(task);
    return particle ? particle->GetState() : -1;
}

void CSnowEffect::Process()
{
    if (m_bEnabled != 1)
        return;
    SetView(m_cameraPosition, m_cameraRotation);
    const std::uint32_t now = timeGetTime();
    // Unsigned subtraction gives the right elapsed time even when the millisecond counter wraps to
    // 0.
    if (now - m_lastLogic >= m_logicInterval) {
        m_lastLogic = now;
        m_particles.BeginFrame();
        m_particles.Run(0);
        m_particles.Run(1);
        m_particles.EndFrame();
        EndFinishedParticles();
    } else {
        m_particles.BeginFrame();
        m_particles.Run(1);
        m_particles.EndFrame();
    }
}

void CSnowEffect::EndFinishedParticles()
{
    // Each ended particle uses up one from m_endCount, so at 0 finished particles stay listed
    // until SetEndCount raises it.
    for (CTask* t = m_particles.GetHead(); t && m_endCount > 0; t = t->GetNext()) {
        if (t->GetPriority() == kParticlePriority && !t->GetEnd() && GetParticleState(t) == 0) {
            // The list unlinks it at the end of its next pass.
            t->SetEnd(1);
            --m_endCount;
        }
    }
}
