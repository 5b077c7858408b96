// The thread's message queue: messages posted by the program and those
// our SDL event translation produces, in arrival order.
//
// As on Windows, consecutive mouse moves to one window merge into the
// latest one (a move never merges across another message), so a program
// that takes one message per frame never falls behind the pointer; and
// WM_QUIT is handed out only once no other message waits.
#pragma once

#include "platform/win/WinMessages.h"
#include "platform/win/WinTypes.h"

#include <cstddef>
#include <deque>
#include <functional>

namespace platform {

class MessageQueue {
public:
    void Post(const MSG& msg);
    // The first message for hwnd (null: any window's or none) whose number
    // lies in min..max (both 0: any); removed with remove.
    bool Peek(MSG* out, HWND hwnd, UINT min, UINT max, bool remove);
    void PostQuit(int exitCode);
    // Removes every queued message for which match answers true.
    std::size_t RemoveIf(const std::function<bool(const MSG&)>& match);
    // Forgets messages for a window that is gone.
    void Forget(HWND hwnd);
    std::size_t Size() const { return m_messages.size(); }
    bool HasQuit() const { return m_quit; }
    void Clear();

private:
    std::deque<MSG> m_messages;
    bool m_quit = false;
    int m_exitCode = 0;
};

// The queue of the program's (one) user-interface thread.
MessageQueue& ThreadQueue();

// Windows' calls over the thread queue. Peek and Get first take in what
// SDL has for us.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT removeFlags);
// Waits for a message; answers 0 for WM_QUIT.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT min, UINT max);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Posts WM_CHAR / WM_SYSCHAR for key-downs that type a character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);

} // namespace platform
