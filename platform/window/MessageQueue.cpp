/*
 * Keeps waiting messages in one shared queue and builds the Windows message calls on it.
 * PeekMessageA first takes in SDL events, whose translation posts into the same queue, and then
 * searches it; GetMessageA repeats that until something matches. A quit request is a flag beside
 * the queue rather than an entry, which lets it come last. TranslateMessage adds character
 * messages by posting them, while DispatchMessageA calls the window's procedure directly.
 */
#include "platform/window/MessageQueue.h"

#include "platform/time/Clock.h"
#include "platform/window/SdlInput.h"
#include "platform/window/Window.h"

#include <algorithm>

namespace platform {

namespace {

bool Matches(const MSG& m, HWND hwnd, UINT min, UINT max)
{
    if (hwnd && m.hwnd != hwnd)
        return false;
    if (min == 0 && max == 0)
        return true;
    return m.message >= min && m.message <= max;
}

} // namespace

void MessageQueue::Post(const MSG& msg)
{
    if (msg.message == WM_MOUSEMOVE && !m_messages.empty()) {
        MSG& last = m_messages.back();
        if (last.message == WM_MOUSEMOVE && last.hwnd == msg.hwnd) {
            // The whole entry is replaced, so key state and time come from the latest move as well
            // as the position.
            last = msg;
            return;
        }
    }
    // Unlike for moves, the whole queue is searched: a paint already waiting keeps its place and
    // the new one is dropped.
    if (msg.message == WM_PAINT)
        for (const MSG& m : m_messages)
            if (m.message == WM_PAINT && m.hwnd == msg.hwnd)
                return;
    m_messages.push_back(msg);
}

bool MessageQueue::Peek(MSG* out, HWND hwnd, UINT min, UINT max, bool remove)
{
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        if (!Matches(*it, hwnd, min, max))
            continue;
        *out = *it;
        if (remove)
            m_messages.erase(it);
        return true;
    }
    // Reached only when no queued message passed the filter. The number range still applies to
    // quit, but hwnd does not, since quit belongs to no window.
    if (m_quit && ((min == 0 && max == 0) || (WM_QUIT >= min && WM_QUIT <= max))) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(m_exitCode);
        out->time = CurrentClock().NowMs();
        // Quit is delivered once per request; a look without removal leaves it pending.
        if (remove)
            m_quit = false;
        return true;
    }
    return false;
}

void MessageQueue::PostQuit(int exitCode)
{
    m_quit = true;
    m_exitCode = exitCode;
}

std::size_t MessageQueue::RemoveIf(const std::function<bool(const MSG&)>& match)
{
    const std::size_t before = m_messages.size();
    m_messages.erase(std::remove_if(m_messages.begin(), m_messages.end(), match), m_messages.end());
    return before - m_messages.size();
}

void MessageQueue::Forget(HWND hwnd)
{
    RemoveIf([hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

void MessageQueue::Clear()
{
    m_messages.clear();
    m_quit = false;
    m_exitCode = 0;
}

MessageQueue& ThreadQueue()
{
    static MessageQueue queue;
    return queue;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT removeFlags)
{
    PumpSdlEvents();
    return ThreadQueue().Peek(msg, hwnd, min, max, (removeFlags & PM_REMOVE) != 0) ? 1 : 0;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT min, UINT max)
{
    // Each round pumps SDL again through PeekMessageA, which also refreshes dirty frames, so
    // windows keep being redrawn while the program waits here.
    for (;;) {
        if (PeekMessageA(msg, hwnd, min, max, PM_REMOVE))
            return msg->message == WM_QUIT ? 0 : 1;
        WaitForSdlEvent(10);
    }
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !IsWindow(hwnd))
        return 0;
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = CurrentClock().NowMs();
    ThreadQueue().Post(m);
    return 1;
}

void PostQuitMessage(int exitCode) { ThreadQueue().PostQuit(exitCode); }

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return 0;
    const UINT vk = static_cast<UINT>(msg->wParam);
    char c = 0;
    // Virtual keys of letters are the upper-case codes: 66 ('B') becomes 66 - 65 + 97 = 98 ('b').
    if (vk >= 'A' && vk <= 'Z')
        c = static_cast<char>(vk - 'A' + 'a');
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE)
        c = static_cast<char>(vk);
    if (!c)
        return 0;
    return PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(c),
                        msg->lParam);
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // A window may be destroyed between taking a message and dispatching it; such messages, and
    // those without a window, answer 0.
    if (!msg || !msg->hwnd || !IsWindow(msg->hwnd))
        return 0;
    return msg->hwnd->proc ? msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

} // namespace platform
