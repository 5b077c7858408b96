#include "engine/core/CTaskManager.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kHeadPriority = 0;
constexpr std::uint32_t kTailPriority = 0xFFFFFFFFu;

} // namespace

CTaskManager::CTaskManager()
{
    m_head.SetName("HeadTask");
    m_tail.SetName("TailTask");
    m_head.m_priority = kHeadPriority;
    m_tail.m_priority = kTailPriority;
    m_head.m_pNext = &m_tail;
    m_tail.m_pPrev = &m_head;
    // The sentinels count as listed so that no manager accepts them, but
    // they have no manager to leave when destroyed.
    m_head.m_bLinked = true;
    m_tail.m_bLinked = true;
}

CTaskManager::~CTaskManager()
{
    DeleteQueue();
    CTask* node = m_head.m_pNext;
    while (node && node != &m_tail) {
        CTask* next = node->m_pNext;
        node->m_pNext = nullptr;
        node->m_pPrev = nullptr;
        node->m_bLinked = false;
        node->m_pManager = nullptr;
        node = next;
    }
    m_head.m_pNext = &m_tail;
    m_tail.m_pPrev = &m_head;
}

std::uint32_t CTaskManager::AddTask(CTask* task, std::uint32_t priority)
{
    // Priority 0 belongs to the head: there is no node to link after.
    if (priority == kTailPriority || priority == kHeadPriority)
        return kBadPriority;
    if (!task || task->m_bLinked)
        return kAlreadyListed;

    // A task waiting in a deletion queue is alive again: it must not be
    // deleted while linked.
    if (task->m_bQueued) {
        auto& queue = task->m_pManager->m_deleteQueue;
        queue.erase(std::remove(queue.begin(), queue.end(), task), queue.end());
        task->m_bQueued = false;
        task->m_bOwned = 1;
    }

    CTask* after = &m_head;
    while (after->m_pNext != &m_tail && after->m_pNext->m_priority < priority)
        after = after->m_pNext;

    task->m_priority = priority;
    task->m_pNext = after->m_pNext;
    after->m_pNext->m_pPrev = task;
    after->m_pNext = task;
    task->m_pPrev = after;
    task->m_bLinked = true;
    task->m_pManager = this;
    return kAdded;
}

int CTaskManager::Contains(const CTask* task) const
{
    for (const CTask* node = &m_head; node; node = node->m_pNext) {
        if (node == task)
            return 1;
    }
    return 0;
}

void CTaskManager::BeginFrame() { ++m_openFrames; }

void CTaskManager::Run(unsigned phase)
{
    m_bQueuedThisPass = false;
    {
        // Restores the outer pass's cursor even if a phase throws.
        struct CursorScope {
            CTaskManager& manager;
            RunCursor cursor;
            explicit CursorScope(CTaskManager& m) : manager(m), cursor{&m.m_head, m.m_pCursor}
            {
                m.m_pCursor = &cursor;
            }
            ~CursorScope() { manager.m_pCursor = cursor.outer; }
        } scope(*this);

        RunCursor& cursor = scope.cursor;
        while (cursor.node) {
            cursor.node->Dispatch(phase);
            cursor.node = cursor.node->m_pNext;
        }
    }
    RemoveKilled();
}

void CTaskManager::EndFrame()
{
    --m_openFrames;
    if (!m_bQueuedThisPass)
        DeleteQueue();
}

void CTaskManager::RemoveKilled()
{
    CTask* node = m_head.m_pNext;
    while (node && node != &m_tail) {
        CTask* next = node->m_pNext;
        if (node->m_bEnd) {
            node->m_bEnd = 0;
            node->m_bPause = 0;
            Unlink(node);
        }
        node = next;
    }
}

void CTaskManager::RemoveAll()
{
    CTask* node = &m_head;
    while (node) {
        CTask* next = node->m_pNext;
        node->m_bEnd = 0;
        if (node->m_pNext && node->m_pPrev)
            Unlink(node);
        node = next;
    }
    // Inside a pass the phase that asked may belong to a queued task: the
    // queue then waits for a later EndFrame.
    if (!m_pCursor)
        DeleteQueue();
}

int CTaskManager::Unlink(CTask* task)
{
    if (!task->m_bLinked || task->m_pManager != this) {
        if (task == &m_head)
            return 1;
        return 2;
    }
    if (!task->m_pNext)
        return 2;
    if (!task->m_pPrev)
        return 1;
    Splice(task);
    if (task->m_bOwned) {
        task->m_bOwned = 0;
        task->m_bQueued = true;
        m_deleteQueue.push_back(task);
        m_bQueuedThisPass = true;
        return 3;
    }
    task->m_pManager = nullptr;
    return 0;
}

void CTaskManager::Splice(CTask* task)
{
    for (RunCursor* c = m_pCursor; c; c = c->outer) {
        if (c->node == task)
            c->node = task->m_pPrev;
    }
    // The task keeps its own links: a walk that stands on it can still step
    // on to the node that followed it.
    task->m_pPrev->m_pNext = task->m_pNext;
    task->m_pNext->m_pPrev = task->m_pPrev;
    task->m_bLinked = false;
}

void CTaskManager::DeleteQueue()
{
    // One task at a time, each taken out of the queue before it dies: a
    // destructor may delete or re-add another queued task, which then leaves
    // the queue through Forget or AddTask instead of being deleted twice.
    while (!m_deleteQueue.empty()) {
        CTask* task = m_deleteQueue.front();
        m_deleteQueue.erase(m_deleteQueue.begin());
        task->m_bQueued = false;
        task->m_pManager = nullptr;
        delete task;
    }
}

void CTaskManager::Forget(CTask* task)
{
    if (task->m_bLinked)
        Splice(task);
    if (task->m_bQueued) {
        m_deleteQueue.erase(std::remove(m_deleteQueue.begin(), m_deleteQueue.end(), task), m_deleteQueue.end());
        task->m_bQueued = false;
    }
    task->m_pManager = nullptr;
}
