// A task that a 3-D particle host runs: it carries a state word, 0 once the
// particle has finished, so that the host can end finished particles.
#pragma once

#include "engine/core/CTask.h"

#include <cstdint>

class CParticleTask : public CTask {
public:
    static constexpr std::uint32_t kPriority = 0x80000000u;

    std::int32_t GetState() const { return m_state; }
    void SetState(std::int32_t state) { m_state = state; }

private:
    std::int32_t m_state = 1;
};
