/*
 * Keeps one-shot events in a map by id and fires them from Advance on the caller's thread. The
 * mutex guards all state but is released during a callback; the m_running fields record which one
 * is active, so that KillEvent and KillUser can wait on m_done until it has finished.
 */
#include "platform/timer/ManualTimer.h"

#include <algorithm>

namespace platform {

UINT ManualTimer::SetEvent(UINT delayMs, TimerProc proc, std::uintptr_t user)
{
    if (!proc)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    UINT id = m_nextId++;
    // Skips 0 when the counter wraps, because 0 means failure to the caller and "nothing running"
    // in m_runningId.
    if (id == 0)
        id = m_nextId++;
    m_events[id] = Event{m_now + delayMs, proc, user};
    return id;
}

bool ManualTimer::KillEvent(UINT id, bool wait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool pending = m_events.erase(id) != 0;
    const bool running = id != 0 && m_runningId == id;
    // A callback that kills its own event must not wait, as it would wait for itself forever.
    if (running && wait && std::this_thread::get_id() != m_runningThread)
        m_done.wait(lock, [&] { return m_runningId != id; });
    return pending || running;
}

void ManualTimer::KillUser(std::uintptr_t user)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (auto it = m_events.begin(); it != m_events.end();)
        it = it->second.user == user ? m_events.erase(it) : std::next(it);
    if (m_runningId != 0 && std::this_thread::get_id() != m_runningThread)
        m_done.wait(lock, [&] { return m_runningId == 0 || m_runningUser != user; });
}

std::size_t ManualTimer::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

std::uint64_t ManualTimer::GetNowMs()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

bool ManualTimer::GetNextDue(std::uint64_t* due)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_events.empty())
        return false;
    std::uint64_t best = m_events.begin()->second.due;
    for (const auto& [id, event] : m_events)
        best = std::min(best, event.due);
    if (due)
        *due = best;
    return true;
}

int ManualTimer::Advance(std::uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::uint64_t end = m_now + ms;
    int ran = 0;
    for (;;) {
        // The map is ordered by id and the comparison is strict, so of two events due together the
        // lower id wins. The search restarts after each callback: in Advance(10) from 0, an event
        // due at 4 that arms another with delay 3 gets that one run at 7, and the answer is 2.
        auto next = m_events.end();
        for (auto it = m_events.begin(); it != m_events.end(); ++it) {
            if (it->second.due <= end && (next == m_events.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_events.end())
            break;
        const UINT id = next->first;
        const Event event = next->second;
        // Removed before it runs, so it fires once and no longer counts as pending.
        m_events.erase(next);
        if (event.due > m_now)
            m_now = event.due;
        m_runningId = id;
        m_runningUser = event.user;
        m_runningThread = std::this_thread::get_id();
        // Unlocked so that the callback can set and kill events on this timer.
        lock.unlock();
        event.proc(id, event.user);
        lock.lock();
        m_runningId = 0;
        m_runningUser = 0;
        m_runningThread = std::thread::id();
        m_done.notify_all();
        ++ran;
    }
    m_now = end;
    return ran;
}

} // namespace platform
