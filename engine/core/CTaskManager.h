// The priority-ordered task list that drives every frame.
//
// The list runs from a head sentinel (priority 0) to a tail sentinel
// (priority 0xFFFFFFFF) in non-decreasing priority; a new task goes before
// the tasks of equal priority. Per frame: BeginFrame, Run(0), Run(1),
// EndFrame. The manager owns only the tasks marked as owned, and deletes
// them once they have been unlinked.
#pragma once

#include "engine/core/CTask.h"

#include <cstdint>
#include <vector>

class CTaskManager {
public:
    // AddTask's answers.
    static constexpr std::uint32_t kAdded = 0;
    static constexpr std::uint32_t kBadPriority = 1;
    static constexpr std::uint32_t kAlreadyListed = 2;

    CTaskManager();
    // Deletes the queued owned tasks and detaches the tasks still linked
    // (they stay alive and become free tasks).
    ~CTaskManager();
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;

    // 0 linked; 1 refused for priority 0 or 0xFFFFFFFF; 2 refused because
    // the task (or a sentinel) is already in a list. A refused task keeps its
    // stored priority.
    std::uint32_t AddTask(CTask* task, std::uint32_t priority);
    // 1 when the task is reachable from the head (sentinels included).
    int Contains(const CTask* task) const;

    void BeginFrame();
    // One pass over the list, then RemoveKilled.
    void Run(unsigned phase);
    void EndFrame();

    // Unlinks every task whose end flag is set, clearing its end and pause
    // flags so that it can be added again at once.
    void RemoveKilled();
    // Unlinks every task and deletes the owned ones.
    void RemoveAll();

    // The list for walkers such as the task viewer: head, then GetNext().
    CTask* GetHead() { return &m_head; }
    const CTask* GetHead() const { return &m_head; }
    const CTask* GetTail() const { return &m_tail; }
    int GetOpenFrames() const { return m_openFrames; }
    std::size_t GetQueuedCount() const { return m_deleteQueue.size(); }

private:
    friend class CTask;

    // The node a running pass stands on. A pass reads the next link only
    // after a node's phase returns; if that node is unlinked meanwhile, the
    // cursor steps back to its predecessor, so the pass goes on from a node
    // that is still in the list.
    struct RunCursor {
        CTask* node;
        RunCursor* outer;
    };

    // 0 unlinked; 1 the head; 2 the tail or a task not in the list;
    // 3 unlinked and queued for deletion because it was owned.
    int Unlink(CTask* task);
    void Splice(CTask* task);
    void DeleteQueue();
    // Called by a task's destructor.
    void Forget(CTask* task);

    CTask m_head;
    CTask m_tail;
    std::vector<CTask*> m_deleteQueue;
    int m_openFrames = 0;
    bool m_bQueuedThisPass = false;
    RunCursor* m_pCursor = nullptr;
};
