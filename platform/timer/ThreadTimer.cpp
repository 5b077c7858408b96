/*
 * Keeps armed events in a map and runs their callbacks, when due, on one thread it owns. SetEvent,
 * KillEvent and KillUser change the map under m_mutex and wake Run to look again; Run picks the
 * earliest event, takes it out and calls it with the lock released. m_runningId and m_runningUser
 * name the callback in progress, and m_done tells waiting killers that it has returned.
 */
#include "platform/timer/ThreadTimer.h"

namespace platform {

ThreadTimer::ThreadTimer() : m_thread([this] { Run(); }) {}

ThreadTimer::~ThreadTimer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_events.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

UINT ThreadTimer::SetEvent(UINT delayMs, TimerProc proc, std::uintptr_t user)
{
    if (!proc)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_quit)
        return 0;
    UINT id = m_nextId++;
    // When the counter wraps round to 0, one more step is taken, as 0 means failure.
    if (id == 0)
        id = m_nextId++;
    m_events[id] = Event{std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), proc, user};
    m_wake.notify_all();
    return id;
}

bool ThreadTimer::KillEvent(UINT id, bool wait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool pending = m_events.erase(id) != 0;
    const bool running = id != 0 && m_runningId == id;
    // A callback that killed itself and waited here would wait for its own return forever.
    if (running && wait && std::this_thread::get_id() != m_thread.get_id())
        m_done.wait(lock, [&] { return m_runningId != id; });
    if (pending)
        m_wake.notify_all();
    return pending || running;
}

void ThreadTimer::KillUser(std::uintptr_t user)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (auto it = m_events.begin(); it != m_events.end();)
        it = it->second.user == user ? m_events.erase(it) : std::next(it);
    if (std::this_thread::get_id() != m_thread.get_id())
        m_done.wait(lock, [&] { return m_runningId == 0 || m_runningUser != user; });
    m_wake.notify_all();
}

std::size_t ThreadTimer::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

void ThreadTimer::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_events.empty()) {
            m_wake.wait(lock);
            continue;
        }
        auto next = m_events.begin();
        for (auto it = m_events.begin(); it != m_events.end(); ++it) {
            if (it->second.due < next->second.due)
                next = it;
        }
        const auto due = next->second.due;
        if (std::chrono::steady_clock::now() < due) {
            // An earlier event armed meanwhile wakes this wait, and the loop chooses anew.
            m_wake.wait_until(lock, due);
            continue;
        }
        const UINT id = next->first;
        const Event event = next->second;
        // The event leaves the map before it runs, so KillEvent from inside the callback finds it
        // running, not pending.
        m_events.erase(next);
        m_runningId = id;
        m_runningUser = event.user;
        lock.unlock();
        event.proc(id, event.user);
        lock.lock();
        m_runningId = 0;
        m_runningUser = 0;
        m_done.notify_all();
    }
}

} // namespace platform
