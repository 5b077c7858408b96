// The base of everything that lives across frames.
//
// A task holds sixteen phase operations; the task manager runs one phase of
// every linked task per pass, in priority order. A task never runs outside a
// manager's list: it stops by setting its end flag, and the manager unlinks
// it at the end of the pass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

class CTaskManager;

class CTask {
public:
    static constexpr unsigned kPhaseCount = 16;
    // A phase is an operation of the task itself. Member pointers (rather
    // than stored callables) let a phase replace its own slot while it runs.
    using Phase = void (CTask::*)();

    CTask();
    // A task destroyed while linked leaves its list first, so owners may
    // destroy tasks and managers in any order.
    virtual ~CTask();
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    // Runs phase `phase` unless the task is ending or paused; a phase number
    // outside 0-15 runs nothing.
    virtual void Dispatch(unsigned phase);

    // Installs an operation of the derived class in one phase slot; a null
    // operation puts the no-op back. Phase numbers outside 0-15 are ignored.
    template <class T>
    void SetPhase(unsigned phase, void (T::*operation)())
    {
        static_assert(std::is_base_of_v<CTask, T>, "a phase is an operation of the task");
        SetPhaseSlot(phase, operation ? static_cast<Phase>(operation) : nullptr);
    }

    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& GetName() const { return m_name; }

    void SetPause(std::int32_t pause) { m_bPause = pause; }
    std::int32_t GetPause() const { return m_bPause; }
    void SetEnd(std::int32_t end) { m_bEnd = end; }
    std::int32_t GetEnd() const { return m_bEnd; }
    // An owned task is deleted by the manager after it is unlinked.
    void SetOwned(std::int32_t owned) { m_bOwned = owned; }
    std::int32_t GetOwned() const { return m_bOwned; }

    std::uint32_t GetPriority() const { return m_priority; }
    CTask* GetNext() const { return m_pNext; }
    CTask* GetPrev() const { return m_pPrev; }

private:
    friend class CTaskManager;

    void SetPhaseSlot(unsigned phase, Phase operation);
    void Nop() {}

    std::int32_t m_bPause = 0;
    std::int32_t m_bEnd = 0;
    std::int32_t m_bOwned = 0;
    std::string m_name;
    std::array<Phase, kPhaseCount> m_phases;
    std::uint32_t m_priority = 0;
    CTask* m_pNext = nullptr;
    CTask* m_pPrev = nullptr;

    // The manager whose list (or deletion queue) holds the task, so that the
    // destructor can take it out. Null for sentinels and free tasks.
    CTaskManager* m_pManager = nullptr;
    bool m_bLinked = false;
    bool m_bQueued = false;
};
