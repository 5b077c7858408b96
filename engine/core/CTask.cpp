/*
 * Runs a task's phases through a table of member pointers that holds no nulls, so calls need no
 * check.
 */
#include "engine/core/CTask.h"

#include "engine/core/CTaskManager.h"

CTask::CTask() : m_name("DefaultName")
{
    m_phases.fill(&CTask::Nop);
}

CTask::~CTask()
{
    if (m_pManager)
        m_pManager->Forget(this);
}

void CTask::Dispatch(unsigned phase)
{
    if (phase >= kPhaseCount)
        return;
    if (m_bEnd || m_bPause)
        return;
    // Copied out, because the operation may replace its own slot.
    const Phase operation = m_phases[phase];
    (this->*operation)();
}

void CTask::SetPhaseSlot(unsigned phase, Phase operation)
{
    if (phase >= kPhaseCount)
        return;
    m_phases[phase] = operation ? operation : &CTask::Nop;
}
