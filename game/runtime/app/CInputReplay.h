// Recorded input for unattended runs of the game (moriha2 --replay FILE):
// device events fed in at given frames, so they take the same way as a
// player's (the drawn menu bar, the message translation, the game).
//
// One event a line, "FRAME click X Y", "FRAME rclick X Y" (X, Y in the
// window's pixels, menu strip included), "FRAME move X Y" (the pointer:
// a press alone does not move it), "FRAME press X Y" and "FRAME release
// X Y" (the left button's two halves, for a click that spans frames as a
// player's does: the game drops a release queued behind its press) or
// "FRAME key NAME" (an SDL key name: Return, Escape, F5, S...);
// "#" starts a comment. Lines that do not read are reported and skipped.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CInputReplay {
public:
    enum class Kind { Click, RightClick, Key, Press, Release, Move };
    struct Event {
        std::uint32_t frame = 0;
        Kind kind = Kind::Click;
        int x = 0;
        int y = 0;
        std::int32_t key = 0; // SDL_Keycode
    };
    struct Problem {
        int line = 0;
        std::string reason;
    };

    // Answers the number of events read.
    std::size_t Parse(std::string_view text);
    // Parse of a file (host path); false when it cannot be read.
    bool Load(const std::string& path);

    // Feeds the events of frame to the window's SDL event queue (press and
    // release of each).
    void Feed(std::uint32_t frame, HWND hwnd) const;

    const std::vector<Event>& Events() const { return m_events; }
    const std::vector<Problem>& Problems() const { return m_problems; }

private:
    std::vector<Event> m_events;
    std::vector<Problem> m_problems;
};
